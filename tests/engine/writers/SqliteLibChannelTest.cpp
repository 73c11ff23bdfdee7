// The SQLite library channel against the SQLite ODBC driver: the same rows,
// bound from the same values, must be stored with the same storage class and
// value in every column type, refused alike, and foreign keys checked as the
// driver's connections check them.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "dbaccess/DBQuery.h"
#include "engine/writers/OdbcWriteChannel.h"
#include "engine/writers/SqliteLibChannel.h"
#include "engine/writers/WriteExecutor.h"
#include "engine/writers/WriteScenario.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

const char* kColumns =
    "i integer, b bigint, d decimal(12,2), n numeric, r real, f double, t text, v varchar(10), dt date,"
    " ts timestamp, tm time, bl blob, bo boolean, x";

class SqliteLibChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    File_ = Dir_.File("target.db");
    // As the writer's connection: the driver's narrow functions, UTF-8 as it is.
    Conn_.SetNarrowApi(true);
    Conn_.Connect("Driver=SQLite3;Database=" + File_ + ";NoCreat=0;StepAPI=1;FKSupport=1");
  }
  void Exec(const std::string& sql) {
    odbc::Statement s(Conn_);
    s.ExecDirect(sql);
  }
  // The columns as the writer describes them through the driver.
  std::vector<TColumnBinding> Describe(const std::string& table) {
    odbc::Statement st(Conn_);
    st.ExecDirect("select * from " + table + " where 1=0");
    std::vector<TColumnBinding> cols;
    for (const auto& d : st.Columns()) {
      TColumnBinding c;
      c.Name = d.Name;
      c.Type = FieldTypeOfSqlType(d.SqlType, d.DecimalDigits);
      if (c.Type == ftUnknown) c.Type = ftString;
      c.Scale = d.DecimalDigits;
      cols.push_back(c);
    }
    return cols;
  }
  // Each column of each row as "storage class:quoted value", read through the library.
  std::vector<std::string> Stored(const std::string& table, int columns) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(File_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string sql = "select ";
    for (int c = 0; c < columns; ++c)
      sql += std::string(c ? "||' '||" : "") + "typeof(c" + std::to_string(c) + ")||':'||quote(c" + std::to_string(c) + ")";
    sql += " from (select ";
    std::vector<TColumnBinding> cols = Describe(table);
    for (int c = 0; c < columns; ++c) sql += (c ? ", " : "") + cols[c].Name + " as c" + std::to_string(c);
    sql += " from " + table + " order by rowid)";
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::vector<std::string> out;
    while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
  // Writes every row with WriteOne; returns per row "ok" or "refused".
  std::vector<std::string> Write(TWriteChannel& ch, const TRowBlock& rows) {
    std::vector<std::string> out;
    ch.Prepare();
    ch.StartTransaction();
    for (int r = 0; r < rows.RowCount(); ++r) {
      try {
        ch.WriteOne(rows, r);
        out.push_back("ok");
      } catch (const std::exception&) {
        out.push_back("refused");
      }
    }
    ch.Commit();
    ch.Unprepare();
    return out;
  }
  test::ScopedTempDir Dir_;
  std::string File_;
  odbc::Connection Conn_;
};

TEST_F(SqliteLibChannelTest, StoresEveryValueAsTheDriverDoes) {
  Exec(std::string("create table by_driver (") + kColumns + ")");
  Exec(std::string("create table by_library (") + kColumns + ")");
  const std::vector<TColumnBinding> cols = Describe("by_driver");
  ASSERT_EQ(cols.size(), 14u);
  // Values as the value binder hands them on: plain numbers, dates in the
  // standard form, booleans as 1/0, any text, bytes.
  const std::vector<std::vector<const char*>> rows = {
      {"1", "9007199254740993", "12.50", "1.0", "0.1", "3.141592653589793", "abc", "short", "2024-02-29",
       "2024-02-29 13:05:00.250000", "13:05:00", nullptr, "1", "12"},
      {"-5", "-9223372036854775808", "-0.50", "12345678901234567890", "1e300", "-0.0", "12", "1.50", "0001-01-01",
       "1999-12-31 23:59:59.999999", "00:00:00.500000", nullptr, "0", "1.5"},
      {"007", "9223372036854775807", "100", "0.000001", "5", "2.5e-308", "", "a much longer text", "9999-12-31",
       "2000-01-01 00:00:00.000000", "23:59:59", nullptr, nullptr, "x"},
      {"12abc", "1.5", "abc", "1e3", "inf", "nan", " 12 ", "0x10", "not a date", "2024-02-29T13:05:00", "noon",
       nullptr, "yes", ""},
      {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
       nullptr, nullptr},
  };
  TRowBlock block(14);
  for (const auto& values : rows) {
    int r = block.AddRow();
    for (int c = 0; c < 14; ++c)
      if (values[c]) block.Set(r, c, TDataValue::Text(values[c]));
  }
  int r = block.AddRow();
  block.Set(r, 11, TDataValue::Bytes(std::string("\0\x01\xff", 3)));
  block.Set(r, 6, TDataValue::Bytes("bytes in text"));
  block.Set(r, 13, TDataValue::Bytes(std::string("\x7f", 1)));
  r = block.AddRow();
  block.Set(r, 7, TDataValue::Text("\xff\xfe not UTF-8"));

  TOdbcWriteChannel driver(Conn_, TOdbcTargetDialect::ForKind("Sqlite"), "", "by_driver", cols);
  TSqliteLibChannel library(File_, "", "by_library", cols, 5000);
  const std::vector<std::string> byDriver = Write(driver, block);
  const std::vector<std::string> byLibrary = Write(library, block);
  EXPECT_EQ(byLibrary, byDriver);
  const std::vector<std::string> a = Stored("by_driver", 14), b = Stored("by_library", 14);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(b[i], a[i]) << "row " << i + 1;
}

