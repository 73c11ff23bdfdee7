#pragma once
//! PostgreSQL catalog: information_schema and pg_catalog with bound names.
//! Schemas other than pg_catalog, information_schema, pg_toast and pg_temp_*.

#include "dbaccess/DBDictionary.h"

namespace velmora {

class TPostgresDBDictionary : public TUniDBDictionary {
 public:
  std::vector<std::string> GetSchemas() override;
  //! current_schema().
  std::string GetDefaultSchema() override;
  std::vector<std::string> GetTables(const std::string& schema) override;
  std::vector<std::string> GetViews(const std::string& schema) override;
  void GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) override;
  void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
  TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table) override;
  std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table) override;
};

}  // namespace velmora
