/*
 * Supplies SQLite's SQL for TDBHelper: double-quote quoting, the shared ON CONFLICT upsert and
 * subquery limit, and a dialect that also accepts bracketed and backticked names.
 * ResultColumnNames asks the SQLite library directly, on its own short-lived connection, for the
 * names a statement's result columns would get.
 */
#include "dbaccess/kinds/SqliteDBHelper.h"

#include <sqlite3.h>

#include <algorithm>

#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/kinds/SqlHelperCommon.h"

namespace velmora {

std::string TSqliteDBHelper::QuoteName(const std::string& name) const { return QuoteWith(name, '"', '"'); }

std::string TSqliteDBHelper::GetUpsertSQL(const std::string& schema, const std::string& table,
                                          const std::vector<std::string>& values,
                                          const std::vector<std::string>& columns,
                                          const std::vector<std::string>& keyColumns,
                                          const TUpsertColumns& extra) const {
  return OnConflictUpsert(*this, schema, table, values, columns, keyColumns, extra.NotUpdated);
}

std::string TSqliteDBHelper::LimitRows(const std::string& sql, int count) const { return SubqueryLimit(sql, count); }

std::vector<std::string> TSqliteDBHelper::ResultColumnNames(const TDBConnection& connection,
                                                            const std::string& sql) const {
  std::vector<std::string> names;
  // A separate connection cannot see an in-memory database, and an empty name gives no file to
  // open.
  if (connection.Database.empty() || connection.Database == ":memory:") return names;
  sqlite3* db = nullptr;
  // Read-only, without the library's mutexes (this handle is one call's),
  // and not a URI: the file name is taken as the driver takes it.
  if (sqlite3_open_v2(connection.Database.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
      SQLITE_OK) {
    // Waits on a lock for at most two seconds, or less if the login timeout is shorter: a timeout
    // of 30 gives 2000 ms, and 1 gives 1000 ms.
    sqlite3_busy_timeout(db, std::min(connection.LoginTimeout(), 2) * 1000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) == SQLITE_OK && stmt) {
      const int count = sqlite3_column_count(stmt);
      for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        if (!name) {  // out of memory: no name is better than a wrong one
          names.clear();
          break;
        }
        names.emplace_back(name);
      }
    }
    sqlite3_finalize(stmt);
  }
  // Closed even when the open failed, since the library may hand back a handle then; finalize and
  // close both accept a null pointer.
  sqlite3_close(db);
  return names;
}

TSqlDialect TSqliteDBHelper::GetSqlDialect() const {
  TSqlDialect d;
  d.BracketIdentifiers = true;
  d.BacktickIdentifiers = true;
  return d;
}

}  // namespace velmora
