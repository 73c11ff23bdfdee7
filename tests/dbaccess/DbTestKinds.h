#pragma once
// Real databases for the database-access tests: a fresh SQLite file, or a
// schema of its own on the test PostgreSQL server, logged on exactly as the
// program logs on (command-line pairs through TDBLogon).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dbaccess/DBLogon.h"
#include "support/TestEnv.h"

namespace velmora::test {

enum class DbKind { Sqlite, Postgres };

std::string KindWord(DbKind kind);
// For INSTANTIATE_TEST_SUITE_P names.
std::string KindName(const ::testing::TestParamInfo<DbKind>& info);

// Command-line pairs that log on to the test database of a kind.
TCmdParams LogonPairs(DbKind kind, const std::string& sqliteFile);

// One logged-on database per test. For Postgres, Schema() is a schema of the
// test's own (dropped at the end) and the search path points at it; for
// SQLite it is "main".
class TestDb {
 public:
  explicit TestDb(DbKind kind);
  ~TestDb();
  DbKind Kind() const { return Kind_; }
  TDBLogon& Logon() { return *Logon_; }
  TDBConnection& Conn() { return Logon_->Connection(); }
  const std::string& Schema() const { return Schema_; }
  const std::string& SqliteFile() const { return SqliteFile_; }
  // Runs one statement.
  void Exec(const std::string& sql);
  // Schema-qualified, quoted name of a table for SQL texts.
  std::string Table(const std::string& name);

 private:
  DbKind Kind_;
  ScopedTempDir Dir_;
  std::string SqliteFile_;
  std::string Schema_;
  std::unique_ptr<TDBLogon> Logon_;
};

// Sets up the process for these tests: settings store and data folder in a
// scratch folder, the class registry filled.
void EnsureDbTestEnvironment();

// Skips a Postgres case when the server is not there (fails under VELMORA_REQUIRE_PG=1).
#define VELMORA_REQUIRE_KIND(kind)                                         \
  do {                                                                     \
    if ((kind) == ::velmora::test::DbKind::Postgres) VELMORA_REQUIRE_PG(); \
  } while (0)

}  // namespace velmora::test
