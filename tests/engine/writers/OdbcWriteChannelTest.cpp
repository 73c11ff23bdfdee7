// The executors over the ODBC channel, one body for SQLite and PostgreSQL:
// batches give exactly what row-by-row writing gives, a duplicate key in the
// middle of a window costs no written row, and values arrive intact.

#include <gtest/gtest.h>

#include "engine/OdbcTestTargets.h"
#include "engine/writers/OdbcWriteChannel.h"
#include "engine/writers/WriteScenario.h"

namespace velmora {
namespace {

class OdbcExecutorTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    T_.Kind = GetParam();
    std::string why;
    if (!test::OpenOdbcTarget(T_, why)) {
      if (test::PgRequired()) FAIL() << why;
      GTEST_SKIP() << "PostgreSQL test server not running: " << why;
    }
  }
  void TearDown() override {
    for (const auto& t : Tables_) {
      try {
        T_.Exec("drop table " + t);
      } catch (...) {
      }
    }
  }
  std::string NewTable(const std::string& base, const std::string& columns) {
    std::string name = T_.Table(base);
    try {
      T_.Exec("drop table " + name);
    } catch (...) {
    }
    T_.Exec("create table " + name + " (" + columns + ")");
    Tables_.push_back(name);
    return name;
  }
  static std::vector<TColumnBinding> Columns() {
    std::vector<TColumnBinding> cols(3);
    cols[0].Name = "id", cols[0].Type = ftInteger;
    cols[1].Name = "name", cols[1].Type = ftString, cols[1].Size = 20, cols[1].CheckLength = true;
    cols[2].Name = "amount", cols[2].Type = ftBCD, cols[2].Size = 20, cols[2].Scale = 2;
    return cols;
  }
  std::vector<std::string> Rows(const std::string& sql) {
    odbc::Statement s(*T_.Conn);
    s.SetRowArraySize(500);
    s.ExecDirect(sql);
    std::vector<std::string> out;
    while (s.Fetch()) {
      for (std::size_t r = 0; r < s.RowsInBlock(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < s.ColumnCount(); ++c)
          line += (c ? "|" : "") + (s.IsNull(r, c) ? std::string("<null>") : s.Text(r, c));
        out.push_back(line);
      }
    }
    return out;
  }
  test::ScenarioResult Run(bool batch, const test::Scenario& s) {
    std::string table =
        NewTable(batch ? "odbc_batch" : "odbc_one", "id integer primary key, name varchar(20), amount numeric(20,2)");
    auto channel =
        std::make_unique<TOdbcWriteChannel>(*T_.Conn, TOdbcTargetDialect::ForKind(T_.Kind), "", table, Columns());
    std::unique_ptr<TDBWriteExecutor> ex;
    if (batch)
      ex = std::make_unique<TBatchExecutor>(std::move(channel), Columns());
    else
      ex = std::make_unique<TOneByOneExecutor>(std::move(channel), Columns());
    test::ScenarioResult r = test::RunScenario(*ex, s);
    r.TargetRows = Rows("select id, name, cast(amount as varchar(30)) from " + table + " order by id");
    return r;
  }
  test::OdbcTarget T_;
  std::vector<std::string> Tables_;
};

