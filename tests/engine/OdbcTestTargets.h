#pragma once
// Connections to the real databases that run here, for tests written once and
// run against each: a SQLite file through the SQLite ODBC driver and the test
// PostgreSQL server through the PostgreSQL ODBC driver. The connection strings
// carry the settings that keep reads streaming (StepAPI, UseDeclareFetch).

#include <unistd.h>

#include <memory>
#include <string>

#include "dbaccess/odbc/Connection.h"
#include "dbaccess/odbc/Statement.h"
#include "support/TestEnv.h"

namespace velmora::test {

struct OdbcTarget {
  std::string Kind;  // "Sqlite" or "Postgres"
  std::unique_ptr<ScopedTempDir> Dir;
  std::unique_ptr<odbc::Connection> Conn;

  void Exec(const std::string& sql) {
    odbc::Statement s(*Conn);
    s.ExecDirect(sql);
  }
  // A table name unique to this process.
  std::string Table(const std::string& base) const { return "eng_" + base + "_" + std::to_string(getpid()); }
};

inline std::string PgOdbcConnectionString() {
  PgParams p = TestPg();
  return "Driver={PostgreSQL Unicode};Server=" + p.host + ";Port=" + p.port + ";Database=" + p.database +
         ";Uid=" + p.user + ";Pwd=" + p.password + ";UseDeclareFetch=1;Fetch=1000";
}

// Opens the kind's connection; returns false (with why) when it cannot run here.
inline bool OpenOdbcTarget(OdbcTarget& t, std::string& why) {
  t.Conn = std::make_unique<odbc::Connection>();
  if (t.Kind == "Sqlite") {
    t.Dir = std::make_unique<ScopedTempDir>();
    t.Conn->Connect("Driver=SQLite3;Database=" + t.Dir->File("test.db") + ";StepAPI=1");
    return true;
  }
  if (!PgAvailable(&why)) return false;
  t.Conn->Connect(PgOdbcConnectionString());
  return true;
}

}  // namespace velmora::test
