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

INSTANTIATE_TEST_SUITE_P(Kinds, OdbcExecutorTest, ::testing::Values("Sqlite", "Postgres"));

}  // namespace
}  // namespace velmora
