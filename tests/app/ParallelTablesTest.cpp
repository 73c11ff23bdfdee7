// Table sets copied by several processes at once (parallel=N), run through the
// real executable from SQLite files into the test PostgreSQL server: the
// same rows, bad-record files, log and status as one process gives; a
// process killed mid-run fails only its own tables and a resumed run
// finishes them; a stop reaches every process; passwords never show in the
// processes' arguments; the run's temporary folder goes away.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "FaultRunSupport.h"
#include "app/ExitStatus.h"
#include "app/ParallelTableRun.h"
#include "base/Exception.h"
#include "batch/Process.h"
#include "session/models/ItemMapOptions.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::PgParams;
using test::PgValue;
using ::testing::HasSubstr;
using ::testing::Not;

// The processes a process started, by id.
std::vector<int> ChildrenOf(int pid) {
  std::vector<int> ids;
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (int id; in >> id;) ids.push_back(id);
  return ids;
}

std::string CmdLineOf(int pid) {
  std::string s = test::ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
  std::replace(s.begin(), s.end(), '\0', ' ');
  return s;
}

// A log with its times and elapsed times blanked, so that two runs compare.
std::string Normalized(const std::string& log) {
  std::string s = std::regex_replace(log, std::regex(R"(\[\d{4}-\d\d-\d\d[^\]]*\])"), "[T]");
  return std::regex_replace(s, std::regex(R"(Elapsed: [0-9:.]+)"), "Elapsed: -");
}

std::vector<std::string> SortedLines(const std::string& path) {
  std::vector<std::string> lines = test::FileLines(path);
  std::sort(lines.begin(), lines.end());
  return lines;
}

class ParallelTables : public test::FaultFixture {
 protected:
  PgParams Pg = test::TestPg();
  std::string Schema = "par_" + Tag;
  std::string Src = Dir.File("src.sqlite");
  std::string Tmp = Dir.File("tmp");

  std::string OldTmp;

  // The run's temporary folder lands in Tmp, where the test can see it (the
  // runs inherit this process's environment).
  void SetUp() override {
    FaultFixture::SetUp();
    fs::create_directories(Tmp);
    if (const char* t = std::getenv("TMPDIR")) OldTmp = t;
    ::setenv("TMPDIR", Tmp.c_str(), 1);
  }
  void TearDown() override {
    if (OldTmp.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", OldTmp.c_str(), 1);
    if (test::PgAvailable()) test::Psql(Pg, "drop schema if exists " + Schema + " cascade");
  }
  void NewSchema() {
    test::Psql(Pg, "drop schema if exists " + Schema + " cascade");
    ASSERT_EQ(test::Psql(Pg, "create schema " + Schema).ExitStatus, 0);
  }
  // Every table's rows, counted and digested in key order ("-" for a missing table).
  std::string Contents(const std::vector<std::string>& tables) {
    std::string all;
    for (const std::string& t : tables) {
      std::string exists =
          PgValue(Pg, "select count(*) from pg_tables where schemaname = '" + Schema + "' and tablename = '" + t + "'");
      if (exists != "1") {
        all += t + " -\n";
        continue;
      }
      all += t + " " +
             PgValue(Pg,
                     "select count(*) || ' ' || count(distinct \"ID\") || ' ' || coalesce(md5(string_agg(\"ID\" || "
                     "'|' || coalesce(\"NAME\", '') || '|' || coalesce(\"AMOUNT\"::text, ''), ',' order by "
                     "\"ID\")), '') from " +
                         Schema + ".\"" + t + "\"") +
             "\n";
    }
    return all;
  }
  // The bad-record files, by name, with their contents; removed after reading.
  std::map<std::string, std::string> TakeBadFiles() {
    std::map<std::string, std::string> files;
    const std::string dir = Home + "/Documents/Velmora";
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) {
      files[e.path().filename().string()] = test::ReadFile(e.path().string());
      fs::remove(e.path());
    }
    return files;
  }
  std::string Session(const std::vector<std::string>& tables, const std::string& load, int errorsToAllow = 50,
                      const std::string& extraMaps = "") {
    std::string s = TableSet(tables, Schema, load, errorsToAllow);
    if (!extraMaps.empty()) s = std::regex_replace(s, std::regex("TableMaps=([^\n]*)"), "TableMaps=$1|" + extraMaps);
    return s + SqliteSection("SourceDB", Src) + PgSection("TargetDB", Pg);
  }
  test::FaultRunResult Run(std::vector<std::string> args, const test::RunOptions& o = {}) {
    args.insert(args.begin(), {"session=" + Dir.File("run.ula"), "logfile=" + LogFile});
    return Velmora(args, o);
  }
  static std::vector<std::string> Names(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "T%02d", i);
      names.push_back(name);
    }
    return names;
  }
};

