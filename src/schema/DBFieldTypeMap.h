#pragma once
//! Maps column type texts of one database kind onto column types of another
//! (for example DB2 "vargraphic(50)" -> SQL Server "nvarchar(50)"), in two
//! steps through a neutral type word, then fits lengths to the target's
//! limits. Used when a target table is created from a source table.
//!
//! DB2 CHARACTER, VARCHAR and CLOB map to the national (Unicode) types of the
//! targets that have them, like the other kinds' text types; the
//! "DB2CharAsVarchar" setting (TDBImportSettings) keeps them single-byte.
//! Timestamps keep their fraction digits up to what the target holds.
//!
//! Kinds: "DB2", "MsSql", "Sqlite", "Postgres" (provider names are accepted
//! too). One object per use; not thread-safe.

#include <string>
#include <utility>
#include <vector>

namespace velmora {

//! A name=type list in column order.
using TNameTypeList = std::vector<std::pair<std::string, std::string>>;

class TDBFieldTypeMap {
 public:
  //! Selects the "from" table of a kind; an unknown kind keeps the previous selection.
  void SetSourceDBType(const std::string& kind);
  //! Selects the "to" table of a kind; an unknown kind keeps the previous selection.
  void SetTargetDBType(const std::string& kind);
  //! The kind words selected ("" before any selection).
  const std::string& SourceKind() const { return SourceKind_; }
  const std::string& TargetKind() const { return TargetKind_; }

  //! The target server's version text as the connection reports it
  //! ("Microsoft SQL Server 15.00.2000"); empty = no target connection.
  void SetTargetServerVersionText(const std::string& text) { ServerVersionText_ = text; }
  //! SQL Server major version: 12 without a version text; otherwise the
  //! number after "Microsoft SQL Server" up to the first "." (a release year
  //! such as 2008 is turned into its version, 10). Throws Exception
  //! "Cannot read the SQL Server version from \"<text>\"" when it is no number.
  int GetSqlServerVersion() const;

  //! The target type text of one source type text; "" when a table is not selected.
  std::string ConvertType(const std::string& typeText) const;
  //! Every type through ConvertType when the kinds differ; a copy with the
  //! same-kind adjustments (old SQL Server large types) when they are equal.
  TNameTypeList ConvertTypes(const TNameTypeList& types) const;
  //! The type words the "from" table of a kind knows, in alphabetical order
  //! (any other word maps like "other"). Empty for an unknown kind.
  static std::vector<std::string> SourceTypeWords(const std::string& kind);

 private:
  std::string SourceKind_, TargetKind_;
  std::string ServerVersionText_;
  std::string AdjustForOldSqlServer(const std::string& type) const;
};

}  // namespace velmora
