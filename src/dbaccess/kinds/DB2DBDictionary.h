#pragma once
//! The DB2 data dictionary, on the SYSCAT catalog views (DB2 for Linux,
//! UNIX and Windows). Schema and table names are bound as parameters and
//! compared exactly as the catalog holds them (ordinary DB2 names are upper
//! case there; surrounding blanks are dropped); an empty schema means the
//! connection's CURRENT SCHEMA.
//!
//! Every query runs through RunCatalogQuery, which a test may replace with
//! rows of its own. One thread at a time.

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/kinds/CatalogDictionary.h"

namespace velmora {

class TDB2DBDictionary : public TCatalogDictionary {
 public:
  //! SYSCAT.SCHEMATA, by name, trimmed. When that view cannot be read (the
  //! reason is logged at error level), the creators of SYSIBM.SYSTABLES.
  //! Throws the first error when both fail.
  std::vector<std::string> GetSchemas() override;
  //! CURRENT SCHEMA; "" when it cannot be read (logged at error level).
  std::string GetDefaultSchema() override;
  //! Indexes from SYSCAT.INDEXES / INDEXCOLUSE: key columns by position,
  //! INCLUDE columns and the primary key's own index left out (the key is in
  //! PrimaryKeyFlags).
  void GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) override;
  //! From SYSCAT.COLUMNS, for every column in column order: PrimaryKeyFlags
  //! "-1" when KEYSEQ (its place in the primary key) is above 0, else "0";
  //! IdentityFlags "-1" when GENERATED is "D" (by default), else "0".
  void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
  //! Columns (SYSCAT.COLUMNS by COLNO) with types, not-null flags, defaults
  //! and IndexKinds "No", then indexes, then GetConstraints. Throws
  //! Exception "Table <schema>.<table> not found" when the table has no
  //! column (so does GetDBFieldTypes).
  std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table) override;

  //! The catalog statements (exposed for their tests).
  static TCatalogQuery SchemasQuery();
  static TCatalogQuery ColumnsQuery(const std::string& schema, const std::string& table);
  static TCatalogQuery ConstraintsQuery(const std::string& schema, const std::string& table);
  static TCatalogQuery IndexesQuery(const std::string& schema, const std::string& table);
  static TCatalogQuery TableNamesQuery(const std::string& schema, bool views);

  //! The type text of a SYSCAT.COLUMNS row: lower-case TYPENAME, with
  //! (LENGTH,SCALE) for decimal and numeric, (LENGTH) for the character,
  //! graphic and binary types, (SCALE) for timestamp when it is 0 to 12 (a
  //! negative scale means unknown), and " for bit data" for character types
  //! whose CODEPAGE is 0.
  static std::string TypeTextOf(const std::string& typeName, long long length, long long scale,
                                const std::string& codePage);

 protected:
  //! Tables (types T, U, S: tables, typed tables, materialized query
  //! tables) or views (V, W) of SYSCAT.TABLES, by name: GetTables, GetViews.
  TCatalogQuery ListQuery(const std::string& schema, bool views) const override {
    return TableNamesQuery(schema, views);
  }
  const char* ListNameColumn() const override { return "TABNAME"; }
  //! Also IndexKinds "No" for every column.
  bool ReadColumns(const std::string& schema, const std::string& table, TTableInfo& info) override;
};

}  // namespace velmora