// 20 tables of different sizes; bad rows in some, one table stopped by the
// error limit and one that cannot be prepared: parallel=4 leaves the same
// rows, bad-record files, run state, status, output and log as one process.
TEST_F(ParallelTables, FourProcessesGiveExactlyWhatOneProcessGives) {
  VELMORA_REQUIRE_PG();
  const std::vector<std::string> names = Names(20);
  std::vector<std::pair<std::string, int>> tables;
  for (int i = 0; i < 20; ++i) tables.emplace_back(names[i], 300 + 170 * ((i * 7) % 20));
  std::string spoil;
  const std::map<std::string, std::vector<int>> bad = {
      {"T03", {5}}, {"T08", {1, 2, 3, 4, 5, 6, 7}}, {"T12", {100, 200}}, {"T20", {300}}};
  for (const auto& [t, ids] : bad)
    for (int id : ids) spoil += "update " + t + " set AMOUNT = 'oops' where ID = " + std::to_string(id) + ";";
  test::MakeSqliteSource(Src, tables, spoil);
  // GHOST is mapped but not among the chosen tables: it fails before its rows.
  test::WriteFile(Dir.File("run.ula"), Session(names, "Append", 5, "-1;GHOST;To Be Created"));
  std::vector<std::string> all = names;
  all.push_back("GHOST");

  struct Outcome {
    test::FaultRunResult run;
    std::string contents;
    std::map<std::string, std::string> badFiles;
    std::vector<std::string> state;
  };
  auto runWith = [&](std::vector<std::string> args) {
    NewSchema();
    fs::remove(LogFile);
    fs::remove(LogFile + ".state");
    Outcome o;
    o.run = Run(args);
    o.contents = Contents(all);
    o.badFiles = TakeBadFiles();
    o.state = SortedLines(LogFile + ".state");
    return o;
  };
  Outcome serial = runWith({});
  Outcome parallel = runWith({"parallel=4"});

  ASSERT_EQ(serial.run.Status, kExitFailed) << serial.run.Err << serial.run.Log;
  EXPECT_THAT(serial.run.Log, HasSubstr("Total Committed Records:"));
  EXPECT_EQ(parallel.run.Status, serial.run.Status) << parallel.run.Err << parallel.run.Log;
  EXPECT_EQ(parallel.run.Out, serial.run.Out);
  EXPECT_EQ(parallel.run.Err, serial.run.Err);
  EXPECT_EQ(parallel.contents, serial.contents);
  EXPECT_EQ(parallel.badFiles, serial.badFiles);
  for (const auto& [t, ids] : bad) EXPECT_EQ(parallel.badFiles.count(LowerCase(t) + "_bad.csv"), 1u) << t;
  EXPECT_EQ(parallel.state, serial.state);
  EXPECT_EQ(Normalized(parallel.run.Log), Normalized(serial.run.Log));
  EXPECT_TRUE(fs::is_empty(Tmp)) << "the run's temporary folder is left behind";
}

