/*
 * Fixtures for running tests against SQLite or PostgreSQL. A one-time process setup points the
 * settings store and the XDG folders at a scratch directory and registers the database classes.
 * TestDb logs on through command-line pairs and gives each PostgreSQL instance a schema of its
 * own. Both the constructor and the global test environment make sure that setup runs before any
 * logon.
 */
#include "DbTestKinds.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "dbaccess/DBClassInit.h"
#include "dbaccess/DBHelper.h"

namespace velmora::test {

namespace {
// Combined with the process id, the counter gives a distinct schema to every TestDb across
// parallel processes.
std::atomic<int> Counter{0};
}

void EnsureDbTestEnvironment() {
  // As a static local initialiser, the lambda runs once per process; later calls only read done.
  static bool done = [] {
    static ScopedTempDir* home = new ScopedTempDir();  // lives to the end of the process
    ::setenv("VELMORA_SETTINGS_FILE", home->File("settings.ini").c_str(), 1);
    ::setenv("XDG_DATA_HOME", home->File("data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home->File("config").c_str(), 1);
    RegisterDBAccessClasses();
    return true;
  }();
  (void)done;
}

std::string KindWord(DbKind kind) { return kind == DbKind::Sqlite ? "Sqlite" : "Postgres"; }

std::string KindName(const ::testing::TestParamInfo<DbKind>& info) { return KindWord(info.param); }

TCmdParams LogonPairs(DbKind kind, const std::string& sqliteFile) {
  if (kind == DbKind::Sqlite) return {"sqlite_database=" + sqliteFile};
  PgParams pg = TestPg();
  return {"pg_server=" + pg.host, "pg_port=" + pg.port, "pg_database=" + pg.database, "pg_username=" + pg.user,
          "pg_password=" + pg.password};
}

TestDb::TestDb(DbKind kind) : Kind_(kind) {
  EnsureDbTestEnvironment();
  SqliteFile_ = Dir_.File("test.db");
  if (kind == DbKind::Sqlite) WriteFile(SqliteFile_, "");  // an empty file is an empty database
  Logon_ = std::make_unique<TDBLogon>(KindWord(kind));
  Logon_->LogonFromCmdParams(LogonPairs(kind, SqliteFile_));
  if (kind == DbKind::Postgres) {
    // For example, the third instance in process 4211 gets schema vt_4211_2.
    Schema_ = "vt_" + std::to_string(::getpid()) + "_" + std::to_string(Counter++);
    Exec("drop schema if exists " + Schema_ + " cascade");
    Exec("create schema " + Schema_);
    // From here on, unqualified table names in later statements resolve to this schema.
    Exec("set search_path to " + Schema_);
  } else {
    Schema_ = "main";
  }
}

TestDb::~TestDb() {
  if (Kind_ == DbKind::Postgres && Conn().Connected()) {
    try {
      // The rollback ends any failed transaction before the drop, and every error is swallowed
      // because a destructor must not throw.
      Conn().Rollback();
      Exec("drop schema if exists " + Schema_ + " cascade");
    } catch (...) {
    }
  }
}

void TestDb::Exec(const std::string& sql) { Conn().ExecSQL(sql); }

// Names are qualified through the connection's helper, so quoting follows the kind, and SQLite
// uses the schema main.
std::string TestDb::Table(const std::string& name) { return Conn().Helper().QualifyName(Schema_, name); }

}  // namespace velmora::test
