// resume=1: a run that stopped (killed, the error limit, a failed session of
// a workspace) runs again from the state file beside its log; what was copied
// completely is skipped, the rest starts fresh, and no row is lost or copied
// twice.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>

#include "FaultRunSupport.h"
#include "app/ExitStatus.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::SqliteValue;
using ::testing::HasSubstr;
using ::testing::Not;

class Resume : public test::FaultFixture {
 protected:
  std::string Source = Dir.File("src.sqlite");
  std::string Target = Dir.File("target.sqlite");
  std::string StateFile = LogFile + ".state";

  std::string Sections() const { return SqliteSection("SourceDB", Source) + SqliteSection("TargetDB", Target); }

  std::vector<std::string> Args(const std::string& session, bool resume) const {
    std::vector<std::string> a = {"session=" + Dir.File(session), "logfile=" + LogFile};
    if (resume) a.push_back("resume=1");
    return a;
  }
  // "count distinct" of a target table.
  std::string Counts(const std::string& table) const {
    return SqliteValue(Target, "select count(*) || ' ' || count(distinct ID) from " + table);
  }
  // The log of the last run only.
  static std::string LastRun(const std::string& log, const std::string& firstLine) {
    std::size_t at = log.rfind(firstLine);
    return at == std::string::npos ? log : log.substr(at);
  }
};

// The run ended while its third table was being copied: killed outright, or
// stopped by SIGTERM (which commits what was written and says so). The
// resumed run skips the two finished tables, drops and re-creates the third
// (the run created it) and copies the rest.
TEST_F(Resume, StoppedRunSkipsFinishedTablesAndStartsTheBrokenOneAfresh) {
  test::MakeSqliteSource(Source, {{"T1", 3000}, {"T2", 3000}, {"T3", 300000}, {"T4", 3000}});
  test::WriteFile(Dir.File("set.ula"), TableSet({"T1", "T2", "T3", "T4"}, "main", "Append") + Sections());
  for (int sig : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(sig == SIGKILL ? "killed" : "stopped");
    test::WriteFile(Target, "");
    fs::remove(LogFile);
    test::RunOptions o;
    o.Watch = [&](int pid) {
      // Two tables reported done and some rows of the third committed.
      WaitFor(
          [&] {
            std::string log = test::ReadFile(LogFile);
            std::size_t done = 0;
            for (std::size_t at = log.find("records    Elapsed"); at != std::string::npos;
                 at = log.find("records    Elapsed", at + 1))
              ++done;
            return ::kill(pid, 0) != 0 || (done >= 2 && RunProcess({"sqlite3", "-cmd", ".timeout 2000", Target,
                                                                    "select 1 from T3 limit 1 offset 999"})
                                                                .Output.find('1') == 0);
          },
          120);
      ::kill(pid, sig);
    };
    test::FaultRunResult r = Velmora(Args("set.ula", false), o);
    if (sig == SIGKILL) {
      ASSERT_EQ(r.Status, 128 + SIGKILL) << "the run ended before it was killed: make T3 larger\n" << r.Log;
    } else {
      ASSERT_EQ(r.Status, kExitFailed) << r.Err << r.Log;
      EXPECT_THAT(r.Err, HasSubstr("(stopped)"));
      EXPECT_THAT(r.Log, HasSubstr("Stopped"));
      // What the stopped table reports is what it committed.
      std::smatch m;
      std::string log = r.Log;
      ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(To Table: "main"\."T3"\r\n[^\n]*\] (\d+) records)"))) << log;
      EXPECT_EQ(Counts("T3"), m[1].str() + " " + m[1].str());
      EXPECT_THAT(r.Log, Not(HasSubstr("T4")));
    }
    std::string state = test::ReadFile(StateFile);
    EXPECT_THAT(state, HasSubstr("\tT2\tT2\t3000\t0\n"));
    EXPECT_THAT(state, HasSubstr("started\t" + Dir.File("set.ula") + "\tT3\tT3\n"));
    EXPECT_THAT(state, Not(HasSubstr("\tT3\tT3\t")));

    r = Velmora(Args("set.ula", true));
    EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
    const std::string run = LastRun(r.Log, "Resuming the run recorded in " + StateFile);
    EXPECT_THAT(run, HasSubstr("Skipped T1: copied completely by the stopped run (3000 rows, 0 rejected)"));
    EXPECT_THAT(run, HasSubstr("Skipped T2"));
    EXPECT_THAT(run, HasSubstr("T3: dropped \"main\".\"T3\", which the stopped run created"));
    EXPECT_THAT(run, HasSubstr("Skipped 2 tables"));
    EXPECT_THAT(r.Out, HasSubstr("303000 rows converted"));
    for (const auto& [table, rows] : {std::pair<const char*, const char*>{"T1", "3000 3000"},
                                      {"T2", "3000 3000"},
                                      {"T3", "300000 300000"},
                                      {"T4", "3000 3000"}})
      EXPECT_EQ(Counts(table), rows) << table;
    EXPECT_FALSE(fs::exists(StateFile)) << "a run that completed leaves nothing to resume";
  }
}