TEST_P(OdbcExecutorTest, BatchesMatchRowByRowAndLoseNoWrittenRow) {
  test::Scenario s = test::Scenario::Numbered(2300);
  s.Rows[1499][0] = "10";                  // duplicate key mid-window
  s.Rows[1500][2] = "<null>";              // NULL stays NULL
  s.Rows[1999][0] = "1e3";                 // not an integer
  s.Rows[2100][1] = std::string(21, 'x');  // longer than varchar(20): refused, never cut
  s.Rows[2200][1] = "Grüße, 東京 😀";
  s.Rows[2250][1] = std::string("nul\0cut", 7);  // refused: the drivers would keep "nul"
  test::ScenarioResult one = Run(false, s);
  test::ScenarioResult batch = Run(true, s);
  ASSERT_EQ(one.Failures.size(), 4u);
  EXPECT_EQ(one.Failures[3], "2251 write ");
  EXPECT_EQ(one.Failures[0], "1500 write ");
  EXPECT_EQ(one.Failures[1], "2000 value Column id: '1e3' is not an integer");
  EXPECT_EQ(one.Failures[2], "2101 value Column name: A text of 21 characters is longer than the column's 20");
  EXPECT_EQ(one.TargetRows.size(), 2296u);
  EXPECT_EQ(one.TargetRows[1499], "1501|name 1501|<null>");
  // SQLite gives numeric columns REAL affinity: 2201.50 reads back as 2201.5.
  EXPECT_EQ(one.TargetRows[2197], T_.Kind == "Sqlite" ? "2201|Grüße, 東京 😀|2201.5" : "2201|Grüße, 東京 😀|2201.50");
  EXPECT_EQ(batch.Failures, one.Failures);
  EXPECT_EQ(batch.BadFile, one.BadFile);
  EXPECT_EQ(batch.TargetRows, one.TargetRows);
  EXPECT_EQ(batch.Committed, 2296);
}

TEST_P(OdbcExecutorTest, ErrorLimitStopsAtTheSameRow) {
  test::Scenario s = test::Scenario::Numbered(1500);
  for (int bad : {10, 20, 1100, 1200}) s.Rows[bad - 1][0] = "1";
  s.MaxErrors = 2;
  test::ScenarioResult one = Run(false, s);
  test::ScenarioResult batch = Run(true, s);
  ASSERT_EQ(one.Failures.size(), 3u);
  EXPECT_EQ(one.Failures[2], "1100 write ");
  EXPECT_EQ(one.TargetRows.size(), 1099u - 2);
  EXPECT_EQ(batch.Failures, one.Failures);
  EXPECT_EQ(batch.TargetRows, one.TargetRows);
  EXPECT_EQ(batch.BadFile, one.BadFile);
}

// A window goes in statements of many rows and the rest of it row by row in
// one array; the rows must land once each, in order, whatever a value
// failure does to where a statement starts (row 1050 is not bound, so the
// rows after it shift by one), and a refused row at a statement's edge or
// among the leftover rows must cost only itself.
TEST_P(OdbcExecutorTest, RowsInManyRowStatementsAndLeftOverMatchRowByRow) {
  test::Scenario s = test::Scenario::Numbered(3150);
  s.Rows[1049][0] = "x";   // value failure: not bound
  s.Rows[1101][0] = "1";   // duplicate key: last row of the window's first statement
  s.Rows[3140][0] = "2";   // duplicate key among the last window's leftover rows
  s.Rows[3100][1] = "<null>";
  test::ScenarioResult one = Run(false, s);
  test::ScenarioResult batch = Run(true, s);
  ASSERT_EQ(one.Failures.size(), 3u);
  EXPECT_EQ(one.Failures[1], "1102 write ");
  EXPECT_EQ(one.Failures[2], "3141 write ");
  EXPECT_EQ(batch.Failures, one.Failures);
  EXPECT_EQ(batch.BadFile, one.BadFile);
  EXPECT_EQ(batch.TargetRows, one.TargetRows);
  EXPECT_EQ(batch.Committed, 3147);
}

