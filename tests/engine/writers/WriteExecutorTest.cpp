// The batch executor against the row-by-row one on the same input: the same
// rows land in the target, the same failures are reported in the same order,
// the bad-record file is identical, and the error limit stops at the same row.
// Run through PostgreSQL's COPY channel here; the ODBC channels run the same
// scenarios in OdbcWriteChannelTest.

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include "base/Log.h"
#include "dbaccess/kinds/PgConnection.h"
#include "engine/writers/PgCopyChannel.h"
#include "engine/writers/WriteExecutor.h"
#include "engine/writers/WriteScenario.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

std::map<std::string, std::string> PgSettings() {
  test::PgParams p = test::TestPg();
  return {{"host", p.host}, {"port", p.port}, {"user", p.user}, {"password", p.password}, {"dbname", p.database}};
}

class PgCopyExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VELMORA_REQUIRE_PG();
    Conn_ = std::make_unique<TPgConnection>(PgSettings());
  }
  void TearDown() override {
    for (const auto& t : Tables_) {
      if (Conn_) Conn_->Exec("drop table if exists " + t);
    }
  }
  std::string NewTable(const std::string& base) {
    std::string name = "eng_" + base + "_" + std::to_string(getpid());
    Conn_->Exec("drop table if exists " + name);
    Conn_->Exec("create table " + name + " (id integer primary key, name varchar(20), amount numeric(20,2))");
    Tables_.push_back(name);
    return name;
  }
  std::vector<std::string> Rows(const std::string& table) {
    std::vector<std::string> out;
    PGresult* r = PQexec(
        Conn_->Handle(),
        ("select id, coalesce(name,'<null>'), coalesce(amount::text,'<null>') from " + table + " order by id").c_str());
    for (int i = 0; i < PQntuples(r); ++i)
      out.push_back(std::string(PQgetvalue(r, i, 0)) + "|" + PQgetvalue(r, i, 1) + "|" + PQgetvalue(r, i, 2));
    PQclear(r);
    return out;
  }
  // The bindings of the tables NewTable makes.
  static std::vector<TColumnBinding> Columns(TFieldType amountType = ftBCD) {
    std::vector<TColumnBinding> cols(3);
    cols[0].Name = "id", cols[0].Type = ftInteger;
    cols[1].Name = "name", cols[1].Type = ftString, cols[1].Size = 20;
    cols[2].Name = "amount", cols[2].Type = amountType, cols[2].Size = 20, cols[2].Scale = 2;
    return cols;
  }
  // A batch executor into a table NewTable made.
  TBatchExecutor Batch(const std::string& table) {
    return TBatchExecutor(std::make_unique<TPgCopyChannel>(Conn_->Handle(), "", table, Columns()), Columns());
  }
  // One row of such a table: key id, name "n", the amount given.
  static void WriteRow(TDBWriteExecutor& ex, int tag, int id, const char* amount = "1.5") {
    ex.BeginRow(tag);
    ex.SetValue(0, TDataValue::Text(std::to_string(id)));
    ex.SetValue(1, TDataValue::Text("n"));
    ex.SetValue(2, TDataValue::Text(amount));
    ex.Write();
  }
  test::ScenarioResult Run(const std::string& table, bool batch, const test::Scenario& s, std::size_t byteLimit = 0,
                           TFieldType amountType = ftBCD) {
    const std::vector<TColumnBinding> cols = Columns(amountType);
    auto channel = std::make_unique<TPgCopyChannel>(Conn_->Handle(), "", table, cols);
    std::unique_ptr<TDBWriteExecutor> ex;
    if (batch)
      ex = std::make_unique<TBatchExecutor>(std::move(channel), cols);
    else
      ex = std::make_unique<TOneByOneExecutor>(std::move(channel), cols);
    if (byteLimit) ex->SetWindowByteLimit(byteLimit);
    test::ScenarioResult r = test::RunScenario(*ex, s);
    r.TargetRows = Rows(table);
    return r;
  }
  std::unique_ptr<TPgConnection> Conn_;
  std::vector<std::string> Tables_;
};

