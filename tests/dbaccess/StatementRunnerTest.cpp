// The interactive statement path on both kinds: one statement answers rows
// (read in blocks) or an affected count; a script reports each statement's
// count; a running statement and a running script are cancelled from
// another thread.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "DbTestKinds.h"
#include "base/Exception.h"
#include "dbaccess/SqlExecutor.h"
#include "dbaccess/SqlScriptSplitter.h"
#include "dbaccess/StatementRunner.h"

namespace velmora {
namespace {

using test::DbKind;

// Each instance runs on the kind given by the test parameter and starts from a fresh table holding
// 25 rows.
class StatementRunnerTest : public ::testing::TestWithParam<DbKind> {
 protected:
  void SetUp() override {
    VELMORA_REQUIRE_KIND(GetParam());
    Db = std::make_unique<test::TestDb>(GetParam());
    T = Db->Table("runner t");
    Db->Exec("create table " + T + " (n integer, s varchar(10))");
    // Rows where n is a multiple of 5 (5, 10, 15, 20, 25) get NULL in s; all others get 'v'.
    for (int i = 1; i <= 25; ++i)
      Db->Exec("insert into " + T + " values (" + std::to_string(i) + ", " + (i % 5 ? "'v'" : "NULL") + ")");
  }
  std::unique_ptr<test::TestDb> Db;
  std::string T;
};

TEST_P(StatementRunnerTest, AnswersRowsInBlocksOrAnAffectedCount) {
  TStatementRunner r(Db->Conn());
  // Block size and fetch size are independent: fetches of 7 and then up to 100 still return all 25
  // rows across block boundaries.
  r.SetBlockRows(10);
  ASSERT_TRUE(r.Run("select n, s from " + T + " order by n"));
  ASSERT_EQ(r.Fields().size(), 2u);
  EXPECT_EQ(r.Fields()[0].Name, "n");
  std::vector<TResultRow> rows;
  EXPECT_EQ(r.Fetch(7, rows), 7u);
  EXPECT_EQ(r.Fetch(100, rows), 18u);
  EXPECT_TRUE(r.Eof());
  // Once Eof is reached, a further fetch returns 0 and adds no rows.
  EXPECT_EQ(r.Fetch(100, rows), 0u);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[24].Values[0], "25");
  // rows[4] is n = 5, whose s is NULL; rows[5] is n = 6.
  EXPECT_TRUE(rows[4].Nulls[1]);
  EXPECT_FALSE(rows[5].Nulls[1]);

  // Run returns false for a statement that answers no rows, and the affected count (n from 1 to
  // 12) is kept instead.
  EXPECT_FALSE(r.Run("update " + T + " set s = 'x' where n <= 12"));
  EXPECT_EQ(r.AffectedRows(), 12);
  EXPECT_FALSE(r.HasResult());
  // A failing statement throws, and the runner must still run the next query.
  EXPECT_THROW(r.Run("select * from no_such_table_here"), std::exception);
  // Usable after the error.
  ASSERT_TRUE(r.Run("select count(*) from " + T));
}

TEST_P(StatementRunnerTest, TheScriptReportsEachStatementsCount) {
  TDBSqlExecutor exec(Db->Conn());
  exec.SetReconnectAfterScript(false);
  std::vector<std::pair<int, long long>> seen;
  // The callback reports each statement with its starting line; statements that return rows are
  // recorded as -2 so they cannot be mistaken for a count.
  exec.SetStatementDone([&](const TScriptStatement& st, long long affected, bool hasResult) {
    seen.emplace_back(st.Line, hasResult ? -2 : affected);
  });
  exec.Execute("update " + T + " set s = 'a' where n <= 3;\n" + "select * from " + T + ";\n" + "delete from " + T +
               " where n > 20;");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(1, 3LL));
  EXPECT_EQ(seen[1].second, -2);
  EXPECT_EQ(seen[2], std::make_pair(3, 5LL));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StatementRunnerTest, ::testing::Values(DbKind::Sqlite, DbKind::Postgres),
                         test::KindName);

// Cancelling needs a statement that runs long: the PostgreSQL server's sleep.
class CancelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VELMORA_REQUIRE_PG();
    Db = std::make_unique<test::TestDb>(DbKind::Postgres);
  }
  std::unique_ptr<test::TestDb> Db;
};

// A second thread calls Cancel after 300 ms while Run is blocked in the 60-second sleep on the
// server.
TEST_F(CancelTest, ARunningStatementStopsAndTheConnectionStaysUsable) {
  TStatementRunner r(Db->Conn());
  const auto start = std::chrono::steady_clock::now();
  std::thread cancel([&]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    r.Cancel();
  });
  try {
    r.Run("select pg_sleep(60)");
    ADD_FAILURE() << "not cancelled";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Cancelled by the user");
  }
  cancel.join();
  // Finishing well under 30 seconds shows the sleep was cut short instead of running to the end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  // The same runner and connection must answer a new query after the cancel.
  ASSERT_TRUE(r.Run("select 7"));
  std::vector<TResultRow> rows;
  r.Fetch(1, rows);
  EXPECT_EQ(rows.at(0).Values[0], "7");
}

TEST_F(CancelTest, ACancelledScriptStopsAtItsStatementAndKeepsWhatRan) {
  const std::string t = Db->Table("cancel t");
  Db->Exec("create table " + t + " (n integer)");
  TDBSqlExecutor exec(Db->Conn());
  exec.SetReconnectAfterScript(false);
  std::thread cancel([&]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    exec.Cancel();
  });
  try {
    exec.Execute("insert into " + t + " values (1);\nselect pg_sleep(60);\ninsert into " + t + " values (2);");
    ADD_FAILURE() << "not cancelled";
  } catch (const std::exception& e) {
    // The script error names the line and text of the interrupted statement and carries the cancel
    // message.
    EXPECT_NE(std::string(e.what()).find("Script error at line 2: select pg_sleep(60)"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Cancelled by the user"), std::string::npos) << e.what();
  }
  cancel.join();
  // Only the first insert completed, so the count is 1.
  EXPECT_EQ(exec.StatementsRun(), 1);
  TStatementRunner r(Db->Conn());
  ASSERT_TRUE(r.Run("select count(*) from " + t));
  std::vector<TResultRow> rows;
  r.Fetch(1, rows);
  // A count of 1 shows the first insert was kept and the third never ran.
  EXPECT_EQ(rows.at(0).Values[0], "1");
}

}  // namespace
}  // namespace velmora