// The error limit stops the middle table of three existing tables. A
// replacing load simply runs that table again; an appending load is refused
// while the table holds the stopped run's rows, and runs once it is empty.
TEST_F(Resume, ErrorLimitStoppedTableStartsFreshOrIsRefused) {
  for (const std::string load : {"Append", "Replace"}) {
    SCOPED_TRACE(load);
    fs::remove(Source);
    fs::remove(LogFile);
    fs::remove(StateFile);
    // B's rows 2001..2010 have amounts that are no numbers: more than the 5 allowed.
    test::MakeSqliteSource(Source, {{"A", 100}, {"B", 3000}, {"C", 100}},
                           "update B set AMOUNT = 'oops' where ID between 2001 and 2010;");
    fs::remove(Target);
    // The target refuses them.
    test::MakeSqliteSource(Target, {},
                           "create table A (ID integer primary key, NAME varchar(40), AMOUNT decimal(12,2));"
                           "create table C (ID integer primary key, NAME varchar(40), AMOUNT decimal(12,2));"
                           "create table B (ID integer primary key, NAME varchar(40), AMOUNT decimal(12,2) "
                           "check (AMOUNT <> 'oops'));");
    std::string session = TableSet({"A", "B", "C"}, "main", load, 5) + Sections();
    session = std::regex_replace(session, std::regex("-1;(\\w);To Be Created"), "-1;$1;$1");
    test::WriteFile(Dir.File("set.ula"), session);

    test::FaultRunResult r = Velmora(Args("set.ula", false));
    ASSERT_EQ(r.Status, kExitFailed) << r.Err << r.Log;
    EXPECT_THAT(r.Log, HasSubstr("run it again with resume=1"));
    const std::string stopped = Counts("B");
    EXPECT_EQ(stopped, "2000 2000");  // the rows before the first bad one

    if (load == "Append") {
      r = Velmora(Args("set.ula", true));
      EXPECT_EQ(r.Status, kExitFailed);
      EXPECT_THAT(r.Log, HasSubstr("\"main\".\"B\" holds 2000 rows and the stopped run did not finish loading it"));
      EXPECT_THAT(r.Err, HasSubstr("B"));
      EXPECT_EQ(Counts("B"), stopped) << "refused, and not a row written";
      EXPECT_TRUE(fs::exists(StateFile));
      SqliteValue(Target, "delete from B");
    }
    RunProcess({"sqlite3", Source, "update B set AMOUNT = ID where AMOUNT = 'oops'"});
    r = Velmora(Args("set.ula", true));
    EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
    const std::string run = LastRun(r.Log, "Resuming the run recorded in");
    EXPECT_THAT(run, HasSubstr("Skipped A"));
    EXPECT_THAT(run, HasSubstr("Skipped C"));
    EXPECT_THAT(run, HasSubstr(load == "Append" ? "\"main\".\"B\" is empty and is loaded from the first row"
                                                : "B: begun by the stopped run; the Replace load runs again"));
    EXPECT_EQ(Counts("A") + "," + Counts("B") + "," + Counts("C"), "100 100,3000 3000,100 100");
    EXPECT_FALSE(fs::exists(StateFile));
  }
}

// A workspace: a session that completed is skipped as a whole; the one that
// failed runs again.
TEST_F(Resume, WorkspaceSkipsCompletedSessions) {
  test::MakeSqliteSource(Source, {{"GOOD", 500}, {"BAD", 500}}, "update BAD set AMOUNT = 'oops' where ID > 400;");
  test::MakeSqliteSource(Target, {},
                         "create table GOOD (ID integer primary key, NAME varchar(40), AMOUNT decimal(12,2));"
                         "create table BAD (ID integer primary key, NAME varchar(40), AMOUNT decimal(12,2) "
                         "check (AMOUNT <> 'oops'));");
  auto one = [&](const std::string& table) {
    return "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=main\nSourceTable=" +
           table + "\nDestSchema=main\nDestTable=" + table + "\nLoadType=1\nErrorsToAllow=5\n" + Sections();
  };
  test::WriteFile(Dir.File("good.uld"), one("GOOD"));
  test::WriteFile(Dir.File("bad.uld"), one("BAD"));
  test::WriteFile(Dir.File("ws.txt"), Dir.File("good.uld") + "\n" + Dir.File("bad.uld") + "\n");
  // The logons come from the first session's sections.
  const std::vector<std::string> args = {"workspace=" + Dir.File("ws.txt"), "session=" + Dir.File("good.uld"),
                                         "logfile=" + LogFile};
  test::FaultRunResult r = Velmora(args);
  ASSERT_EQ(r.Status, kExitFailed) << r.Log;

  SqliteValue(Target, "insert into GOOD values (9999, 'added after the run', 1)");
  RunProcess({"sqlite3", Source, "update BAD set AMOUNT = 1 where AMOUNT = 'oops'"});
  std::vector<std::string> resume = args;
  resume.push_back("resume=1");
  r = Velmora(resume);
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_THAT(LastRun(r.Log, "Resuming"), HasSubstr("Skipped: the session was completed by the stopped run"));
  EXPECT_EQ(Counts("GOOD"), "501 501") << "the completed session ran again (its Replace dropped a row)";
  EXPECT_EQ(Counts("BAD"), "500 500");
  EXPECT_FALSE(fs::exists(StateFile));
}

