#pragma once
//! A libpq connection of its own beside the ODBC one: the COPY channel that
//! writes PostgreSQL tables and the COPY cursor that reads them use it.
//!
//! One thread at a time.

#include <libpq-fe.h>

#include <map>
#include <string>

namespace velmora {

//! A libpq connection (owned), opened from keyword/value settings.
class TPgConnection {
 public:
  //! Connects (client encoding UTF8, TCP keepalives as PostgresKeepalive
  //! says unless the settings name them). Throws Exception with libpq's
  //! message; the settings (which hold the password) are never part of it.
  explicit TPgConnection(const std::map<std::string, std::string>& settings);
  ~TPgConnection();
  TPgConnection(const TPgConnection&) = delete;
  TPgConnection& operator=(const TPgConnection&) = delete;
  PGconn* Handle() const { return Conn_; }
  //! Runs a statement without a result; throws Exception with the statement
  //! and the server's message.
  void Exec(const std::string& sql);

 private:
  PGconn* Conn_ = nullptr;
};

//! The error message of a result (res may be null), else the connection's,
//! without its trailing line feed.
std::string PgServerMessage(const PGconn* conn, const PGresult* res);

}  // namespace velmora