TEST_F(PgCopyExecutorTest, DuplicateKeyMidWindowLosesNoWrittenRow) {
  test::Scenario s = test::Scenario::Numbered(2500);
  s.Rows[1499][0] = "10";                  // duplicate key in the middle of the second window
  s.Rows[2199][0] = "x22";                 // a value that is not an integer
  s.Rows[2300][1] = std::string(25, 'n');  // longer than varchar(20)
  test::ScenarioResult one = Run(NewTable("dup_one"), false, s);
  test::ScenarioResult batch = Run(NewTable("dup_batch"), true, s);
  ASSERT_EQ(one.Failures.size(), 3u);
  EXPECT_EQ(one.Failures[0].rfind("1500 write ", 0), 0u) << one.Failures[0];
  EXPECT_EQ(one.Failures[1], "2200 value Column id: 'x22' is not an integer");
  EXPECT_EQ(one.Failures[2].rfind("2301 write ", 0), 0u) << one.Failures[2];
  EXPECT_EQ(one.TargetRows.size(), 2497u);
  EXPECT_EQ(batch.Failures, one.Failures);
  EXPECT_EQ(batch.BadFile, one.BadFile);
  EXPECT_EQ(batch.TargetRows, one.TargetRows);
  EXPECT_EQ(batch.Committed, 2497);
  EXPECT_EQ(batch.Handed, one.Handed);
}

// A binary window goes to the server in several COPY statements; rows
// refused at their edges (the last row of a statement, the first of the
// next, the last of a window, one in a short last window) cost no other
// row. Each such window follows a clean one, as a window after one with
// failures is written row by row.
TEST_F(PgCopyExecutorTest, RowsRefusedAtTheEdgesOfAWindowsStatements) {
  test::Scenario s = test::Scenario::Numbered(11600);
  for (int bad : {1250, 3251, 6000, 8501}) s.Rows[bad - 1][0] = "1";  // duplicates of row 1
  s.Rows[10750][2] = "1.25e2";  // left to the server's text input: that window goes again row by row
  test::ScenarioResult one = Run(NewTable("edge_one"), false, s, 0, ftString);
  test::ScenarioResult batch = Run(NewTable("edge_batch"), true, s, 0, ftString);
  ASSERT_EQ(one.Failures.size(), 4u);
  EXPECT_EQ(one.TargetRows.size(), 11596u);
  EXPECT_EQ(batch.Failures, one.Failures);
  EXPECT_EQ(batch.BadFile, one.BadFile);
  EXPECT_EQ(batch.TargetRows, one.TargetRows);
  EXPECT_EQ(batch.Committed, 11596);
}

// Values converted ahead (on the read-ahead thread) must reach the target
// exactly as values converted when they are set: the same rows, failures,
// bad-record file and commits, also where a value is left to the server's
// text input.
TEST_F(PgCopyExecutorTest, ValuesConvertedAheadLandAsValuesConvertedWhenSet) {
  // Windows of 1000 rows; after a window with a refused row the next one goes
  // row by row, so each fault below sits in a window that goes whole.
  test::Scenario s = test::Scenario::Numbered(7200);
  s.Rows[1199][0] = "x12";                     // a value that does not convert, mid-window
  s.Rows[2499][0] = "1";                       // a duplicate key
  s.Rows[4099][1] = s.Rows[4100][2] = "<null>";
  s.Rows[5299][2] = "1.25e2";                  // left to the server's text input; later windows in text
  s.Rows[7099][2] = " 7";
  s.Rows[7149][1] = std::string(25, 'n');      // longer than varchar(20)
  test::ScenarioResult one = Run(NewTable("ahead_one"), false, s, 0, ftString);
  test::ScenarioResult batch = Run(NewTable("ahead_batch"), true, s, 0, ftString);
  s.Prepared = true;
  test::ScenarioResult ahead = Run(NewTable("ahead_prep"), true, s, 0, ftString);
  s.Whole = true;
  test::ScenarioResult whole = Run(NewTable("ahead_whole"), true, s, 0, ftString);
  ASSERT_EQ(one.Failures.size(), 3u);
  EXPECT_EQ(one.Failures[0], "1200 value Column id: 'x12' is not an integer");
  EXPECT_EQ(one.TargetRows.size(), 7197u);
  auto has = [&](const char* row) {
    return std::find(one.TargetRows.begin(), one.TargetRows.end(), row) != one.TargetRows.end();
  };
  EXPECT_TRUE(has("4100|<null>|4100.50"));
  EXPECT_TRUE(has("4101|name 4101|<null>"));
  EXPECT_TRUE(has("5300|name 5300|125.00"));
  EXPECT_TRUE(has("7100|name 7100|7.00"));
  for (const test::ScenarioResult* r : {&batch, &ahead, &whole}) {
    EXPECT_EQ(r->Failures, one.Failures);
    EXPECT_EQ(r->BadFile, one.BadFile);
    EXPECT_EQ(r->TargetRows, one.TargetRows);
    EXPECT_EQ(r->Committed, 7197);
  }
  // Only the windows with a duplicate, a value left to the text input and an
  // over-long text go again row by row: a window whose rows went out with
  // another row's values would fail and go again too.
  EXPECT_EQ(batch.Replays, 3);
  EXPECT_EQ(ahead.Replays, batch.Replays);
  EXPECT_EQ(whole.Replays, batch.Replays);
  // Rows were encoded ahead (in binary; after row 5300 the windows go in text
  // and their encodings are left unused). Rows taken whole by reference are
  // read back for the windows that go again row by row, for the failures'
  // bad-record lines and for the windows in text.
  EXPECT_GT(ahead.Encoded, 7000);
  EXPECT_GT(whole.Whole, 7000);
}

