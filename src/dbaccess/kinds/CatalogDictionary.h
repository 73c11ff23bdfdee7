#pragma once
//! What the DB2 and SQL Server dictionaries share: their catalog statements
//! bind the schema and table names (never put them in the text) and have
//! the same shape, and their answers are read whole into TCatalogRows by one
//! overridable call, so that a test can answer them without a server.
//!
//! One thread at a time.

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/DBDictionary.h"
#include "dbaccess/kinds/DB2MsSqlCatalog.h"

namespace velmora {

//! How a kind spells the parts of a catalog statement around its names.
struct TCatalogWords {
  const char* Where;          //!< " WHERE " or " where "
  const char* And;            //!< " AND " or " and "
  const char* DefaultSchema;  //!< the schema an empty one means ("CURRENT SCHEMA")
};

//! The condition on a schema-name column: column = :schema (bound, trimmed),
//! or column = words.DefaultSchema when the schema is empty.
std::string CatalogSchemaCondition(const TCatalogWords& words, const std::string& column, const std::string& schema,
                                   TCatalogQuery& query);
//! head + WHERE + the schema condition + AND + tableColumn = :table (bound,
//! trimmed) + tail.
TCatalogQuery CatalogTableQuery(const TCatalogWords& words, const std::string& head, const std::string& schemaColumn,
                                const std::string& tableColumn, const std::string& schema, const std::string& table,
                                const std::string& tail);

class TCatalogDictionary : public TUniDBDictionary {
 public:
  //! The names of TableNamesQuery(schema, false/true), in the catalog's order.
  std::vector<std::string> GetTables(const std::string& schema) override;
  std::vector<std::string> GetViews(const std::string& schema) override;
  //! name=type text in column order (ReadColumns). Throws Exception
  //! "Table <schema>.<table> not found" when the table has no column.
  TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table) override;

 protected:
  //! Runs one catalog query on the connection. Tests override it.
  virtual TCatalogRows RunCatalogQuery(const TCatalogQuery& query);
  //! The kind's statement listing the tables (views: the views) of a schema,
  //! and the column of its answer that holds the names.
  virtual TCatalogQuery ListQuery(const std::string& schema, bool views) const = 0;
  virtual const char* ListNameColumn() const = 0;
  //! Fills Columns, ColumnTypes, NotNullFlags and DefaultValues (and what
  //! else the kind reads with them); false when the table has no column.
  virtual bool ReadColumns(const std::string& schema, const std::string& table, TTableInfo& info) = 0;
  //! A description holding the schema, the table and its columns. Throws
  //! like GetDBFieldTypes.
  std::unique_ptr<TTableInfo> NewTableInfo(const std::string& schema, const std::string& table);
  //! Every row's value of the column.
  static std::vector<std::string> ColumnTexts(const TCatalogRows& rows, const std::string& column);
  //! "schema.table" as the messages name it, blanks at the ends dropped.
  static std::string DisplayName(const std::string& schema, const std::string& table);
};

}  // namespace velmora