// One of three processes killed mid-run: the others finish their tables,
// the killed one's tables are named as failed, the status is 1; a resumed
// parallel run then finishes them without copying a row twice.
TEST_F(ParallelTables, KilledProcessFailsOnlyItsTablesAndResumeFinishesThem) {
  VELMORA_REQUIRE_PG();
  const std::vector<std::string> names = Names(6);
  std::vector<std::pair<std::string, int>> tables;
  for (const auto& n : names) tables.emplace_back(n, 60000);
  // T01 large enough that the kill below lands in it however fast the copy.
  tables[0].second = 400000;
  test::MakeSqliteSource(Src, tables);
  test::WriteFile(Dir.File("run.ula"), Session(names, "Append"));
  NewSchema();

  // Tables are dealt round-robin: the first process copies T01 and T04.
  std::atomic<bool> killed{false};
  test::RunOptions o;
  o.Watch = [&](int pid) {
    WaitFor(
        [&] {
          for (int child : ChildrenOf(pid)) {
            if (CmdLineOf(child).find("parallel_part=0") == std::string::npos) continue;
            // Once it is copying rows.
            if (PgValue(Pg, "select count(*) from pg_tables where schemaname = '" + Schema +
                                "' and tablename = 'T01'") != "1")
              return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            killed = ::kill(child, SIGKILL) == 0;
            return true;
          }
          return false;
        },
        60);
  };
  test::FaultRunResult r = Run({"parallel=3"}, o);
  ASSERT_TRUE(killed) << r.Log;
  EXPECT_EQ(r.Status, kExitFailed) << r.Err << r.Log;
  EXPECT_THAT(r.Err, HasSubstr("The process copying T01, T04 was ended by signal 9"));
  EXPECT_THAT(r.Log, HasSubstr("T01: failed: the process was ended by signal 9 before the table was finished"));
  EXPECT_THAT(r.Log, HasSubstr("T04: not copied: the process was ended by signal 9 before it began"));
  EXPECT_THAT(r.Log, HasSubstr("Failed (partly) tables:\r\n"));
  for (const std::string t : {"T02", "T03", "T05", "T06"})
    EXPECT_EQ(PgValue(Pg, "select count(*) from " + Schema + ".\"" + t + "\""), "60000") << t;
  EXPECT_TRUE(fs::is_empty(Tmp)) << "the run's temporary folder is left behind";

  r = Run({"parallel=3", "resume=1"});
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_THAT(r.Log, HasSubstr("Skipped T02: copied completely by the stopped run (60000 rows, 0 rejected)"));
  EXPECT_THAT(r.Log, HasSubstr("Skipped 4 tables (done by the stopped run)"));
  for (const std::string& t : names)
    EXPECT_EQ(PgValue(Pg, "select count(*) || ' ' || count(distinct \"ID\") from " + Schema + ".\"" + t + "\""),
              t == "T01" ? "400000 400000" : "60000 60000")
        << t;
  EXPECT_FALSE(fs::exists(LogFile + ".state")) << "a completed run leaves no state";
}

// SIGTERM to the run stops every process after its current row: status 1,
// what was written is committed and recorded, no process is left, and a
// resumed run completes the set exactly.
TEST_F(ParallelTables, StopReachesEveryProcessAndResumeCompletes) {
  VELMORA_REQUIRE_PG();
  const std::vector<std::string> names = Names(4);
  std::vector<std::pair<std::string, int>> tables;
  for (const auto& n : names) tables.emplace_back(n, 80000);
  test::MakeSqliteSource(Src, tables);
  test::WriteFile(Dir.File("run.ula"), Session(names, "Append"));
  NewSchema();

  std::vector<int> children;
  test::RunOptions o;
  o.Watch = [&](int pid) {
    WaitFor(
        [&] {
          children = ChildrenOf(pid);
          return children.size() == 2 &&
                 PgValue(Pg, "select count(*) from pg_tables where schemaname = '" + Schema + "'") == "2";
        },
        60);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(pid, SIGTERM);
  };
  test::FaultRunResult r = Run({"parallel=2"}, o);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(r.Status, kExitFailed) << r.Err << r.Log;
  EXPECT_THAT(r.Err, HasSubstr("(stopped)"));
  EXPECT_THAT(r.Log, HasSubstr("Stopped"));
  for (int child : children) EXPECT_FALSE(fs::exists("/proc/" + std::to_string(child))) << "a process still runs";
  ASSERT_TRUE(fs::exists(LogFile + ".state"));

  r = Run({"parallel=2", "resume=1"});
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  for (const std::string& t : names)
    EXPECT_EQ(PgValue(Pg, "select count(*) || ' ' || count(distinct \"ID\") from " + Schema + ".\"" + t + "\""),
              "80000 80000")
        << t;
}

// The run killed outright (SIGKILL, no chance to pass a stop on): its
// processes are stopped as by SIGTERM, leave a record that is true, and a
// resumed run completes the set exactly.
TEST_F(ParallelTables, KilledRunStopsItsProcesses) {
  VELMORA_REQUIRE_PG();
  const std::vector<std::string> names = Names(4);
  std::vector<std::pair<std::string, int>> tables;
  for (const auto& n : names) tables.emplace_back(n, 80000);
  test::MakeSqliteSource(Src, tables);
  test::WriteFile(Dir.File("run.ula"), Session(names, "Append"));
  NewSchema();

  std::vector<int> children;
  bool ended = false;
  test::RunOptions o;
  o.Watch = [&](int pid) {
    WaitFor(
        [&] {
          children = ChildrenOf(pid);
          return children.size() == 2 &&
                 PgValue(Pg, "select count(*) from pg_tables where schemaname = '" + Schema + "'") == "2";
        },
        60);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(pid, SIGKILL);
    ended = WaitFor(
        [&] {
          for (int child : children)
            if (fs::exists("/proc/" + std::to_string(child))) return false;
          return true;
        },
        30);
  };
  test::FaultRunResult r = Run({"parallel=2"}, o);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(r.Status, 128 + SIGKILL);
  EXPECT_TRUE(ended) << "the processes of a killed run go on copying";
  ASSERT_TRUE(fs::exists(LogFile + ".state"));

  r = Run({"parallel=2", "resume=1"});
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  for (const std::string& t : names)
    EXPECT_EQ(PgValue(Pg, "select count(*) || ' ' || count(distinct \"ID\") from " + Schema + ".\"" + t + "\""),
              "80000 80000")
        << t;
}

