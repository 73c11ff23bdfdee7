#pragma once
// Shared pieces of the schema tests: the class registry filled once, a
// stand-in for the engine's DB2 date parser (the engine sits above this
// layer), and real SQLite and PostgreSQL databases logged on as the program
// logs on.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dbaccess/DBLogon.h"
#include "schema/DateFormatParserIntf.h"
#include "support/TestEnv.h"

namespace velmora::test {

// Registers the database and schema classes (once).
void EnsureSchemaTestEnvironment();

// Converts the formats the tests use into DB2 notation the way the engine's
// DB2 parser does ("yyyy-mm-dd hh:nn:ss" -> "YYYY-MM-DD HH24:MI:SS").
class TTestDB2DateParser : public TIsoDateFormatParser {
 public:
  std::string ConvertFormat(const std::string& format, TFieldType fieldType) override;
};

enum class DbKind { Sqlite, Postgres };
std::string KindWord(DbKind kind);
std::string KindName(const ::testing::TestParamInfo<DbKind>& info);

// One logged-on database per test: a fresh SQLite file, or a schema of its
// own on the test PostgreSQL server (dropped at the end).
class TestDb {
 public:
  explicit TestDb(DbKind kind);
  ~TestDb();
  DbKind Kind() const { return Kind_; }
  TDBConnection& Conn() { return Logon_->Connection(); }
  const std::string& Schema() const { return Schema_; }
  void Exec(const std::string& sql);

 private:
  DbKind Kind_;
  ScopedTempDir Dir_;
  std::string Schema_;
  std::unique_ptr<TDBLogon> Logon_;
};

#define VELMORA_REQUIRE_KIND(kind)                                         \
  do {                                                                     \
    if ((kind) == ::velmora::test::DbKind::Postgres) VELMORA_REQUIRE_PG(); \
  } while (0)

}  // namespace velmora::test
