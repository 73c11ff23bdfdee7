// Faults under real runs of the executable: the target or the source
// PostgreSQL server stopped hard mid-run, the connection to the target cut,
// a full disk for the log, the bad-record file and the SQL file, and a set of
// 50 tables with a few bad rows. Each time the run must end with a clear
// message and a failing status, report exactly the rows it committed, keep
// its log and bad-record file, and a second run must give an exact copy.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "DroppableLink.h"
#include "FaultRunSupport.h"
#include "app/ExitStatus.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::PgParams;
using test::PgValue;
using test::SqliteValue;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

// What the log says of a table whose load failed: its committed rows, and
// the rows whose commit the failure cut off (they may be saved as well).
struct CommittedReport {
  long long Rows = -1;
  long long InDoubt = 0;
};

CommittedReport CommittedIn(const std::string& log, const std::string& table) {
  std::smatch m;
  std::regex line(table + R"(: failed (?:(?:after|at) source row \d+|in source rows \d+ to \d+))" +
                  R"(; rows committed in [^:]+: (\d+)( \((\d+) more rows)?)");
  CommittedReport r;
  if (std::regex_search(log, m, line)) {
    r.Rows = std::stoll(m[1]);
    if (m[3].matched) r.InDoubt = std::stoll(m[3]);
  }
  return r;
}

class Faults : public test::FaultFixture {
 protected:
  using Clock = std::chrono::steady_clock;

  static bool Running(int pid) { return ::kill(pid, 0) == 0; }

  // The run that was stopped: failing status, the table named on standard
  // error and in the log, the log whole, no good row in a bad-record file.
  // Returns the committed rows the log reports for the table.
  // badIds: the rows of the table the target refused before the fault; the
  // bad-record file holds them and nothing else.
  CommittedReport ExpectStoppedRun(const test::FaultRunResult& r, const std::string& table,
                                   const std::set<int>& badIds = {}) {
    EXPECT_EQ(r.Status, kExitFailed) << r.Err << r.Log;
    EXPECT_THAT(r.Err, HasSubstr(table));
    EXPECT_THAT(r.Log, HasSubstr("[info]\t" + Dir.File("run.ula")));
    EXPECT_THAT(r.Log, HasSubstr("End Convert"));
    EXPECT_THAT(r.Log, HasSubstr("Total Committed Records: "));
    std::set<int> ids;
    for (const std::string& line : BadLines(table))
      ids.insert(std::stoi(line.substr(line.find_first_of("0123456789"))));
    EXPECT_EQ(ids, badIds) << "the bad-record file must hold the refused rows and no other";
    EXPECT_EQ(BadLines(table).size(), badIds.size());
    CommittedReport c = CommittedIn(r.Log, table);
    EXPECT_GE(c.Rows, 0) << "the log does not say how many rows of " << table << " were committed:\n" << r.Log;
    return c;
  }

  // Rows in the target: the committed ones, each once, the first ones of the
  // source but the `refused` ones (rows are written and committed in order).
  static void ExpectCommittedRows(const CommittedReport& c, long long count, long long distinct, long long maxId,
                                  long long refused = 0) {
    EXPECT_GE(count, c.Rows);
    EXPECT_LE(count, c.Rows + c.InDoubt) << "rows reported as not committed are in the target";
    EXPECT_EQ(distinct, count) << "duplicated rows";
    EXPECT_EQ(maxId, count + refused) << "rows before the last committed one are missing";
  }
};

// ---- servers stopped hard and connections cut

