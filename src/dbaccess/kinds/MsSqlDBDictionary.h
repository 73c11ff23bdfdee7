#pragma once
//! The SQL Server data dictionary, on INFORMATION_SCHEMA and the sys catalog
//! views (SQL Server 2005 and later; a SQL Server 2000 server is described
//! through the ODBC catalog instead). Schema and table names are bound as
//! parameters; an empty schema means the user's default schema
//! (SCHEMA_NAME()).
//!
//! Every query runs through RunCatalogQuery, which a test may replace with
//! rows of its own. One thread at a time.

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/kinds/CatalogDictionary.h"

namespace velmora {

class TMsSqlDBDictionary : public TCatalogDictionary {
 public:
  //! Schema names by name, without those beginning with "db_" (the fixed
  //! database roles).
  std::vector<std::string> GetSchemas() override;
  //! "dbo".
  std::string GetDefaultSchema() override { return "dbo"; }
  //! Columns (by ordinal position), then indexes (by index and key
  //! position: primary-key columns go to PrimaryKeyFlags only), then
  //! identity columns. Throws Exception "Table <schema>.<table> not found"
  //! when the table has no column (so does GetDBFieldTypes).
  std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table) override;

  //! The release year of the server from @@version ("Microsoft SQL Server
  //! 2019 (RTM) - 15.0..." gives 2019); 0 when it cannot be read.
  int GetServerYear();
  //! Database names by name.
  std::vector<std::string> GetDatabases();

  //! The catalog statements (exposed for their tests).
  static TCatalogQuery SchemasQuery();
  static TCatalogQuery TableNamesQuery(const std::string& schema, bool views);
  static TCatalogQuery ColumnsQuery(const std::string& schema, const std::string& table);
  static TCatalogQuery IndexesQuery(const std::string& schema, const std::string& table);
  static TCatalogQuery IdentityQuery(const std::string& schema, const std::string& table);

  //! The type text of an INFORMATION_SCHEMA.COLUMNS row: decimal/numeric
  //! with (precision,scale); varchar, nvarchar, varbinary with (length) or
  //! (MAX) for -1; char, nchar, binary with (length); others the type alone.
  static std::string TypeTextOf(const std::string& dataType, const std::string& precision, const std::string& scale,
                                const std::string& maxLength);
  //! The year after "Microsoft SQL Server" in a @@version text; 0 when none.
  static int ServerYearOf(const std::string& versionText);

 protected:
  //! Base tables or views of INFORMATION_SCHEMA.TABLES, by name: GetTables,
  //! GetViews.
  TCatalogQuery ListQuery(const std::string& schema, bool views) const override {
    return TableNamesQuery(schema, views);
  }
  const char* ListNameColumn() const override { return "TABLE_NAME"; }
  bool ReadColumns(const std::string& schema, const std::string& table, TTableInfo& info) override;
};

}  // namespace velmora