// An encoding made ahead stands for its row only when every value of the row
// came converted ahead and converted: otherwise the row goes as its values say.
TEST_F(PgCopyExecutorTest, ARowGoesAsEncodedAheadOnlyWhenAllItsValuesCameConverted) {
  const std::string table = NewTable("enc_mixed");
  TBatchExecutor ex = Batch(table);
  std::vector<std::string> failures;
  ex.SetReport(
      [&](const TRowFailure& f) {
        failures.push_back(std::to_string(f.Tag) + " " + f.Message);
        return true;
      },
      true);
  ex.Prepare();
  // A row converted and encoded as the read-ahead thread does it.
  auto encode = [&](const std::vector<std::string>& texts) {
    std::vector<std::string> converted;
    for (int c = 0; c < 3; ++c)
      converted.emplace_back(ex.Preparer()->Prepare(c, TDataValue::Text(texts[c])).Value.Data());
    std::vector<TDataValue> values;
    for (const std::string& v : converted) values.push_back(TDataValue::Text(v));
    std::string out;
    EXPECT_TRUE(ex.Preparer()->EncodeRow(values, out));
    return out;
  };
  const std::string other = encode({"99", "other", "9.99"});
  for (int id = 1; id <= 4; ++id) {
    const std::vector<std::string> texts = {std::to_string(id), "n" + std::to_string(id), id == 4 ? "abc" : "1.50"};
    ex.BeginRow(id);
    for (int c = 0; c < 3; ++c) {
      const TDataValue v = TDataValue::Text(texts[c]);
      if (id == 2 && c == 1)
        ex.SetValue(c, v);  // converted when set
      else
        ex.SetPreparedValue(c, v, ex.Preparer()->Prepare(c, v));
    }
    // Rows 1 and 3 come with their own encoding; row 2 (a value set
    // otherwise) and row 4 (a value that does not convert) with another row's.
    ex.SetEncodedRow(TDataValue::Bytes(id == 1 || id == 3 ? encode(texts) : other));
    ex.Write();
  }
  ex.Finish();
  EXPECT_EQ(Rows(table), (std::vector<std::string>{"1|n1|1.50", "2|n2|1.50", "3|n3|1.50"}));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].rfind("4 Column amount:", 0), 0u) << failures[0];
}

TEST_F(PgCopyExecutorTest, ErrorLimitStopsAtTheSameRow) {
  test::Scenario s = test::Scenario::Numbered(1800);
  for (int bad : {100, 900, 950, 1200, 1700}) s.Rows[bad - 1][0] = "1";  // duplicates of row 1
  s.Rows[1000][2] = "abc";
  s.MaxErrors = 3;  // the 4th failure (row 1001's value) stops the load
  test::ScenarioResult one = Run(NewTable("lim_one"), false, s);
  test::ScenarioResult batch = Run(NewTable("lim_batch"), true, s);
  // Rows taken whole by reference stop at the same row.
  s.Prepared = s.Whole = true;
  test::ScenarioResult whole = Run(NewTable("lim_whole"), true, s);
  ASSERT_EQ(one.Failures.size(), 4u);
  EXPECT_EQ(one.Failures[3], "1001 value Column amount: 'abc' is not a number");
  EXPECT_EQ(one.TargetRows.size(), 1000u - 3);
  EXPECT_EQ(one.TargetRows.back(), "1000|name 1000|1000.50");
  for (const test::ScenarioResult* r : {&batch, &whole}) {
    EXPECT_EQ(r->Failures, one.Failures);
    EXPECT_EQ(r->BadFile, one.BadFile);
    EXPECT_EQ(r->TargetRows, one.TargetRows);
  }
}

