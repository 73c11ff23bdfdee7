#pragma once
//! A table's catalog description, as the dictionary answers it. The caller
//! owns it. Flags are the texts "-1" (true) and "0" (false).

#include <string>
#include <vector>

#include "dbaccess/NameValueList.h"

namespace velmora {

class TTableInfo {
 public:
  std::string Schema;
  std::string TableName;
  std::vector<std::string> Columns;  //!< in catalog (ordinal) order
  TNameValueList ColumnTypes;        //!< name=lower-case type text, e.g. decimal(10,2), varchar(50)
  TNameValueList NotNullFlags;       //!< name="-1" when the column rejects NULL, else "0"
  TNameValueList PrimaryKeyFlags;    //!< name="-1" for key columns (others "0" or absent, by kind)
  TNameValueList IdentityFlags;      //!< name="-1" for identity / auto-increment columns
  TNameValueList DefaultValues;      //!< name=default text as the catalog has it
  TNameValueList IndexColumns;       //!< index name=column names joined by ","
  TNameValueList IndexKinds;         //!< index name="UNIQUE"/"NON_UNIQUE"; columns enter "No"
  //! index name=what follows the table's name in the source's CREATE INDEX
  //! ("using btree (lower(name)) where ...", "(lower(name))"), for indexes
  //! that are not plain column lists: expression keys or a WHERE part. Only
  //! a target of the source's kind can take it; IndexColumns then holds the
  //! keys as the catalog shows them, for reading only.
  TNameValueList IndexDefinitions;

  //! The key columns in the order PrimaryKeyFlags lists them (key order for
  //! the dictionaries of this layer).
  std::vector<std::string> PrimaryKeyColumns() const;
  //! The columns of an index's list in IndexColumns. A column name may itself
  //! hold a comma or blanks at its ends: names of Columns are matched first
  //! (the longest that ends at a comma or at the end of the list); any other
  //! part is split at commas and trimmed. Empty for an absent index.
  std::vector<std::string> IndexColumnList(const std::string& index) const;
  bool IsNotNull(const std::string& column) const { return NotNullFlags.Value(column) == "-1"; }
  bool IsPrimaryKey(const std::string& column) const { return PrimaryKeyFlags.Value(column) == "-1"; }
  bool IsIdentity(const std::string& column) const { return IdentityFlags.Value(column) == "-1"; }
};

}  // namespace velmora
