/*
 * Counts the rows of a DB2 query by wrapping it in a count statement. It also looks up and caches
 * the server's version number. SetConnection must be called first and resets the cache. Every
 * failure is logged rather than thrown.
 */
#include "dbaccess/kinds/DB2RecordCounter.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/kinds/DB2DBHelper.h"

namespace velmora {

void TDB2RecordCounter::SetConnection(TDBConnection& connection) {
  // The cached version is cleared because it belonged to the previous connection.
  Connection_ = &connection;
  ServerVersion_.clear();
}

std::string TDB2RecordCounter::GetServerVersion() {
  // An empty cache means "not known yet", so a lookup that failed or returned nothing is tried
  // again on the next call.
  if (!ServerVersion_.empty()) return ServerVersion_;
  if (Connection_ == nullptr) return {};
  try {
    TDBQuery query(*Connection_);
    query.SetSQL("select VERSIONNUMBER from sysibm.sysversions");
    query.Open();
    if (!query.Eof()) ServerVersion_ = Trim(query.AsString(std::size_t{0}));
  } catch (const std::exception& e) {
    TLog::Logger().Error("TDB2RecordCounter.GetServerVersion: " + std::string(e.what()));
  }
  return ServerVersion_;
}

bool TDB2RecordCounter::IsVersion6() { return IsDB2Version6(GetServerVersion()); }

std::string TDB2RecordCounter::CountSQL(const std::string& sql) {
  std::string text = sql;
  while (!text.empty() && (IsBlankOrControl(text.back()) || text.back() == ';')) text.pop_back();
  // The closing bracket goes on a new line so that a trailing "--" comment
  // in the query cannot swallow it.
  if (text.find("--") != std::string::npos) text += "\r\n";
  // For example, "select * from t;  " becomes "select count(1) from (select * from t)".
  return "select count(1) from (" + text + ")";
}

// Returns -1 when there is no connection, no result row, a non-numeric count or a driver error.
// The logged message includes the count SQL.
long long TDB2RecordCounter::CountRows(const std::string& sql) {
  const std::string countSql = CountSQL(sql);
  try {
    if (Connection_ == nullptr) throw Exception("no connection");
    TDBQuery query(*Connection_);
    query.SetSQL(countSql);
    query.Open();
    if (query.Eof()) throw Exception("the count returned no row");
    long long count = -1;
    if (!TryParseInteger(Trim(query.AsString(std::size_t{0})), count)) {
      throw Exception("the count is not a number: \"" + query.AsString(std::size_t{0}) + "\"");
    }
    return count;
  } catch (const std::exception& e) {
    TLog::Logger().Error("TDB2RecordCounter.CountRows: " + countSql + "\r\n" + e.what());
    return -1;
  }
}

}  // namespace velmora
