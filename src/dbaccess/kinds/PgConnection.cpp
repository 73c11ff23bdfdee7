#include "dbaccess/kinds/PgConnection.h"

#include <vector>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/kinds/PostgresKeepalive.h"

namespace velmora {

std::string PgServerMessage(const PGconn* conn, const PGresult* res) {
  std::string msg = res ? PQresultErrorMessage(res) : "";
  if (msg.empty()) msg = PQerrorMessage(conn);
  return TrimRight(msg);
}

TPgConnection::TPgConnection(const std::map<std::string, std::string>& settings) {
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : settings) {
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keys.push_back("client_encoding");
  values.push_back("UTF8");
  // TCP keepalives unless the caller chose its own: a server that vanishes
  // without closing the connection fails a waiting COPY or statement.
  const auto keepalive = PostgresKeepaliveSettings();
  for (const auto& [k, v] : keepalive) {
    if (settings.count(k)) continue;
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  Conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
  if (!Conn_ || PQstatus(Conn_) != CONNECTION_OK) {
    std::string msg = Conn_ ? TrimRight(PQerrorMessage(Conn_)) : "out of memory";
    if (Conn_) PQfinish(Conn_);
    Conn_ = nullptr;
    throw Exception("Cannot connect to PostgreSQL\r\n" + msg);
  }
  // Server notices ("table does not exist, skipping") belong in the debug log, not on stderr.
  PQsetNoticeProcessor(
      Conn_, [](void*, const char* message) { TLog::Logger().Debug(TrimRight(message)); }, nullptr);
}

TPgConnection::~TPgConnection() {
  if (Conn_) PQfinish(Conn_);
}

void TPgConnection::Exec(const std::string& sql) {
  PGresult* res = PQexec(Conn_, sql.c_str());
  ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
  std::string msg = (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) ? "" : PgServerMessage(Conn_, res);
  PQclear(res);
  if (!msg.empty()) throw Exception(sql + "\r\n" + msg);
}

}  // namespace velmora
