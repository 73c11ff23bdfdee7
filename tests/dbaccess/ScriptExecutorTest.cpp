// The script executor on both kinds: several statements, comments, quoted
// semicolons, failures that name their statement, and no lost work.

#include <gtest/gtest.h>

#include "DbTestKinds.h"
#include "base/Exception.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/SqlExecutor.h"

namespace velmora {
namespace {

using test::DbKind;

class ScriptExecutor : public ::testing::TestWithParam<DbKind> {
 protected:
  void SetUp() override {
    VELMORA_REQUIRE_KIND(GetParam());
    Db = std::make_unique<test::TestDb>(GetParam());
    T = Db->Table("script t");
  }
  long long Count(const std::string& where = "1=1") {
    TDBQuery q(Db->Conn());
    q.SetSQL("select count(*) from " + T + " where " + where);
    q.Open();
    return q.AsInteger(0, -1);
  }
  std::unique_ptr<test::TestDb> Db;
  std::string T;
};

TEST_P(ScriptExecutor, RunsEveryStatementAndKeepsItsWorkOverTheReconnect) {
  TDBSqlExecutor exec(Db->Conn());
  std::string script =
      "-- set up; a comment with a semicolon\n"
      "create table " +
      T +
      " (a varchar(20), b varchar(20));\n"
      "insert into " +
      T +
      " values ('x;y', 'it''s; fine');\n"
      "/* ; */ insert into " +
      T +
      " values ('2', '\"q;\"');\n"
      "update " +
      T + " set b = 'changed' where a = '2'\n";
  EXPECT_TRUE(exec.Execute(script));
  EXPECT_EQ(exec.StatementsRun(), 4);
  EXPECT_TRUE(Db->Conn().Connected());
  EXPECT_EQ(Count("a = 'x;y' and b = 'it''s; fine'"), 1);
  EXPECT_EQ(Count("b = 'changed'"), 1);
}

TEST_P(ScriptExecutor, WorkInsideTheCallersTransactionSurvivesTheReconnect) {
  Db->Exec("create table " + T + " (a integer)");
  Db->Conn().StartTransaction();
  TDBSqlExecutor exec(Db->Conn());
  exec.Execute("insert into " + T + " values (1); insert into " + T + " values (2);");
  EXPECT_FALSE(Db->Conn().InTransaction());
  EXPECT_EQ(Count(), 2);
}

TEST_P(ScriptExecutor, FailureNamesTheStatementAndItsLineAndStopsThere) {
  Db->Exec("create table " + T + " (a integer)");
  TDBSqlExecutor exec(Db->Conn());
  std::string script =
      "insert into " + T + " values (1);\n\ninsert into no_such_table values (2);\ninsert into " + T + " values (3);";
  try {
    exec.Execute(script);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    std::string m = e.what();
    EXPECT_EQ(m.rfind("Script error at line 3: insert into no_such_table values (2)\r\n", 0), 0u) << m;
    EXPECT_NE(m.find("no_such_table"), std::string::npos);
  }
  EXPECT_EQ(exec.StatementsRun(), 1);
  EXPECT_EQ(Count(), 1);  // the first statement stays, the last never ran
  EXPECT_THROW(exec.Execute("select 'unclosed"), EInputError);
}

// A statement that begins with WITH and writes either runs or fails, never
// "succeeds" unrun: the SQLite driver would report success and change
// nothing, so there it is refused with the way to write it instead (the
// PostgreSQL driver, reading through a cursor, fails it with a syntax error).
// WITH inside the statement, and a WITH that reads, run on both.
TEST_P(ScriptExecutor, AWritingWithStatementRunsOrFailsNeverSkipped) {
  Db->Exec("create table " + T + " (a integer)");
  TDBSqlExecutor exec(Db->Conn());
  std::string error;
  try {
    exec.Execute("/* first */ with x(i) as (select 1) insert into " + T + " select i from x");
  } catch (const Exception& e) {
    error = e.what();
  }
  EXPECT_EQ(Count(), error.empty() ? 1 : 0) << error;
  if (GetParam() == DbKind::Sqlite) {
    EXPECT_NE(error.find("Script error at line 1"), std::string::npos) << error;
    EXPECT_NE(error.find("INSERT INTO t WITH ... SELECT"), std::string::npos) << error;
  }
  const long long before = Count();
  exec.Execute("insert into " + T + " with x(i) as (select 2) select i from x;");
  EXPECT_EQ(Count(), before + 1);
  TDBQuery q(Db->Conn());
  q.SetSQL("with x(i) as (select 7) select i from x");
  q.Open();
  EXPECT_EQ(q.AsInteger(0, -1), 7);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScriptExecutor, ::testing::Values(DbKind::Sqlite, DbKind::Postgres), test::KindName);

TEST(ScriptExecutorPostgres, DollarQuotedFunctionBodies) {
  VELMORA_REQUIRE_PG();
  test::TestDb db(DbKind::Postgres);
  std::string f = db.Conn().Helper().QualifyName(db.Schema(), "twice");
  TDBSqlExecutor exec(db.Conn());
  exec.Execute("create function " + f +
               "(n int) returns int language plpgsql as $body$\n"
               "begin\n  return n * 2; -- a comment; with a semicolon\nend;\n$body$;\n"
               "select " +
               f + "(21);");
  TDBQuery q(db.Conn());
  q.SetSQL("select " + f + "(21)");
  q.Open();
  EXPECT_EQ(q.AsInteger(0), 42);
}

}  // namespace
}  // namespace velmora
