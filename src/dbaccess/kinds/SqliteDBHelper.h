#pragma once
//! SQLite SQL: double-quoted identifiers, INSERT ... ON CONFLICT upsert,
//! LIMIT, "select 1" as connection test, [..] and `..` identifiers in scripts.

#include "dbaccess/DBHelper.h"

namespace velmora {

class TSqliteDBHelper : public TDBHelper {
 public:
  std::string QuoteName(const std::string& name) const override;
  //! INSERT ... ON CONFLICT (keys) DO UPDATE SET every non-key column (the
  //! keys must be the columns of a primary key or unique index).
  using TDBHelper::GetUpsertSQL;
  std::string GetUpsertSQL(const std::string& schema, const std::string& table, const std::vector<std::string>& values,
                           const std::vector<std::string>& columns, const std::vector<std::string>& keyColumns,
                           const TUpsertColumns& extra) const override;
  std::string GetTestSQL() const override { return "select 1"; }
  //! "select * from (" + SQL + ") limit " + Count.
  std::string LimitRows(const std::string& sql, int count) const override;
  std::string GetClobTypeNames() const override { return "TEXT"; }
  TSqlDialect GetSqlDialect() const override;
  //! False: a SQLite column holds values of any length whatever its declared size.
  bool ColumnSizesAreLimits() const override { return false; }
  //! False: Debian's SQLite3 driver exports only the narrow functions, and
  //! takes and gives UTF-8 there.
  bool DriverHasWideApi() const override { return false; }
};

}  // namespace velmora