// The first window is judged while the next one's rows are already being
// converted; when its judging stops the load, none of those rows is written
// or reported.
TEST_F(PgCopyExecutorTest, AStopFoundWhileTheNextWindowIsGatheredWritesNothingAfterIt) {
  test::Scenario s = test::Scenario::Numbered(2600);
  // Values that do not convert: the window itself goes through, and the
  // next one would be streamed again.
  for (int bad : {100, 900, 950}) s.Rows[bad - 1][2] = "x" + std::to_string(bad);
  s.Rows[1499][2] = "abc";  // would be the next window's failure
  s.MaxErrors = 2;          // the 3rd failure (row 950) stops the load
  test::ScenarioResult one = Run(NewTable("stop_one"), false, s);
  test::ScenarioResult batch = Run(NewTable("stop_batch"), true, s);
  // Rows taken whole by reference: the rows before the stop go again one by
  // one, from their values read back.
  s.Prepared = s.Whole = true;
  test::ScenarioResult whole = Run(NewTable("stop_whole"), true, s);
  ASSERT_EQ(one.Failures.size(), 3u);
  EXPECT_EQ(one.TargetRows.size(), 949u - 2);
  for (const test::ScenarioResult* r : {&batch, &whole}) {
    EXPECT_EQ(r->Failures, one.Failures);
    EXPECT_EQ(r->BadFile, one.BadFile);
    EXPECT_EQ(r->TargetRows, one.TargetRows);
    EXPECT_EQ(r->Committed, one.Committed);
  }
}

// A failure found outside the executor (a source row that cannot be read)
// is counted after those of the rows before it, also when their window is
// still waiting for its verdict.
TEST_F(PgCopyExecutorTest, AnOutsideFailureIsCountedAfterTheWindowBeforeIt) {
  const std::string table = NewTable("outside");
  TBatchExecutor ex = Batch(table);
  std::vector<std::int64_t> order;
  ex.SetReport([&](const TRowFailure& f) { return order.push_back(f.Tag), true; }, true);
  ex.Prepare();
  for (int i = 1; i <= 1500; ++i) {
    if (i == 1010) {
      ex.SettleWindow();  // what the converter does before counting its own failure
      order.push_back(i);
      continue;
    }
    WriteRow(ex, i, i == 200 ? 100 : i, i == 300 ? "x" : "1.5");  // row 200: duplicate key
  }
  ex.Finish();
  EXPECT_EQ(order, (std::vector<std::int64_t>{200, 300, 1010}));
  EXPECT_EQ(ex.RowsCommitted(), 1497);
}

TEST_F(PgCopyExecutorTest, PartialWindowsUseSavepoints) {
  test::Scenario s = test::Scenario::Numbered(700);
  s.Rows[449][0] = "3";
  s.Rows[450][1] = std::string("tab\there\\ and\nline");
  s.Rows[520][1] = std::string("nul\0here", 8);  // PostgreSQL text cannot hold it
  test::ScenarioResult one = Run(NewTable("part_one"), false, s);
  test::ScenarioResult batch = Run(NewTable("part_batch"), true, s, 4000);  // windows of about 60 rows
  ASSERT_EQ(one.Failures.size(), 2u);
  EXPECT_EQ(one.Failures[1], "521 write ");
  EXPECT_EQ(batch.Failures, one.Failures);
  EXPECT_EQ(batch.TargetRows, one.TargetRows);
  EXPECT_EQ(batch.TargetRows.size(), 698u);
  EXPECT_EQ(batch.TargetRows[449], "451|tab\there\\ and\nline|451.50");
}