// In a workspace each table set is split in turn; the processes log on as
// the run does, from the session= file's sections, whichever session they copy.
TEST_F(ParallelTables, WorkspaceSplitsEachTableSet) {
  VELMORA_REQUIRE_PG();
  const std::vector<std::string> names = Names(6);
  std::vector<std::pair<std::string, int>> tables;
  for (const auto& n : names) tables.emplace_back(n, 5000 + 1000 * static_cast<int>(tables.size()));
  test::MakeSqliteSource(Src, tables);
  NewSchema();
  test::WriteFile(Dir.File("run.ula"), Session({"T01", "T02", "T03"}, "Append"));
  // The second session has no logon sections of its own.
  test::WriteFile(Dir.File("second.ula"), TableSet({"T04", "T05", "T06"}, Schema, "Append"));
  test::WriteFile(Dir.File("ws.txt"), Dir.File("run.ula") + "\n" + Dir.File("second.ula") + "\n");
  test::FaultRunResult r = Velmora(
      {"workspace=" + Dir.File("ws.txt"), "session=" + Dir.File("run.ula"), "logfile=" + LogFile, "parallel=2"});
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_THAT(r.Out, HasSubstr(Dir.File("run.ula") + ": 18000 rows converted"));
  EXPECT_THAT(r.Out, HasSubstr(Dir.File("second.ula") + ": 27000 rows converted"));
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(PgValue(Pg, "select count(*) from " + Schema + ".\"" + names[i] + "\""), std::to_string(5000 + 1000 * i));
  EXPECT_FALSE(fs::exists(LogFile + ".state"));
}

// A password given as an argument reaches the processes through their
// environment: their arguments name no password, and the role's password is
// really checked by the server.
TEST_F(ParallelTables, PasswordsNeverInTheProcessesArguments) {
  VELMORA_REQUIRE_PG();
  const std::string role = "velmora_par_" + std::to_string(::getpid());
  const std::string secret = "Pq9-Par4llel-s3cret";
  ASSERT_EQ(test::Psql(Pg, "create role " + role + " login password '" + secret + "'").ExitStatus, 0);
  struct DropRole {
    PgParams pg;
    std::string role, schema;
    ~DropRole() {
      test::Psql(pg, "drop schema if exists " + schema + " cascade");
      test::Psql(pg, "drop role if exists " + role);
    }
  } dropRole{Pg, role, Schema};
  ASSERT_EQ(test::Psql(Pg, "create schema " + Schema + " authorization " + role).ExitStatus, 0);
  const std::vector<std::string> names = Names(4);
  std::vector<std::pair<std::string, int>> tables;
  for (const auto& n : names) tables.emplace_back(n, 40000);
  test::MakeSqliteSource(Src, tables);
  test::WriteFile(Dir.File("run.ula"), TableSet(names, Schema, "Append"));

  std::string seen;
  test::RunOptions o;
  o.Watch = [&](int pid) {
    WaitFor(
        [&] {
          for (int child : ChildrenOf(pid)) seen += CmdLineOf(child) + "\n";
          return ChildrenOf(pid).size() == 2;
        },
        60);
    for (int child : ChildrenOf(pid)) seen += CmdLineOf(child) + "\n";
  };
  const std::vector<std::string> logon = {
      "source_kind=Sqlite",   "source_database=" + Src,       "dest_kind=Postgres",    "dest_server=" + Pg.host,
      "dest_port=" + Pg.port, "dest_database=" + Pg.database, "dest_username=" + role, "parallel=2"};
  std::vector<std::string> args = logon;
  args.push_back("dest_password=" + secret);
  test::FaultRunResult r = Run(args, o);
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  ASSERT_THAT(seen, HasSubstr("parallel_items=")) << "the processes were not seen running";
  EXPECT_THAT(seen, Not(HasSubstr(secret)));
  // Between fork and exec a process still shows the parent's arguments,
  // whose password was wiped but whose key remains: only the processes'
  // own arguments must not even name a password.
  std::string own;
  std::istringstream lines(seen);
  for (std::string line; std::getline(lines, line);)
    if (line.find("parallel_part=") != std::string::npos) own += line + "\n";
  EXPECT_THAT(LowerCase(own), Not(HasSubstr("password")));
  EXPECT_THAT(r.Log + r.Out + r.Err, Not(HasSubstr(secret)));
  for (const std::string& t : names)
    EXPECT_EQ(PgValue(Pg, "select count(*) from " + Schema + ".\"" + t + "\""), "40000");

  // A wrong password fails in every process, and the run says so.
  NewSchema();
  args = logon;
  args.push_back("dest_password=" + secret + "x");
  r = Run(args);
  EXPECT_EQ(r.Status, kExitFailed) << r.Log;
}

