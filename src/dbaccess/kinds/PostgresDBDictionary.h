#pragma once
//! PostgreSQL catalog: pg_catalog with bound names (an empty schema means the
//! search path's). Schemas other than pg_catalog, information_schema,
//! pg_toast and pg_temp_*. Tables are ordinary and partitioned tables (not
//! their partitions); views include materialized views.
//!
//! Type texts are format_type()'s, lower case, with the long names shortened
//! to the ones other catalogs use: varchar(50), char(10), numeric(10,2),
//! timestamp, timestamptz, time, timetz; others as PostgreSQL writes them
//! (integer, bigint, text, bytea, double precision, ...).
//! PrimaryKeyFlags and IdentityFlags list every column ("-1"/"0"), key
//! columns first in key order; identity = an identity column or a serial
//! (a default drawing from a sequence). The key's own index is not listed
//! among the indexes; expression index parts show their expression.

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