// Windows go in COPY binary; a value that is not in the plain form of its
// type (here a number in exponent form, passed on as text) is left to the
// server's text input: its window is written row by row, the later ones in
// text, and nothing is lost or reported.
TEST_F(PgCopyExecutorTest, AValueNotSentInBinaryIsReadByTheServersTextInput) {
  test::Scenario s = test::Scenario::Numbered(2500);
  s.Rows[1499][2] = "1.25e2";
  s.Rows[2299][2] = " 7";
  test::ScenarioResult one = Run(NewTable("bin_one"), false, s, 0, ftString);
  test::ScenarioResult batch = Run(NewTable("bin_batch"), true, s, 0, ftString);
  EXPECT_TRUE(one.Failures.empty());
  EXPECT_TRUE(batch.Failures.empty());
  EXPECT_EQ(batch.Committed, 2500);
  ASSERT_EQ(batch.TargetRows.size(), 2500u);
  EXPECT_EQ(batch.TargetRows[1499], "1500|name 1500|125.00");
  EXPECT_EQ(batch.TargetRows[2299], "2300|name 2300|7.00");
  EXPECT_EQ(batch.TargetRows, one.TargetRows);
}

// A table with a column whose type has no binary form here (timestamptz)
// goes in COPY text from its first window, nothing encoded ahead: the values
// that need COPY text's escapes arrive as sent, and a window that a
// duplicate key fails goes again row by row, costing no other row.
TEST_F(PgCopyExecutorTest, ATableWithAColumnOfNoBinaryFormGoesInCopyText) {
  const std::string table = "eng_text_" + std::to_string(getpid());
  Conn_->Exec("drop table if exists " + table);
  Conn_->Exec("create table " + table + " (id integer primary key, note text, at timestamptz)");
  Tables_.push_back(table);
  std::vector<TColumnBinding> cols(3);
  cols[0].Name = "id", cols[0].Type = ftInteger;
  cols[1].Name = "note", cols[1].Type = ftMemo;
  cols[2].Name = "at", cols[2].Type = ftString, cols[2].Size = 40;
  auto note = [](int id) { return "tab\there back\\slash\nline\r end \\N " + std::to_string(id); };
  test::Scenario s;
  for (int id = 1; id <= 2500; ++id)
    s.Rows.push_back({std::to_string(id == 1500 ? 10 : id), id % 7 ? note(id) : "<null>", "2024-02-29 13:05:00.25+02"});
  s.Prepared = s.Whole = true;
  TBatchExecutor ex(std::make_unique<TPgCopyChannel>(Conn_->Handle(), "", table, cols), cols);
  const test::ScenarioResult r = test::RunScenario(ex, s);
  EXPECT_EQ(r.Failures, std::vector<std::string>{"1500 write "});
  EXPECT_EQ(r.Committed, 2499);
  EXPECT_EQ(r.Encoded, 0);
  EXPECT_EQ(r.Replays, 1);
  PGresult* res =
      PQexec(Conn_->Handle(), ("select count(*), count(note), count(*) filter (where note = 'tab' || chr(9) ||"
                               " 'here back\\slash' || chr(10) || 'line' || chr(13) || ' end \\N ' || id),"
                               " count(*) filter (where at = '2024-02-29 11:05:00.25+00') from " +
                               table)
                                  .c_str());
  ASSERT_EQ(PQresultStatus(res), PGRES_TUPLES_OK) << PQerrorMessage(Conn_->Handle());
  const std::string counts = std::string(PQgetvalue(res, 0, 0)) + " " + PQgetvalue(res, 0, 1) + " " +
                             PQgetvalue(res, 0, 2) + " " + PQgetvalue(res, 0, 3);
  PQclear(res);
  EXPECT_EQ(counts, "2499 2142 2142 2499");
}