// The driver takes a text as a C string and stored "a<NUL>b" as "a"; the
// library stores all of it.
TEST_F(SqliteLibChannelTest, KeepsATextWithANulWhole) {
  Exec("create table t (v text)");
  TRowBlock rows(1);
  rows.Set(rows.AddRow(), 0, TDataValue::Text(std::string("a\0b", 3)));
  TSqliteLibChannel ch(File_, "", "t", Describe("t"), 5000);
  EXPECT_EQ(Write(ch, rows), std::vector<std::string>{"ok"});
  sqlite3* db = nullptr;
  sqlite3_open_v2(File_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "select typeof(v) || ':' || hex(cast(v as blob)) from t", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "text:610062");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(SqliteLibChannelTest, RefusesWhatTheFileRefusesAndKeepsTheTransaction) {
  Exec("create table parent (id integer primary key)");
  Exec("insert into parent values (1)");
  Exec("create table child (id integer primary key, parent integer references parent(id), name text not null)");
  std::vector<TColumnBinding> cols = Describe("child");
  TRowBlock rows(3);
  auto add = [&](const char* id, const char* parent, const char* name) {
    int r = rows.AddRow();
    rows.Set(r, 0, TDataValue::Text(id));
    rows.Set(r, 1, TDataValue::Text(parent));
    if (name) rows.Set(r, 2, TDataValue::Text(name));
  };
  add("1", "1", "a");
  add("1", "1", "duplicate key");
  add("2", "7", "no such parent");
  add("3", "1", nullptr);
  add("4", "1", "d");
  TSqliteLibChannel ch(File_, "main", "child", cols, 5000);
  EXPECT_EQ(Write(ch, rows), (std::vector<std::string>{"ok", "refused", "refused", "refused", "ok"}));
  EXPECT_EQ(Stored("child", 1), (std::vector<std::string>{"integer:1", "integer:4"}));
}

// Windows through the library give what the driver gives row by row: the
// same rows stored, the same rows refused in the same order, the same
// bad-record file and the same error limit.
TEST_F(SqliteLibChannelTest, WindowsMatchTheDriverRowByRow) {
  test::Scenario s = test::Scenario::Numbered(2600);
  s.Rows[1499][0] = "10";                  // duplicate key mid-window
  s.Rows[2199][2] = "x22";                 // not a number
  s.Rows[2300][1] = "<null>";              // NOT NULL
  for (int bad : {2400, 2450, 2500}) s.Rows[bad - 1][0] = "1";
  s.MaxErrors = 5;  // the 6th failure (row 2500) stops the load
  auto run = [&](const std::string& table, bool library) {
    Exec("create table " + table + " (id integer primary key, name varchar(20) not null, amount numeric(20,2))");
    std::vector<TColumnBinding> cols = Describe(table);
    std::unique_ptr<TDBWriteExecutor> ex;
    if (library)
      ex = std::make_unique<TBatchExecutor>(std::make_unique<TSqliteLibChannel>(File_, "", table, cols, 5000), cols);
    else
      ex = std::make_unique<TOneByOneExecutor>(
          std::make_unique<TOdbcWriteChannel>(Conn_, TOdbcTargetDialect::ForKind("Sqlite"), "", table, cols), cols);
    test::ScenarioResult r = test::RunScenario(*ex, s);
    r.TargetRows = Stored(table, 3);
    return r;
  };
  test::ScenarioResult driver = run("by_driver", false), library = run("by_library", true);
  ASSERT_EQ(driver.Failures.size(), 6u);
  EXPECT_EQ(library.Failures, driver.Failures);
  EXPECT_EQ(library.BadFile, driver.BadFile);
  EXPECT_EQ(library.TargetRows, driver.TargetRows);
  EXPECT_EQ(library.TargetRows.size(), 2499u - 5);
}

// A file that cannot grow (a file size limit, as a full disk) ends the load
// instead of failing every later row; the windows committed before stay.
TEST_F(SqliteLibChannelTest, AFileThatCannotGrowEndsTheLoad) {
  Exec("create table t (id integer primary key, body text)");
  const std::vector<TColumnBinding> cols = Describe("t");
  const auto before = std::filesystem::file_size(File_);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child writes 5000 rows of 3 kB; the file may grow by 4 MB (the
    // first 1000 rows).
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{static_cast<rlim_t>(before + (4 << 20)), static_cast<rlim_t>(before + (4 << 20))};
    setrlimit(RLIMIT_FSIZE, &lim);
    TBatchExecutor ex(std::make_unique<TSqliteLibChannel>(File_, "", "t", cols, 5000), cols);
    int failed = 0;
    ex.SetReport([&](const TRowFailure&) { return ++failed, true; }, true);
    ex.Prepare();
    const std::string body(3000, 'b');
    try {
      for (int i = 1; i <= 5000; ++i) {
        ex.BeginRow(i);
        ex.SetValue(0, TDataValue::Text(std::to_string(i)));
        ex.SetValue(1, TDataValue::Text(body));
        ex.Write();
      }
      ex.Finish();
    } catch (const std::exception&) {
      _exit(failed == 0 && ex.RowsCommitted() == 1000 ? 0 : 2);
    }
    _exit(1);  // it went through
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error; 2: rows reported as failed or a wrong commit count";
  // Read-write: the child's unfinished transaction left a journal to roll back.
  sqlite3* db = nullptr;
  sqlite3_open_v2(File_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "select count(*), max(id) from t", -1, &st, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1000);
  EXPECT_EQ(sqlite3_column_int(st, 1), 1000);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

}  // namespace
}  // namespace velmora