// How a set is split: round-robin over the selected tables; tables that load
// one target or share a bad-record file (names equal but for case) together.
TEST(ParallelTableSplit, Cases) {
  struct Case {
    const char* what;
    std::vector<TItemMapItem> items;
    int processes;
    std::vector<std::vector<int>> groups;
  } cases[] = {
      {"round-robin",
       {{true, "A", ""}, {true, "B", ""}, {true, "C", ""}, {true, "D", ""}, {true, "E", ""}},
       2,
       {{0, 2, 4}, {1, 3}}},
      {"more processes than tables", {{true, "A", ""}, {true, "B", ""}}, 4, {{0}, {1}}},
      {"one process", {{true, "A", ""}, {true, "B", ""}, {true, "C", ""}}, 1, {{0, 1, 2}}},
      {"unselected tables are not counted",
       {{false, "X", ""}, {true, "A", ""}, {false, "Y", ""}, {true, "B", ""}},
       2,
       {{0}, {1}}},
      {"one bad-record file", {{true, "Sales", ""}, {true, "B", ""}, {true, "SALES", ""}}, 2, {{0, 2}, {1}}},
      {"one target",
       {{true, "A", "ALL"}, {true, "B", kToBeCreated}, {true, "C", "all"}, {true, "D", ""}},
       2,
       {{0, 2}, {1, 3}}},
      {"a target named like another source", {{true, "A", "B"}, {true, "B", ""}, {true, "C", ""}}, 3, {{0, 1}, {2}}},
  };
  for (const Case& c : cases) {
    TNToNItemMapOptions map(std::make_unique<TTableItemMapSourceColumnOptions>(),
                            std::make_unique<TTableItemMapDestColumnOptions>());
    map.Items = c.items;
    EXPECT_EQ(SplitTableSet(map, c.processes), c.groups) << c.what;
  }
}

// The processes of a parallel run: exit statuses, signals, environment and
// output files, a program that cannot start.
TEST(ParallelChildProcess, StartWaitSignalAndFailures) {
  test::ScopedTempDir dir;
  const std::string out = dir.File("out"), err = dir.File("err");
  {
    TChildProcess p;
    p.Start("/bin/sh", {"sh", "-c", "echo \"$VELMORA_T1 $HOME\"; echo oops >&2; exit 3"},
            {"VELMORA_T1=first", "VELMORA_T1=given", "HOME=/nowhere"}, out, err);
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(p.Wait(), 3);
    EXPECT_FALSE(p.Killed());
    EXPECT_TRUE(p.Poll());
    EXPECT_EQ(test::ReadFile(out), "given /nowhere\n");
    EXPECT_EQ(test::ReadFile(err), "oops\n");
  }
  {
    TChildProcess p;
    p.Start("/bin/sleep", {"sleep", "30"}, {}, out, err);
    EXPECT_FALSE(p.Poll());
    EXPECT_TRUE(p.Signal(SIGTERM));
    EXPECT_EQ(p.Wait(), 128 + SIGTERM);
    EXPECT_TRUE(p.Killed());
    EXPECT_FALSE(p.Signal(SIGTERM)) << "a signal for a process that has ended";
  }
  int pid = -1;
  {
    TChildProcess p;
    p.Start("/bin/sleep", {"sleep", "30"}, {}, out, err);
    pid = p.Pid();
  }  // ended and reaped when it goes
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
  TChildProcess missing;
  try {
    missing.Start(dir.File("no-such-program"), {"x"}, {}, out, err);
    ADD_FAILURE() << "a missing program started";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("Cannot start \"" + dir.File("no-such-program") + "\": No such file"));
  }
  EXPECT_FALSE(missing.Running());
  EXPECT_TRUE(missing.Poll()) << "a run waiting for it would wait for ever";
  EXPECT_THROW(missing.Start("/bin/true", {"true"}, {}, dir.File("no/such/dir/out"), err), Exception);
}