// Several tables appended into one: the session resumes as a whole, and
// not while the shared table holds the stopped run's rows.
TEST_F(Resume, TablesIntoOneTableResumeAsAWhole) {
  test::MakeSqliteSource(Source, {{"Q1", 300}, {"Q2", 300}},
                         "update Q2 set ID = ID + 1000; update Q2 set AMOUNT = 'oops' where ID > 1100;");
  test::MakeSqliteSource(Target, {},
                         "create table ALLQ (ID integer primary key, NAME varchar(40), AMOUNT decimal(12,2) "
                         "check (AMOUNT <> 'oops'));");
  test::WriteFile(Dir.File("all.uls"),
                  "[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\nSourceSchema=main\n"
                  "SelectedItems=Q1,Q2\nDestSchema=main\nDestTable=ALLQ\nLoadType=0\nErrorsToAllow=5\n" +
                      Sections());
  test::FaultRunResult r = Velmora(Args("all.uls", false));
  ASSERT_EQ(r.Status, kExitFailed) << r.Log;
  EXPECT_EQ(Counts("ALLQ"), "400 400");  // Q1 and the first 100 rows of Q2

  RunProcess({"sqlite3", Source, "update Q2 set AMOUNT = 1 where AMOUNT = 'oops'"});
  r = Velmora(Args("all.uls", true));
  EXPECT_EQ(r.Status, kExitFailed);
  EXPECT_THAT(r.Log, HasSubstr("\"main\".\"ALLQ\" holds 400 rows"));
  EXPECT_EQ(Counts("ALLQ"), "400 400") << "Q2 must not be loaded alone into the refused table";

  SqliteValue(Target, "delete from ALLQ");
  r = Velmora(Args("all.uls", true));
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(Counts("ALLQ"), "600 600");
  EXPECT_FALSE(fs::exists(StateFile));
}

// The argument and the state file: wrong values, a missing log, a file that
// is not a state file, no state file, and a last line cut short by a kill.
TEST_F(Resume, ArgumentAndStateFileCases) {
  test::MakeSqliteSource(Source, {{"A", 10}, {"B", 10}});
  test::WriteFile(Target, "");
  test::WriteFile(Dir.File("set.ula"), TableSet({"A", "B"}, "main", "Replace") + Sections());
  const std::string key = Dir.File("set.ula");
  const std::string header = "velmora run state 1\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string stateFile;  // written first ("-" for none)
    int status;
    std::string message;  // on standard error or in the log
    std::string rows;     // rows converted, on standard output ("" when the run does not start)
  } cases[] = {
      {"bad value",
       {"session=" + key, "logfile=" + LogFile, "resume=2"},
       "-",
       kExitUsage,
       "Invalid value \"2\" of resume=: 1 or 0 expected.",
       ""},
      {"no log", {"session=" + key, "resume=1"}, "-", kExitUsage, "resume=1 needs logfile=", ""},
      {"not a state file",
       {"session=" + key, "logfile=" + LogFile, "resume=1"},
       "hello\n",
       kExitFailed,
       "is not a run state file of this program",
       ""},
      {"no state file",
       {"session=" + key, "logfile=" + LogFile, "resume=1"},
       "-",
       kExitOk,
       "No run state file " + LogFile + ".state: every item runs.",
       "20 rows converted"},
      // A is done; the record of B was cut short by a kill: B runs again.
      {"cut last line",
       {"session=" + key, "logfile=" + LogFile, "resume=yes"},
       header + "done\t" + key + "\tA\tA\t10\t0\ndone\t" + key + "\tB\tB\t1",
       kExitOk,
       "Skipped A: copied completely by the stopped run (10 rows, 0 rejected)",
       "10 rows converted"},
      {"resume=0 starts afresh",
       {"session=" + key, "logfile=" + LogFile, "resume=0"},
       header + "done\t" + key + "\tA\tA\t10\t0\n",
       kExitOk,
       "",
       "20 rows converted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(LogFile);
    fs::remove(StateFile);
    if (c.stateFile != "-") test::WriteFile(StateFile, c.stateFile);
    test::FaultRunResult r = Velmora(c.args);
    EXPECT_EQ(r.Status, c.status) << r.Err << r.Log;
    if (!c.message.empty()) {
      EXPECT_THAT(r.Err + r.Log, HasSubstr(c.message));
    }
    if (c.rows.empty()) {
      EXPECT_THAT(r.Out, Not(HasSubstr("rows converted")));
    } else {
      EXPECT_THAT(r.Out, HasSubstr(c.rows));
    }
  }
}

}  // namespace
}  // namespace velmora