// One array call of 250 rows: two statements of 100 rows and 50 rows left
// over, each row once and in order, and none when one of them is refused.
TEST_P(OdbcExecutorTest, OneWindowInManyRowStatements) {
  std::string table = NewTable("odbc_multi", "id integer primary key, name varchar(20), amount numeric(20,2)");
  TOdbcWriteChannel ch(*T_.Conn, TOdbcTargetDialect::ForKind(T_.Kind), "", table, Columns());
  ch.Prepare();
  EXPECT_EQ(ch.RowsPerInsert(), 100u);
  TRowBlock block;
  block.Reset(3);
  std::vector<int> which;
  for (int i = 1; i <= 250; ++i) {
    int r = block.AddRow();
    block.Set(r, 0, TDataValue::Text(std::to_string(i)));
    block.Set(r, 1, i % 7 ? TDataValue::Text("n" + std::to_string(i)) : TDataValue());
    block.Set(r, 2, TDataValue::Text(std::to_string(i) + ".25"));
    which.push_back(r);
  }
  ch.StartTransaction();
  ch.WriteMany(block, which);
  ch.Commit();
  std::vector<std::string> got = Rows("select id, name, cast(amount as varchar(30)) from " + table + " order by id");
  ASSERT_EQ(got.size(), 250u);
  EXPECT_EQ(got[0], "1|n1|1.25");
  EXPECT_EQ(got[6], "7|<null>|7.25");
  EXPECT_EQ(got[99], "100|n100|100.25");
  EXPECT_EQ(got[100], "101|n101|101.25");
  EXPECT_EQ(got[249], "250|n250|250.25");
  // A refused row among the leftover rows: the call fails and, rolled back, leaves nothing.
  for (std::size_t k = 0; k < which.size(); ++k) block.Set(which[k], 0, TDataValue::Text(std::to_string(1001 + k)));
  block.Set(which[240], 0, TDataValue::Text("1011"));
  ch.StartTransaction();
  EXPECT_THROW(ch.WriteMany(block, which), std::exception);
  ch.Rollback();
  EXPECT_EQ(Rows("select count(*) from " + table), std::vector<std::string>{"250"});
  ch.Unprepare();
}

// A trigger that fires once per statement keeps seeing one row at a time: its
// table keeps one row per statement. Row triggers and disabled ones do not
// count.
TEST_P(OdbcExecutorTest, StatementTriggersKeepOneRowPerStatement) {
  if (T_.Kind != "Postgres") GTEST_SKIP() << "SQLite triggers fire once per row";
  std::string counts = NewTable("trg_counts", "n integer");
  std::string fn = T_.Table("trg_count_fn");
  T_.Exec("create or replace function " + fn + "() returns trigger language plpgsql as $$ begin insert into " +
          counts + " values (1); return null; end $$");
  auto rowsPerInsert = [&](const std::string& table) {
    TOdbcWriteChannel ch(*T_.Conn, TOdbcTargetDialect::ForKind(T_.Kind), "", table, Columns());
    ch.Prepare();
    std::size_t n = ch.RowsPerInsert();
    ch.Unprepare();
    return n;
  };
  const std::string cols = "id integer primary key, name varchar(20), amount numeric(20,2)";
  std::string perStatement = NewTable("trg_stmt", cols), perRow = NewTable("trg_row", cols),
              disabled = NewTable("trg_off", cols);
  T_.Exec("create trigger t after insert on " + perStatement + " for each statement execute function " + fn + "()");
  T_.Exec("create trigger t after insert on " + perRow + " for each row execute function " + fn + "()");
  T_.Exec("create trigger t after insert on " + disabled + " for each statement execute function " + fn + "()");
  T_.Exec("alter table " + disabled + " disable trigger t");
  EXPECT_EQ(rowsPerInsert(perStatement), 1u);
  EXPECT_EQ(rowsPerInsert(perRow), 100u);
  EXPECT_EQ(rowsPerInsert(disabled), 100u);

  TBatchExecutor ex(std::make_unique<TOdbcWriteChannel>(*T_.Conn, TOdbcTargetDialect::ForKind(T_.Kind), "",
                                                        perStatement, Columns()),
                    Columns());
  test::ScenarioResult r = test::RunScenario(ex, test::Scenario::Numbered(250));
  EXPECT_TRUE(r.Failures.empty());
  EXPECT_EQ(Rows("select count(*) from " + counts), std::vector<std::string>{"250"});
  T_.Exec("drop function " + fn + "() cascade");
}

INSTANTIATE_TEST_SUITE_P(Kinds, OdbcExecutorTest, ::testing::Values("Sqlite", "Postgres"));

}  // namespace
}  // namespace velmora