TEST_F(Faults, TargetServerStoppedHardMidRun) {
  test::PrivatePgServer server;
  if (std::string why = server.Start(); !why.empty()) {
    if (test::PgRequired()) FAIL() << "cannot start a PostgreSQL server: " << why;
    GTEST_SKIP() << "cannot start a PostgreSQL server: " << why;
  }
  const PgParams& pg = server.Params();
  const std::string src = Dir.File("src.sqlite");
  test::MakeSqliteSource(src, {{"FIRST", 300}, {"BIG", 300000}, {"LAST", 300}});
  test::WriteFile(Dir.File("run.ula"), TableSet({"FIRST", "BIG", "LAST"}, "public", "Append") +
                                           SqliteSection("SourceDB", src) + PgSection("TargetDB", pg));
  Clock::time_point killedAt{};
  test::RunOptions o;
  o.Watch = [&](int pid) {
    WaitFor(
        [&] {
          return !Running(pid) || test::Psql(pg, "select 1 from \"BIG\" offset 999 limit 1").Output.find('1') == 0;
        },
        120);
    killedAt = Clock::now();
    server.Kill();
  };
  test::FaultRunResult r = Velmora({"session=" + Dir.File("run.ula"), "logfile=" + LogFile}, o);
  ASSERT_NE(r.Status, kExitOk) << "the run ended before the server was stopped: make BIG larger\n" << r.Log;
  EXPECT_LT(Clock::now() - killedAt, std::chrono::seconds(60)) << "the run went on long after the server was gone";
  CommittedReport c = ExpectStoppedRun(r, "BIG");
  EXPECT_THAT(r.Log, ContainsRegex("The load stopped (at source row|in source rows) "));
  EXPECT_THAT(r.Log, HasSubstr("300 records"));  // FIRST went through

  ASSERT_EQ(server.Start(), "");
  EXPECT_EQ(PgValue(pg, "select count(*) from \"FIRST\""), "300");
  std::string got = PgValue(pg,
                            "select count(*) || ' ' || count(distinct \"ID\") || ' ' || coalesce(max(\"ID\"), 0) "
                            "from \"BIG\"");
  long long count = 0, distinct = 0, maxId = 0;
  std::sscanf(got.c_str(), "%lld %lld %lld", &count, &distinct, &maxId);
  ExpectCommittedRows(c, count, distinct, maxId);
  long long total =
      std::stoll(std::regex_replace(r.Log, std::regex(R"([\s\S]*Total Committed Records: (\d+)[\s\S]*)"), "$1"));
  EXPECT_EQ(total, 300 + c.Rows);

  // Run again with Replace: an exact copy.
  test::WriteFile(Dir.File("run.ula"), TableSet({"FIRST", "BIG", "LAST"}, "public", "Replace") +
                                           SqliteSection("SourceDB", src) + PgSection("TargetDB", pg));
  fs::remove(LogFile);
  r = Velmora({"session=" + Dir.File("run.ula"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgValue(pg, "select count(*) || ' ' || count(distinct \"ID\") || ' ' || sum(\"AMOUNT\") from \"BIG\""),
            SqliteValue(src,
                        "select count(*) || ' ' || count(distinct ID) || ' ' || printf('%.2f', sum(AMOUNT)) "
                        "from BIG"));
  EXPECT_EQ(PgValue(pg, "select count(*) from \"FIRST\"") + PgValue(pg, "select count(*) from \"LAST\""), "300300");
}

TEST_F(Faults, SourceServerStoppedHardMidRun) {
  test::PrivatePgServer server;
  if (std::string why = server.Start(); !why.empty()) {
    if (test::PgRequired()) FAIL() << "cannot start a PostgreSQL server: " << why;
    GTEST_SKIP() << "cannot start a PostgreSQL server: " << why;
  }
  const PgParams& pg = server.Params();
  for (const auto& [table, rows] : {std::pair<std::string, int>{"FIRST", 300}, {"BIG", 600000}}) {
    ASSERT_EQ(test::Psql(pg, "create table \"" + table +
                                 "\" (\"ID\" bigint primary key, \"NAME\" varchar(40), \"AMOUNT\" numeric(12,2));"
                                 " insert into \"" +
                                 table + "\" select i, 'name ' || i, i * 1.25 from generate_series(1, " +
                                 std::to_string(rows) + ") i")
                  .ExitStatus,
              0);
  }
  const std::string target = Dir.File("target.sqlite");
  test::WriteFile(target, "");
  std::string session =
      TableSet({"FIRST", "BIG"}, "main", "Append") + PgSection("SourceDB", pg) + SqliteSection("TargetDB", target);
  session.replace(session.find("SourceSchema=main"), 17, "SourceSchema=public");
  test::WriteFile(Dir.File("run.ula"), session);
  Clock::time_point killedAt{};
  test::RunOptions o;
  o.Watch = [&](int pid) {
    WaitFor(
        [&] {
          return !Running(pid) ||
                 RunProcess({"sqlite3", "-cmd", ".timeout 2000", target, "select 1 from BIG limit 1 offset 999"})
                         .Output.find('1') == 0;
        },
        120);
    killedAt = Clock::now();
    server.Kill();
  };
  test::FaultRunResult r = Velmora({"session=" + Dir.File("run.ula"), "logfile=" + LogFile}, o);
  ASSERT_NE(r.Status, kExitOk) << "the run ended before the server was stopped: make BIG larger\n" << r.Log;
  EXPECT_LT(Clock::now() - killedAt, std::chrono::seconds(60)) << "the run went on long after the server was gone";
  CommittedReport c = ExpectStoppedRun(r, "BIG");
  EXPECT_EQ(c.InDoubt, 0);  // a SQLite commit is not cut off by a lost source
  EXPECT_EQ(SqliteValue(target, "select count(*) from FIRST"), "300");
  EXPECT_EQ(SqliteValue(target,
                        "select count(*) = " + std::to_string(c.Rows) + " and count(distinct ID) = count(*) from BIG"),
            "1");

  ASSERT_EQ(server.Start(), "");
  test::WriteFile(Dir.File("run.ula"), std::regex_replace(session, std::regex("LoadType=Append"), "LoadType=Replace"));
  r = Velmora({"session=" + Dir.File("run.ula"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(SqliteValue(target,
                        "select count(*) || ' ' || count(distinct ID) || ' ' || printf('%.2f', sum(AMOUNT)) "
                        "from BIG"),
            PgValue(pg, "select count(*) || ' ' || count(distinct \"ID\") || ' ' || sum(\"AMOUNT\") from \"BIG\""));
}

// The connection to the target dropped by the network (a proxy that closes
// every socket): the same promises as a stopped server.
TEST_F(Faults, TargetConnectionCutMidRun) {
  VELMORA_REQUIRE_PG();
  PgParams direct = test::TestPg();
  const std::string schema = "faults_" + Tag;
  ASSERT_EQ(test::Psql(direct, "create schema " + schema).ExitStatus, 0);
  struct Drop {
    PgParams pg;
    std::string schema;
    ~Drop() { test::Psql(pg, "drop schema if exists " + schema + " cascade"); }
  } drop{direct, schema};
  const std::string src = Dir.File("src.sqlite");
  // Three rows the target refuses, before the cut.
  test::MakeSqliteSource(src, {{"FIRST", 300}, {"BIG", 300000}},
                         "update BIG set AMOUNT = 'oops' where ID in (10, 20, 30);");
  auto proxy = std::make_unique<test::CuttableProxy>(direct.host, std::stoi(direct.port));
  PgParams viaProxy = direct;
  viaProxy.port = std::to_string(proxy->Port());
  test::WriteFile(Dir.File("run.ula"), TableSet({"FIRST", "BIG"}, schema, "Append") + SqliteSection("SourceDB", src) +
                                           PgSection("TargetDB", viaProxy));
  Clock::time_point cutAt{};
  test::RunOptions o;
  o.Watch = [&](int pid) {
    WaitFor(
        [&] {
          return !Running(pid) ||
                 test::Psql(direct, "select 1 from " + schema + ".\"BIG\" offset 999 limit 1").Output.find('1') == 0;
        },
        120);
    cutAt = Clock::now();
    proxy->Cut();
  };
  test::FaultRunResult r = Velmora({"session=" + Dir.File("run.ula"), "logfile=" + LogFile}, o);
  ASSERT_NE(r.Status, kExitOk) << "the run ended before the connection was cut: make BIG larger\n" << r.Log;
  EXPECT_LT(Clock::now() - cutAt, std::chrono::seconds(60)) << "the run went on long after the connection was cut";
  CommittedReport c = ExpectStoppedRun(r, "BIG", {10, 20, 30});
  // The server rolls back what the cut connection had not committed.
  ASSERT_TRUE(WaitFor(
      [&] {
        return PgValue(direct, "select count(*) from pg_stat_activity where query ilike '%" + schema +
                                   "%' and pid <> pg_backend_pid()") == "0";
      },
      30));
  std::string got = PgValue(direct,
                            "select count(*) || ' ' || count(distinct \"ID\") || ' ' || coalesce(max(\"ID\"), 0) "
                            "from " +
                                schema + ".\"BIG\"");
  long long count = 0, distinct = 0, maxId = 0;
  std::sscanf(got.c_str(), "%lld %lld %lld", &count, &distinct, &maxId);
  ExpectCommittedRows(c, count, distinct, maxId, 3);

  proxy.reset();
  test::WriteFile(Dir.File("run.ula"), TableSet({"FIRST", "BIG"}, schema, "Replace") + SqliteSection("SourceDB", src) +
                                           PgSection("TargetDB", direct));
  r = Velmora({"session=" + Dir.File("run.ula"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitRowsRejected) << r.Err << r.Log;
  EXPECT_EQ(PgValue(direct, "select count(*) || ' ' || count(distinct \"ID\") from " + schema + ".\"BIG\""),
            "299997 299997");
  EXPECT_EQ(BadLines("BIG").size(), 3u);
}

// The source server vanishes without a word (a firewall drops the connection:
// no reset, no close) while the run waits for its answer: TCP keepalives end
// the wait with an error naming the table, instead of leaving the run waiting
// for ever. Through the COPY read, and through the driver's cursor where a
// role allowed one connection leaves the COPY read none of its own. The
// program run has keepalive times of seconds (the defaults give up after
// about two minutes).
TEST_F(Faults, SourceThatFallsSilentEndsTheRunInsteadOfHangingIt) {
  VELMORA_REQUIRE_PG();
  const PgParams direct = test::TestPg();
  const std::string target = Dir.File("target.sqlite");
  test::MakeSqliteSource(target, {}, "create table T (ID integer, NAME varchar(40));");
  // The query waits 30 s for the server when it is read for the copy (a
  // cursor of the program's own or a COPY), not when the session's load
  // samples it through the driver; the
  // words are put together so that the query's own text does not hold them.
  const std::string schema = "silent_" + Tag;
  // Connection limits do not hold for superusers: a role of its own.
  const std::string oneConnection = "silent_one_" + std::to_string(::getpid());
  struct Drop {
    PgParams pg;
    std::string schema, role;
    ~Drop() {
      test::Psql(pg, "drop schema if exists " + schema + " cascade");
      test::Psql(pg, "select pg_terminate_backend(pid) from pg_stat_activity where usename = '" + role + "'");
      test::Psql(pg, "drop role if exists " + role);
    }
  } drop{direct, schema, oneConnection};
  ASSERT_EQ(PgValue(direct, "create role " + oneConnection + " login password 'one' connection limit 1"), "");
  for (const bool copyRead : {false, true}) {
    SCOPED_TRACE(copyRead ? "COPY read" : "read through the driver");
    test::DroppableLink link(direct.host, std::stoi(direct.port));
    if (!link.Error().empty()) GTEST_SKIP() << link.Error();
    PgParams viaLink = direct;
    viaLink.host = link.Address();
    viaLink.port = std::to_string(link.Port());
    if (!copyRead) viaLink.user = oneConnection, viaLink.password = "one";
    const std::string marker = schema + (copyRead ? "_copy" : "_driver");
    test::WriteFile(Dir.File("run.ula"),
                    "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
                    "Sql=select 1 as \"ID\", '" +
                        marker +
                        "' as \"NAME\" from pg_sleep(case when current_query() ~* ('velmora_re' || 'ad|to std' || 'out') "
                        "then 30 else 0 end)\n"
                        "DestSchema=main\nDestTable=T\nLoadType=0\n" +
                        PgSection("SourceDB", viaLink) + SqliteSection("TargetDB", target));
    Clock::time_point droppedAt{};
    bool killed = false;
    test::RunOptions o;
    o.Exe = VELMORA_SHORT_KEEPALIVE_EXE;
    o.Watch = [&](int pid) {
      const std::string waiting =
          "select count(*) from pg_stat_activity where wait_event = 'PgSleep' and (query like '%" + marker +
          "%' or query like '%velmora_read%')";
      WaitFor([&] { return !Running(pid) || PgValue(direct, waiting) != "0"; }, 60);
      // The server's acknowledgement of the query may lag its start (delayed
      // ACK): the run is to wait for an answer, not to resend its question
      // (data in flight is given up by the system's retransmission limit).
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      droppedAt = Clock::now();
      link.Drop();
      // A run that waits on regardless is ended here, so that the test fails
      // instead of hanging.
      if (!WaitFor([&] { return !Running(pid); }, 45)) {
        killed = true;
        ::kill(pid, SIGKILL);
      }
    };
    fs::remove(LogFile);
    fs::remove(target);
    test::MakeSqliteSource(target, {}, "create table T (ID integer, NAME varchar(40));");
    test::FaultRunResult r = Velmora({"session=" + Dir.File("run.ula"), "logfile=" + LogFile}, o);
    const auto waited = Clock::now() - droppedAt;
    test::Psql(direct, "select pg_terminate_backend(pid) from pg_stat_activity where query like '%" + marker +
                           "%' and pid <> pg_backend_pid()");
    ASSERT_FALSE(killed) << "the run still waited 45 s after the server fell silent\n" << r.Log;
    EXPECT_GT(link.Connections(), 0);
    EXPECT_EQ(r.Status, kExitFailed) << r.Err << r.Log;
    EXPECT_LT(waited, std::chrono::seconds(20)) << "the run waited long after the server fell silent";
    // The item is named where the run's end is reported; the log says why,
    // in the words of whichever of the run's connections noticed first.
    EXPECT_THAT(r.Err, HasSubstr("failed or partly converted: Data")) << r.Log;
    EXPECT_THAT(r.Log, ContainsRegex("timed out|connection lost"));
    EXPECT_EQ(SqliteValue(target, "select count(*) from T"), "0");
  }
}

// ---- a full disk: every file the run writes stops growing at a limit

TEST_F(Faults, FullDiskForTheLogTheBadRecordFileAndTheSqlFile) {
  VELMORA_REQUIRE_PG();
  PgParams pg = test::TestPg();
  const std::string schema = "faults_" + Tag;
  struct Drop {
    PgParams pg;
    std::string schema;
    ~Drop() { test::Psql(pg, "drop schema if exists " + schema + " cascade"); }
  } drop{pg, schema};
  // 1000 rows each; every even one has an amount that is no number, and in
  // L a long name.
  const std::string src = Dir.File("src.sqlite");
  test::MakeSqliteSource(src, {{"T", 1000}, {"WIDE", 20000}},
                         "update T set AMOUNT = 'bad' where ID % 2 = 0;"
                         "create table L (ID integer primary key, NAME varchar(2000), AMOUNT decimal(12,2));"
                         "insert into L select ID, case when ID % 2 = 0 then printf('%.*c', 1000, 'x') else NAME end,"
                         " AMOUNT from T;");
  const std::string target = Dir.File("target.sqlite");
  test::MakeSqliteSource(target, {},
                         "create table WIDE (ID integer primary key, NAME varchar(40), AMOUNT decimal(12,2));");
  const std::string toPg =
      TableSet({"T"}, schema, "Append", 0) + SqliteSection("SourceDB", src) + PgSection("TargetDB", pg);
  const std::string longToPg =
      TableSet({"L"}, schema, "Append", 0) + SqliteSection("SourceDB", src) + PgSection("TargetDB", pg);
  const std::string toSqlFile =
      "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
      "SourceSchema=main\nSourceTable=WIDE\nDestSchema=main\nDestTable=WIDE\nLoadType=0\n"
      "SaveToSqlFile=" +
      Dir.File("out.sql") + "\n" + SqliteSection("SourceDB", src) + SqliteSection("TargetDB", target);
  struct Case {
    const char* name;
    std::string session;
    bool withLog;
    long long limit;
    int status;
    std::string stderrText;
    std::string logText;
    std::string file;  // the file that hit the limit: it stays, at most the limit long
  } cases[] = {
      // 500 rejected rows fill the log past the limit; the bad-record file (500 short lines) fits.
      {"log", toPg, true, 32 * 1024, kExitRowsRejected, "cannot write log file", "", LogFile},
      // Without a log, the 500 long rejected rows fill the bad-record file.
      {"bad-record file", longToPg, false, 64 * 1024, kExitFailed,
       "rejected rows could not be kept in the bad-record file", "", BadFile("L")},
      {"SQL file", toSqlFile, true, 64 * 1024, kExitFailed, "the run failed",
       "Cannot write to \"" + Dir.File("out.sql") + "\": File too large", Dir.File("out.sql")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Psql(pg, "drop schema if exists " + schema + " cascade; create schema " + schema);
    fs::remove_all(Home + "/Documents");
    fs::remove(LogFile);
    test::WriteFile(Dir.File("run.ula"), c.session);
    std::vector<std::string> args = {"session=" + Dir.File("run.ula")};
    if (c.withLog) args.push_back("logfile=" + LogFile);
    test::RunOptions o;
    o.FileSizeLimit = c.limit;
    test::FaultRunResult r = Velmora(args, o);
    EXPECT_EQ(r.Status, c.status) << r.Err << r.Log;
    EXPECT_THAT(r.Err, HasSubstr(c.stderrText));
    if (!c.logText.empty()) {
      EXPECT_THAT(r.Log, HasSubstr(c.logText));
    }
    // A file that cannot be written is no fault of the rows.
    EXPECT_FALSE(fs::exists(BadFile("WIDE")));
    EXPECT_THAT(r.Log, Not(HasSubstr("error count")));
    ASSERT_TRUE(fs::exists(c.file));
    EXPECT_GT(fs::file_size(c.file), 0u);
    EXPECT_LE(fs::file_size(c.file), static_cast<std::uintmax_t>(c.limit));
    if (c.session != toSqlFile) {
      // Every good row committed, once.
      const char* table = c.session == toPg ? "\"T\"" : "\"L\"";
      EXPECT_EQ(PgValue(pg, "select count(*) || ' ' || count(distinct \"ID\") || ' ' || sum(\"ID\" % 2) from " +
                                schema + "." + table),
                "500 500 500");
    }
  }
  // The log case kept every rejected row.
  fs::remove_all(Home + "/Documents");
  test::Psql(pg, "drop schema if exists " + schema + " cascade; create schema " + schema);
  test::WriteFile(Dir.File("run.ula"), toPg);
  test::RunOptions o;
  o.FileSizeLimit = 32 * 1024;
  fs::remove(LogFile);
  Velmora({"session=" + Dir.File("run.ula"), "logfile=" + LogFile}, o);
  EXPECT_EQ(BadLines("T").size(), 500u);
}

// ---- many tables

// 50 tables of 20,000 rows, with a few bad rows scattered over four of them:
// every table copied, the counts exact, each bad row in its table's
// bad-record file and no other row there.
TEST_F(Faults, FiftyTablesWithScatteredBadRows) {
  VELMORA_REQUIRE_PG();
  PgParams pg = test::TestPg();
  const std::string schema = "faults_" + Tag;
  ASSERT_EQ(test::Psql(pg, "create schema " + schema).ExitStatus, 0);
  struct Drop {
    PgParams pg;
    std::string schema;
    ~Drop() { test::Psql(pg, "drop schema if exists " + schema + " cascade"); }
  } drop{pg, schema};
  std::vector<std::pair<std::string, int>> tables;
  std::vector<std::string> names;
  for (int i = 1; i <= 50; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "T%02d", i);
    tables.emplace_back(name, 20000);
    names.push_back(name);
  }
  const std::map<std::string, std::set<int>> bad = {
      {"T01", {1}}, {"T17", {9999, 10000}}, {"T33", {20000}}, {"T50", {2, 777, 15001}}};
  std::string spoil;
  for (const auto& [table, ids] : bad)
    for (int id : ids) spoil += "update " + table + " set AMOUNT = 'oops' where ID = " + std::to_string(id) + ";";
  const std::string src = Dir.File("src.sqlite");
  test::MakeSqliteSource(src, tables, spoil);
  test::WriteFile(Dir.File("run.ula"),
                  TableSet(names, schema, "Append") + SqliteSection("SourceDB", src) + PgSection("TargetDB", pg));
  test::FaultRunResult r = Velmora({"session=" + Dir.File("run.ula"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitRowsRejected) << r.Err << r.Log;
  EXPECT_THAT(r.Out, HasSubstr("999993 rows converted, 7 rejected"));
  EXPECT_THAT(r.Log, HasSubstr("Succeeded 46 tables"));

  std::string query;
  for (const std::string& t : names)
    query += (query.empty() ? "" : " union all ") + std::string("select '") + t +
             "', count(*), count(distinct \"ID\") from " + schema + ".\"" + t + "\"";
  std::string expected,
      got = PgValue(pg, "select string_agg(t || ' ' || n || ' ' || d, ',' order by t) from (" + query + ") x(t, n, d)");
  for (const std::string& t : names) {
    auto it = bad.find(t);
    int n = 20000 - (it == bad.end() ? 0 : static_cast<int>(it->second.size()));
    expected += (expected.empty() ? "" : ",") + t + " " + std::to_string(n) + " " + std::to_string(n);
  }
  EXPECT_EQ(got, expected);
  for (const std::string& t : names) {
    auto it = bad.find(t);
    if (it == bad.end()) {
      EXPECT_FALSE(fs::exists(BadFile(t))) << t;
      continue;
    }
    std::set<int> ids;
    for (const std::string& line : BadLines(t)) ids.insert(std::stoi(line.substr(line.find_first_of("0123456789"))));
    EXPECT_EQ(ids, it->second) << t;
    EXPECT_EQ(BadLines(t).size(), it->second.size()) << t;
  }
  EXPECT_FALSE(fs::exists(LogFile + ".state")) << "a completed run leaves no state to resume";
}

}  // namespace
}  // namespace velmora