// A table's result line carries any name back whole; a line cut short is not taken.
TEST(ParallelTableSplit, ResultLinesRoundTrip) {
  TPartItemResult r;
  r.Index = 17;
  r.Records = 123456789012;
  r.Errors = 3;
  r.FailedOutright = true;
  r.Committed = -1;
  r.BadFileFailures = 1;
  r.ErrorLimitReached = true;
  r.Listed = true;
  r.ListedName = "we\tird\\ \"na\r\nme\\";
  r.IndexesFailed = true;
  TPartItemResult back;
  ASSERT_TRUE(TPartItemResult::Parse(r.Format(), back));
  EXPECT_EQ(back.Format(), r.Format());
  EXPECT_TRUE(back.IndexesFailed);
  EXPECT_EQ(back.ListedName, r.ListedName);
  EXPECT_EQ(back.Committed, -1);
  const std::string line = r.Format();
  EXPECT_FALSE(TPartItemResult::Parse(line.substr(0, line.find("\t1\t1\t")), back));
  EXPECT_FALSE(TPartItemResult::Parse("begin\t3", back));
}

// Arguments: parallel= must be a number of processes; a session that is not
// a table set runs in one process and says so.
TEST_F(ParallelTables, ArgumentCases) {
  test::MakeSqliteSource(Src, {{"A", 10}, {"B", 10}});
  test::WriteFile(Dir.File("run.ula"), TableSet({"A", "B"}, "main", "Append") + SqliteSection("SourceDB", Src) +
                                           SqliteSection("TargetDB", Dir.File("dst.sqlite")));
  struct Case {
    std::string value;
    int status;
    std::string says;
  } cases[] = {
      {"0", kExitUsage, "Invalid value \"0\" of parallel=: a number of processes from 1 to 64 expected."},
      {"65", kExitUsage, "of parallel=: a number of processes"},
      {"two", kExitUsage, "Invalid value \"two\" of parallel="},
      {"-1", kExitUsage, "of parallel=: a number of processes"},
      {"1", kExitOk, ""},
  };
  for (const Case& c : cases) {
    test::FaultRunResult r = Run({"parallel=" + c.value});
    EXPECT_EQ(r.Status, c.status) << c.value << r.Err;
    EXPECT_THAT(r.Err, HasSubstr(c.says)) << c.value;
  }

  // A SQLite target takes one writer at a time: the set is copied in one process.
  fs::remove(Dir.File("dst.sqlite"));
  test::FaultRunResult r = Run({"parallel=2"});
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_THAT(r.Log, HasSubstr("parallel=2: the target of " + Dir.File("run.ula") +
                               " is a SQLite file, which takes one writer at a time; it runs in this process."));
  EXPECT_EQ(test::SqliteValue(Dir.File("dst.sqlite"), "select count(*) from A") + " " +
                test::SqliteValue(Dir.File("dst.sqlite"), "select count(*) from B"),
            "10 10");

  // One table into one table: no set to split.
  test::WriteFile(Dir.File("one.sql"),
                  "create table C (ID integer primary key, NAME varchar(40), AMOUNT decimal(12,2));");
  r = Velmora({"source_kind=Sqlite", "source_database=" + Src, "dest_kind=Sqlite",
               "dest_database=" + Dir.File("dst.sqlite"), "dest_sql=" + Dir.File("one.sql")});
  ASSERT_EQ(r.Status, kExitOk) << r.Err;
  test::WriteFile(Dir.File("one.uld"),
                  "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                  "SourceSchema=main\nSourceTable=A\nDestSchema=main\nDestTable=C\n"
                  "LoadType=Append\n" +
                      SqliteSection("SourceDB", Src) + SqliteSection("TargetDB", Dir.File("dst.sqlite")));
  r = Velmora({"session=" + Dir.File("one.uld"), "logfile=" + LogFile, "parallel=3"});
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_THAT(r.Log, HasSubstr("parallel=3: " + Dir.File("one.uld") +
                               " is not a set of several tables copied table by table; it runs in this process."));
  EXPECT_EQ(test::SqliteValue(Dir.File("dst.sqlite"), "select count(*) from C"), "10");
}

}  // namespace
}  // namespace velmora
