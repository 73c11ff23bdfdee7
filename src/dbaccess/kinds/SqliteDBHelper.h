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
  //! True: the SQLite3 driver reads a column named "Order.Date" as column
  //! "Date" of a table "Order" (SQLDescribeCol, SQL_DESC_LABEL and
  //! SQL_DESC_BASE_COLUMN_NAME alike), and a reader or a statement built on
  //! that name would read another column, or a literal.
  bool DriverMisnamesResultColumns() const override { return true; }
  //! The names SQLite itself gives sql's result columns: the statement is
  //! compiled (never run) on a read-only connection of the library to the
  //! same file. Empty for a file that cannot be opened or a statement that
  //! does not compile there (a temporary or attached table of the ODBC
  //! connection), and when the file stays locked for a writer's commit for
  //! up to two seconds.
  std::vector<std::string> ResultColumnNames(const TDBConnection& connection, const std::string& sql) const override;
};

}  // namespace velmora
