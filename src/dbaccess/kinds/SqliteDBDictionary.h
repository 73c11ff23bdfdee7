#pragma once
//! SQLite catalog: sqlite_master and the table-valued pragma functions
//! (pragma_table_info, pragma_index_list, pragma_index_info) with bound
//! names. One schema, "main" (an attached database's name also works).
//!
//! Type texts are the declared types in lower case ("varchar(50)",
//! "decimal(10,2)"; "" for a column declared without a type). A key column
//! counts as NOT NULL. A single INTEGER PRIMARY KEY column (the rowid) is the
//! identity column. The key's own index is not listed among the indexes.

#include "dbaccess/DBDictionary.h"

namespace velmora {

class TSqliteDBDictionary : public TUniDBDictionary {
 public:
  //! {"main"}
  std::vector<std::string> GetSchemas() override;
  std::string GetDefaultSchema() override { return "main"; }
  std::vector<std::string> GetTables(const std::string& schema) override;
  std::vector<std::string> GetViews(const std::string& schema) override;
  void GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) override;
  void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
  TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table) override;
  std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table) override;
  std::string GetConnectionDescription() const override;
};

}  // namespace velmora