// Rows go out while their window fills; a window still open when the load is
// aborted must leave nothing behind and the connection able to go on: with
// its current COPY statement taking rows, or with one just ended and the
// next one not begun.
TEST_F(PgCopyExecutorTest, AnAbortedWindowWritesNothingAndFreesTheConnection) {
  for (int rows : {1700, 1250}) {
    SCOPED_TRACE(rows);
    const std::string table = "eng_abort_" + std::to_string(rows) + "_" + std::to_string(getpid());
    Conn_->Exec("drop table if exists " + table);
    Conn_->Exec("create table " + table + " (id integer primary key, body text)");
    Tables_.push_back(table);
    std::vector<TColumnBinding> cols(2);
    cols[0].Name = "id", cols[0].Type = ftInteger;
    cols[1].Name = "body", cols[1].Type = ftMemo;
    TBatchExecutor ex(std::make_unique<TPgCopyChannel>(Conn_->Handle(), "", table, cols), cols);
    ex.SetReport([](const TRowFailure&) { return true; }, true);
    ex.Prepare();
    const std::string body(1000, 'w');  // the open window sends most of its rows before the abort
    for (int i = 1; i <= rows; ++i) {
      ex.BeginRow(i);
      ex.SetValue(0, TDataValue::Text(std::to_string(i)));
      ex.SetValue(1, TDataValue::Text(body));
      ex.Write();
    }
    ex.Abort();
    EXPECT_EQ(ex.RowsCommitted(), 1000);
    // On the channel's own connection: it takes statements again.
    EXPECT_EQ(PQtransactionStatus(Conn_->Handle()), PQTRANS_IDLE);
    PGresult* r = PQexec(Conn_->Handle(), ("select count(*), max(id), min(length(body)) from " + table).c_str());
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "1000");
    EXPECT_STREQ(PQgetvalue(r, 0, 1), "1000");
    EXPECT_STREQ(PQgetvalue(r, 0, 2), "1000");
    PQclear(r);
  }
}

// A commit that fails (a deferred unique check finds a duplicate key) ends
// the load with the rows since the last commit unsaved and counted as such,
// and the connection ready for the next statement.
TEST_F(PgCopyExecutorTest, AFailedCommitSavesNothingOfItsRowsAndLeavesTheConnectionUsable) {
  const std::string table = "eng_defer_" + std::to_string(getpid());
  Conn_->Exec("drop table if exists " + table);
  Conn_->Exec("create table " + table +
              " (id integer, name varchar(20), amount numeric(20,2),"
              " constraint " + table + "_u unique (id) deferrable initially deferred)");
  Tables_.push_back(table);
  TBatchExecutor ex = Batch(table);
  ex.SetReport([](const TRowFailure&) { return true; }, true);
  ex.Prepare();
  std::string error;
  try {
    for (int i = 1; i <= 2500; ++i) {
      WriteRow(ex, i, i == 1700 ? 1200 : i);  // found at the second commit
    }
    ex.Finish();
  } catch (const std::exception& e) {
    error = e.what();
    ex.Abort();
  }
  EXPECT_EQ(error.rfind("Commit failed; 1000 rows written since the last commit are not saved", 0), 0u) << error;
  EXPECT_NE(error.find("duplicate key"), std::string::npos) << error;
  EXPECT_EQ(ex.RowsCommitted(), 1000);
  EXPECT_EQ(PQtransactionStatus(Conn_->Handle()), PQTRANS_IDLE);
  ASSERT_EQ(Rows(table).size(), 1000u);
  EXPECT_EQ(Rows(table).back(), "1000|n|1.50");
}

// A window whose COPY the server refuses to start (here the table went away
// after the load was prepared) is written again row by row: every row is
// reported, none is lost silently, and the connection goes on.
TEST_F(PgCopyExecutorTest, AWindowWhoseCopyCannotStartIsWrittenRowByRow) {
  const std::string table = NewTable("gone");
  TBatchExecutor ex = Batch(table);
  std::vector<std::string> failures;
  ex.SetReport([&](const TRowFailure& f) { return failures.push_back(f.Message), true; }, true);
  ex.Prepare();
  Conn_->Exec("drop table " + table);
  for (int i = 1; i <= 1200; ++i) {
    WriteRow(ex, i, i);
  }
  ex.Finish();
  ASSERT_EQ(failures.size(), 1200u);
  EXPECT_NE(failures[0].find("does not exist"), std::string::npos) << failures[0];
  EXPECT_EQ(ex.RowsCommitted(), 0);
  EXPECT_EQ(PQtransactionStatus(Conn_->Handle()), PQTRANS_IDLE);
}

