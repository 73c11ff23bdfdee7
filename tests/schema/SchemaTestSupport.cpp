/*
 * Prepares the test process once, turns the tests' date formats into DB2 notation, and opens one
 * database per TestDb: a new empty SQLite file, or a PostgreSQL schema created in the constructor
 * and dropped in the destructor.
 */
#include "SchemaTestSupport.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "base/TextUtils.h"
#include "dbaccess/DBClassInit.h"
#include "schema/SchemaClassInit.h"

namespace velmora::test {

namespace {
// Together with the process id, gives each Postgres schema a name that is unique within one test
// process and across test processes.
std::atomic<int> Counter{0};
}

void EnsureSchemaTestEnvironment() {
  // The initializer of a function-local static runs once, even when threads race here.
  static bool done = [] {
    static ScopedTempDir* home = new ScopedTempDir();  // lives to the end of the process
    ::setenv("VELMORA_SETTINGS_FILE", home->File("settings.ini").c_str(), 1);
    ::setenv("XDG_DATA_HOME", home->File("data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home->File("config").c_str(), 1);
    RegisterDBAccessClasses();
    RegisterSchemaClasses();
    return true;
  }();
  (void)done;
}

// The field type is ignored, and "mm" always means month here, so minutes are written "nn".
std::string TTestDB2DateParser::ConvertFormat(const std::string& format, TFieldType fieldType) {
  std::string f = ReplaceAll(format, "yyyy", "YYYY");
  f = ReplaceAll(f, "mm", "MM");
  f = ReplaceAll(f, "dd", "DD");
  f = ReplaceAll(f, "hh", "HH24");
  f = ReplaceAll(f, "nn", "MI");
  return ReplaceAll(f, "ss", "SS");
}

std::string KindWord(DbKind kind) { return kind == DbKind::Sqlite ? "Sqlite" : "Postgres"; }
std::string KindName(const ::testing::TestParamInfo<DbKind>& info) { return KindWord(info.param); }

TestDb::TestDb(DbKind kind) : Kind_(kind) {
  EnsureSchemaTestEnvironment();
  std::string file = Dir_.File("test.db");
  TCmdParams pairs;
  if (kind == DbKind::Sqlite) {
    WriteFile(file, "");
    pairs = {"sqlite_database=" + file};
  } else {
    PgParams pg = TestPg();
    pairs = {"pg_server=" + pg.host, "pg_port=" + pg.port, "pg_database=" + pg.database, "pg_username=" + pg.user,
             "pg_password=" + pg.password};
  }
  Logon_ = std::make_unique<TDBLogon>(KindWord(kind));
  Logon_->LogonFromCmdParams(pairs);
  if (kind == DbKind::Postgres) {
    Schema_ = "vs_" + std::to_string(::getpid()) + "_" + std::to_string(Counter++);
    // Dropping first clears a schema of the same name left behind by an earlier process that had
    // this id.
    Exec("drop schema if exists " + Schema_ + " cascade");
    Exec("create schema " + Schema_);
  } else {
    Schema_ = "main";
  }
}

TestDb::~TestDb() {
  if (Kind_ == DbKind::Postgres && Conn().Connected()) {
    try {
      // Rolling back first lets the drop run after a failed statement left the transaction
      // aborted; errors are swallowed because a destructor must not throw.
      Conn().Rollback();
      Exec("drop schema if exists " + Schema_ + " cascade");
    } catch (...) {
    }
  }
}

void TestDb::Exec(const std::string& sql) { Conn().ExecSQL(sql); }

}  // namespace velmora::test