// A window whose end went out just before the load is aborted: kept and
// counted when it went through whole (a commit was due after it), rolled
// back and not counted when a row of it failed.
TEST_F(PgCopyExecutorTest, AWindowInFlightAtAnAbortIsCommittedOnlyWhenClean) {
  for (bool clean : {true, false}) {
    SCOPED_TRACE(clean ? "clean" : "with a duplicate key");
    const std::string table = NewTable(clean ? "flight_clean" : "flight_dup");
    TBatchExecutor ex = Batch(table);
    int reported = 0;
    ex.SetReport([&](const TRowFailure&) { return ++reported, true; }, true);
    ex.Prepare();
    for (int i = 1; i <= 1000; ++i) {
      WriteRow(ex, i, !clean && i == 500 ? 1 : i);
    }
    ex.Abort();
    EXPECT_EQ(ex.RowsCommitted(), clean ? 1000 : 0);
    EXPECT_EQ(Rows(table).size(), clean ? 1000u : 0u);
    EXPECT_EQ(PQtransactionStatus(Conn_->Handle()), PQTRANS_IDLE);
  }
}

// Large texts and bytes go to the server in pieces straight from the row:
// in the middle of a row, as the first row of a window's second COPY
// statement (which opens only when the first is through), and in a window
// that fails on a duplicate key and is written again row by row.
TEST_F(PgCopyExecutorTest, LargeValuesGoInPiecesAndArriveWhole) {
  const std::string table = "eng_large_" + std::to_string(getpid());
  Conn_->Exec("drop table if exists " + table);
  Conn_->Exec("create table " + table + " (id integer primary key, body text, data bytea, tail varchar(10))");
  Tables_.push_back(table);
  std::vector<TColumnBinding> cols(4);
  cols[0].Name = "id", cols[0].Type = ftInteger;
  cols[1].Name = "body", cols[1].Type = ftMemo;
  cols[2].Name = "data", cols[2].Type = ftBlob;
  cols[3].Name = "tail", cols[3].Type = ftString, cols[3].Size = 10;
  TBatchExecutor ex(std::make_unique<TPgCopyChannel>(Conn_->Handle(), "", table, cols), cols);
  std::vector<std::int64_t> failed;
  ex.SetReport([&](const TRowFailure& f) { return failed.push_back(f.Tag), true; }, true);
  // Only the window with the duplicate may go again row by row.
  TMemoryLogAppender log;
  TLog::Logger().AddAppender(&log);
  ex.Prepare();
  auto large = [](int id) { return id % 100 == 0 || id == 251 || id == 1300; };
  auto body = [](int id) { return std::string(200000 + id, static_cast<char>('a' + id % 26)); };
  auto data = [](int id) {
    std::string b(100000, '\0');
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 31 + id) % 256);
    return b;
  };
  for (int id = 1; id <= 1400; ++id) {
    ex.BeginRow(id);
    ex.SetValue(0, TDataValue::Text(std::to_string(id == 1350 ? 1300 : id)));  // row 1350: duplicate key
    const std::string b = large(id) ? body(id) : "small", d = large(id) ? data(id) : "xy";
    ex.SetValue(1, TDataValue::Text(b));
    ex.SetValue(2, TDataValue::Bytes(d));
    ex.SetValue(3, TDataValue::Text("t" + std::to_string(id)));
    ex.Write();
  }
  ex.Finish();
  TLog::Logger().RemoveAppender(&log);
  EXPECT_EQ(failed, std::vector<std::int64_t>{1350});
  EXPECT_EQ(ex.RowsCommitted(), 1399);
  std::size_t replays = 0;
  for (const std::string& line : log.Lines()) replays += line.find("replaying row by row") != std::string::npos;
  EXPECT_EQ(replays, 1u) << log.GetText();
  for (int id : {100, 251, 1300, 1400}) {
    SCOPED_TRACE(id);
    const std::string q = "select body, data, tail from " + table + " where id = " + std::to_string(id);
    PGresult* r = PQexecParams(Conn_->Handle(), q.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 1);
    ASSERT_EQ(PQntuples(r), 1) << PQresultErrorMessage(r);
    EXPECT_TRUE(std::string(PQgetvalue(r, 0, 0), PQgetlength(r, 0, 0)) == body(id));
    EXPECT_TRUE(std::string(PQgetvalue(r, 0, 1), PQgetlength(r, 0, 1)) == data(id));
    EXPECT_EQ(std::string(PQgetvalue(r, 0, 2), PQgetlength(r, 0, 2)), "t" + std::to_string(id));
    PQclear(r);
  }
  PGresult* r = PQexec(Conn_->Handle(), ("select count(*), sum(length(body)) from " + table).c_str());
  EXPECT_STREQ(PQgetvalue(r, 0, 0), "1399");
  PQclear(r);
}

}  // namespace
}  // namespace velmora
