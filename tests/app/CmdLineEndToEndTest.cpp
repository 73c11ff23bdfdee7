// The command-line run driven through the real executable: sessions,
// workspaces and SQL scripts on real SQLite files and the test PostgreSQL
// server, logons from arguments, session sections and the environment, the
// log lines, the exit statuses, and a run script and cron entry that start it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "VelmoraRun.h"
#include "app/ExitStatus.h"
#include "base/TextUtils.h"
#include "batch/BatchOptions.h"
#include "batch/CronTaskScheduler.h"
#include "batch/Process.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::ReadFile;
using test::WriteFile;
using ::testing::HasSubstr;
using ::testing::Not;

using RunResult = test::ExeRun;

// A scratch home, a copy of the sample database as the source and an empty
// target file, and a way to run the executable in them.
class CmdLine : public test::VelmoraRunFixture {
 protected:
  std::string Source = Dir.File("sample.sqlite");
  std::string Target = Dir.File("target.sqlite");

  void SetUp() override {
    VelmoraRunFixture::SetUp();
    fs::copy_file(test::SourceDir() + "/examples/sample.sqlite", Source);
    WriteFile(Target, "");  // an empty file is an empty SQLite database
  }

  // Runs the executable with variables ("NAME=value") added to its environment.
  RunResult Velmora(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    test::RunOptions o;
    o.Env = env;
    return RunVelmora(args, o);
  }

  static std::string SqliteSection(const std::string& name, const std::string& file) {
    return "[" + name + "]\nDBType=SQLite\nDatabase=" + file + "\n";
  }
  std::string Sections() const { return SqliteSection("SourceDB", Source) + SqliteSection("TargetDB", Target); }

  // sqlite3's answer to a query on a file, trimmed of the final line end.
  static std::string Sqlite(const std::string& file, const std::string& sql) {
    TProcessResult p = RunProcess({"sqlite3", file, sql});
    EXPECT_EQ(p.ExitStatus, 0) << p.Errors;
    std::string s = p.Output;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
};

const char kAllTables[] =
    "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=main\n"
    "SelectedItems=DEPARTMENT,EMPLOYEE,PROJECT,EMP_ACT\nDestSchema=main\nLoadType=Append\n"
    "TableMaps=-1;DEPARTMENT;To Be Created|-1;EMPLOYEE;To Be Created|-1;PROJECT;To Be Created|-1;EMP_ACT;To Be "
    "Created\nErrorsToAllow=50\n";

std::string OneTable(const std::string& table, const std::string& dest, int errorsToAllow = 50) {
  return "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=main\nSourceTable=" + table +
         "\nDestSchema=main\nDestTable=" + dest + "\nLoadType=0\nErrorsToAllow=" + std::to_string(errorsToAllow) + "\n";
}

const char kStaffTable[] =
    "CREATE TABLE STAFF (EMPNO CHAR(6) NOT NULL PRIMARY KEY, FIRSTNME VARCHAR(12), MIDINIT CHAR(1), LASTNAME "
    "VARCHAR(15), WORKDEPT CHAR(3), PHONENO CHAR(4), HIREDATE DATE, JOB CHAR(8), EDLEVEL SMALLINT, SEX CHAR(1), "
    "BIRTHDATE DATE, SALARY DECIMAL(9,2) CHECK (SALARY < 90000), BONUS DECIMAL(9,2), COMM DECIMAL(9,2));";

TEST_F(CmdLine, SessionWithSectionsCopiesEveryTableAndSaysSo) {
  WriteFile(Dir.File("all.ula"), std::string(kAllTables) + Sections());
  RunResult r = Velmora({"session=" + Dir.File("all.ula"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitOk) << r.Err;
  EXPECT_THAT(r.Out, HasSubstr("all.ula: 60 rows converted"));
  EXPECT_EQ(r.Err, "");
  EXPECT_THAT(r.Log, HasSubstr("[info]\t" + Dir.File("all.ula") + "\r\n"));
  EXPECT_THAT(r.Log, HasSubstr("Total Convert Records: 60"));
  EXPECT_EQ(Sqlite(Target,
                   "select count(*) from EMPLOYEE; select LASTNAME from EMPLOYEE where EMPNO='000120';"
                   " select NOTE from EMP_ACT where ACTNO=60 and PROJNO='AD3110'"),
            "36\nO'CONNELL\nClerk's review; see memo");
  EXPECT_EQ(Sqlite(Target, "select FIRSTNME || LASTNAME from EMPLOYEE where EMPNO='300010'"), "太郎山田");
  // Names match without regard to case.
  WriteFile(Target, "");
  EXPECT_EQ(Velmora({"SESSION=" + Dir.File("all.ula")}).Status, kExitOk);
}

// Names the program does not read are ignored as before, and standard error
// and the log say which; a logon name of another kind is not among them.
TEST_F(CmdLine, ArgumentsNotUnderstoodAreSaidAndTheRunGoesOn) {
  WriteFile(Dir.File("all.ula"), std::string(kAllTables) + Sections());
  RunResult r = Velmora(
      {"session=" + Dir.File("all.ula"), "verfy=1", "logfile=" + LogFile, "Sesion=b.uld", "stray", "pg_port=5432"});
  EXPECT_EQ(r.Status, kExitOk) << r.Err;
  EXPECT_EQ(r.Err,
            "velmora: argument \"verfy\" not understood, ignored\n"
            "velmora: argument \"Sesion\" not understood, ignored\n"
            "velmora: argument 5 has no \"=\", ignored\n");
  EXPECT_THAT(r.Log, HasSubstr("argument \"verfy\" not understood, ignored"));
  EXPECT_EQ(Sqlite(Target, "select count(*) from EMPLOYEE"), "36");
}

// The bundled examples, run as the README shows: from the repository root,
// with paths relative to it, into out/target.sqlite.
TEST_F(CmdLine, BundledExamplesRunAsDocumented) {
  fs::copy(test::SourceDir() + "/examples", Dir.File("examples"));
  fs::create_directories(Dir.File("out"));
  const std::string target = Dir.File("out/target.sqlite");
  WriteFile(target, "");
  struct Step {
    std::vector<std::string> args;
    std::string summary;
  } steps[] = {
      {{"session=examples/company.ula"}, "examples/company.ula: 60 rows converted"},
      {{"source_kind=Sqlite", "source_database=examples/sample.sqlite", "dest_kind=Sqlite",
        "dest_database=out/target.sqlite", "dest_sql=examples/target-tables.sql"},
       ""},
      {{"session=examples/employee.uld"}, "examples/employee.uld: 36 rows converted"},
      {{"session=examples/directory.ulq"}, "examples/directory.ulq: 36 rows converted"},
      {{"session=examples/sales.uls"}, "examples/sales.uls: 7 rows converted"},
      {{"session=examples/sales.uls"}, "examples/sales.uls: 7 rows converted"},  // replaced, not doubled
  };
  for (const Step& step : steps) {
    RunResult r = Velmora(step.args);
    EXPECT_EQ(r.Status, kExitOk) << step.args.back() << "\n" << r.Err;
    EXPECT_THAT(r.Out, HasSubstr(step.summary));
  }
  EXPECT_EQ(Sqlite(target,
                   "select count(*) from EMP_ACT; select count(*) from STAFF; select count(*) from SALES;"
                   " select DEPTNAME from DIRECTORY where EMPNO='000010'"),
            "10\n36\n7\nSPIFFY COMPUTER SERVICE DIV.");
}

// Rows the target refuses make status 3 while the run completes; past the
// error limit the run has failed (status 1).
TEST_F(CmdLine, RejectedRowsAndTheErrorLimit) {
  Sqlite(Target, kStaffTable);
  WriteFile(Dir.File("staff.uld"), OneTable("EMPLOYEE", "STAFF") + Sections());
  RunResult r = Velmora({"session=" + Dir.File("staff.uld"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitRowsRejected) << r.Err;
  EXPECT_THAT(r.Err, HasSubstr("4 rows rejected"));
  EXPECT_THAT(r.Out, HasSubstr("32 rows converted, 4 rejected"));
  EXPECT_EQ(Sqlite(Target, "select count(*) from STAFF"), "32");

  Sqlite(Target, "delete from STAFF");
  WriteFile(Dir.File("strict.uld"), OneTable("EMPLOYEE", "STAFF", 2) + Sections());
  r = Velmora({"session=" + Dir.File("strict.uld")});
  EXPECT_EQ(r.Status, kExitFailed) << r.Err;
  EXPECT_THAT(r.Err, HasSubstr("error limit"));
}

TEST_F(CmdLine, FailuresAndUsageErrorsHaveTheirStatusLogLineAndMessage) {
  WriteFile(Dir.File("bare.uld"), OneTable("EMPLOYEE", "STAFF"));  // no logon sections
  WriteFile(Dir.File("upper.ULD"), OneTable("EMPLOYEE", "STAFF") + Sections());
  WriteFile(Dir.File("notes.txt"), OneTable("EMPLOYEE", "STAFF") + Sections());
  WriteFile(Dir.File("bad.sql"), "create table T (A int);\nthis is not sql;\n");
  const std::string db = "source_database=" + Source;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string logLine;  // also on standard error ("" for none)
  } cases[] = {
      // Without logon arguments a missing session file has no sections either.
      {{"session=" + Dir.File("missing.uld")}, kExitFailed, "Can not logon Source DB, no cmd params, no ini values."},
      {{"source_kind=Sqlite", db, "dest_kind=Sqlite", "dest_database=" + Target, "session=" + Dir.File("missing.uld")},
       kExitFailed,
       "session file: " + Dir.File("missing.uld") + " not exists."},
      {{"session=" + Dir.File("bare.uld")}, kExitFailed, "Can not logon Source DB, no cmd params, no ini values."},
      {{"session=" + Dir.File("upper.ULD")}, kExitFailed, "invalid session file: " + Dir.File("upper.ULD")},
      {{"session=" + Dir.File("notes.txt")}, kExitFailed, "invalid session file: " + Dir.File("notes.txt")},
      {{"source_kind=Sqlite", db, "dest_kind=Sqlite", "dest_database=" + Target, "workspace=" + Dir.File("no.txt")},
       kExitFailed,
       "workspace file: " + Dir.File("no.txt") + " not exists."},
      {{"source_kind=Sqlite", "source_database=" + Dir.File("nofile.sqlite"), "dest_kind=Sqlite",
        "dest_database=" + Target, "sql=" + Dir.File("bad.sql")},
       kExitFailed,
       "Can not via cmd login database"},
      {{"source_kind=Sqlite", db, "dest_kind=Sqlite", "dest_database=" + Target, "dest_sql=" + Dir.File("bad.sql")},
       kExitFailed,
       "exception: "},
      {{"source_kind=Sqlite", db, "dest_kind=Sqlite", "dest_database=" + Target}, kExitUsage, "Nothing to run"},
      {{"source_kind=Oracle", "session=" + Dir.File("bare.uld")}, kExitUsage, ""},
  };
  for (const Case& c : cases) {
    fs::remove(LogFile);
    std::vector<std::string> args = c.args;
    args.push_back("logfile=" + LogFile);
    RunResult r = Velmora(args);
    std::string what = ::testing::PrintToString(c.args) + "\nstderr: " + r.Err + "\nlog: " + r.Log;
    EXPECT_EQ(r.Status, c.status) << what;
    EXPECT_NE(r.Err, "") << what;
    if (!c.logLine.empty()) {
      EXPECT_THAT(r.Log, HasSubstr(c.logLine)) << what;
      EXPECT_THAT(r.Err, HasSubstr(c.logLine)) << what;
    }
  }
  // A failed script still closes its part of the log.
  fs::remove(LogFile);
  RunResult r = Velmora({"source_kind=Sqlite", db, "dest_kind=Sqlite", "dest_database=" + Target,
                         "dest_sql=" + Dir.File("bad.sql"), "logfile=" + LogFile});
  EXPECT_LT(r.Log.find("exception: "), r.Log.find("[info]\tend execute sql."));
  EXPECT_NE(r.Log.find("[info]\tend execute sql."), std::string::npos) << r.Log;
}

TEST_F(CmdLine, SqlScriptsRunOnTheSideTheyName) {
  WriteFile(Dir.File("src.sql"), "create table FROM_SOURCE_SQL (A int);");
  WriteFile(Dir.File("dst.sql"),
            "\xEF\xBB\xBF"
            "create table FROM_DEST_SQL (A int);\r\ninsert into FROM_DEST_SQL values (1);\r\n");
  WriteFile(Dir.File("chk.sql"), "create table FROM_SQL (A int);");
  const std::vector<std::string> logon = {"source_kind=Sqlite", "source_database=" + Source, "dest_kind=Sqlite",
                                          "dest_database=" + Target, "logfile=" + LogFile};
  for (const auto& [arg, file] :
       {std::pair<std::string, std::string>{"source_sql=", "src.sql"}, {"dest_sql=", "dst.sql"}, {"sql=", "chk.sql"}}) {
    std::vector<std::string> args = logon;
    args.push_back(arg + Dir.File(file));
    RunResult r = Velmora(args);
    EXPECT_EQ(r.Status, kExitOk) << arg << r.Err;
  }
  EXPECT_EQ(Sqlite(Source, "select name from sqlite_master where name like 'FROM_%' order by name"),
            "FROM_SOURCE_SQL\nFROM_SQL");
  EXPECT_EQ(Sqlite(Target, "select count(*) from FROM_DEST_SQL"), "1");
  std::string log = ReadFile(LogFile);
  EXPECT_THAT(log, HasSubstr("[info]\tstart execute sql.\r\n"));
  EXPECT_THAT(log, HasSubstr("[info]\tend execute sql.\r\n"));
  // Only the first of the script arguments runs: source_sql before sql.
  WriteFile(Dir.File("first.sql"), "create table FIRST (A int);");
  WriteFile(Dir.File("second.sql"), "create table SECOND (A int);");
  std::vector<std::string> both = logon;
  both.push_back("sql=" + Dir.File("second.sql"));
  both.push_back("source_sql=" + Dir.File("first.sql"));
  EXPECT_EQ(Velmora(both).Status, kExitOk);
  EXPECT_EQ(Sqlite(Source, "select name from sqlite_master where name in ('FIRST','SECOND')"), "FIRST");
}

// A workspace written on another system: byte-order mark and CR LF. Its
// sessions run on the logon of the arguments; a missing line is reported and
// the next one still runs.
TEST_F(CmdLine, WorkspaceRunsEachSessionOnOneLogon) {
  Sqlite(Target,
         "CREATE TABLE DEPT (DEPTNO CHAR(3), DEPTNAME VARCHAR(36), MGRNO CHAR(6), ADMRDEPT CHAR(3), "
         "LOCATION CHAR(16)); CREATE TABLE PROJ (PROJNO CHAR(6), PROJNAME VARCHAR(24), DEPTNO CHAR(3), "
         "RESPEMP CHAR(6), PRSTAFF DECIMAL(5,2), PRSTDATE DATE, PRENDATE DATE, MAJPROJ CHAR(6));");
  WriteFile(Dir.File("dept.uld"), OneTable("DEPARTMENT", "DEPT"));
  WriteFile(Dir.File("proj.uld"), OneTable("PROJECT", "PROJ"));
  const std::vector<std::string> logon = {"source_kind=Sqlite", "source_database=" + Source, "dest_kind=Sqlite",
                                          "dest_database=" + Target, "logfile=" + LogFile};
  WriteFile(Dir.File("ws.txt"), "\xEF\xBB\xBF" + Dir.File("dept.uld") + "\r\n" + Dir.File("proj.uld") + "\r\n");
  std::vector<std::string> args = logon;
  args.push_back("workspace=" + Dir.File("ws.txt"));
  RunResult r = Velmora(args);
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_THAT(r.Out, HasSubstr("dept.uld: 6 rows converted"));
  EXPECT_THAT(r.Out, HasSubstr("proj.uld: 8 rows converted"));
  EXPECT_EQ(Sqlite(Target, "select count(*) from DEPT; select count(*) from PROJ"), "6\n8");

  WriteFile(Dir.File("ws2.txt"), Dir.File("gone.uld") + "\n\n" + Dir.File("dept.uld") + "\n");
  args.back() = "workspace=" + Dir.File("ws2.txt");
  r = Velmora(args);
  EXPECT_EQ(r.Status, kExitFailed);
  EXPECT_THAT(r.Log, HasSubstr("session file: " + Dir.File("gone.uld") + " not exists."));
  EXPECT_THAT(r.Log, HasSubstr("session file:  not exists."));
  EXPECT_EQ(Sqlite(Target, "select count(*) from DEPT"), "12");  // the last line still ran

  // With a session too, the logon comes from its sections and only the
  // workspace runs.
  WriteFile(Dir.File("all.ula"), std::string(kAllTables) + Sections());
  r = Velmora({"session=" + Dir.File("all.ula"), "workspace=" + Dir.File("ws.txt")});
  EXPECT_EQ(r.Status, kExitOk) << r.Err;
  EXPECT_EQ(Sqlite(Target, "select count(*) from DEPT; select count(*) from sqlite_master where name='EMPLOYEE'"),
            "18\n0");
}

// The script the batch layer writes starts the program as the direct run
// does, also from a cron entry in cron's bare environment.
TEST_F(CmdLine, RunScriptAndCronEntryGiveTheDirectRunsResult) {
  WriteFile(Dir.File("all.ula"), std::string(kAllTables) + Sections());
  RunResult direct = Velmora({"session=" + Dir.File("all.ula"), "logfile=" + LogFile});
  ASSERT_EQ(direct.Status, kExitOk) << direct.Err;
  const std::string directRows = Sqlite(Target, "select count(*) from EMPLOYEE; select count(*) from EMP_ACT");

  TLogonBatchOptions o;
  o.Program = test::VelmoraExe();
  o.SetSessionFileAndDerive(Dir.File("all.ula"));
  ASSERT_TRUE(o.Validate()) << o.Error;
  o.WriteBatchFile();
  WriteFile(Target, "");
  std::vector<std::string> argv = {"/usr/bin/env",
                                   "-C",
                                   "/",
                                   "-u",
                                   "ODBCSYSINI",
                                   "-u",
                                   "XDG_DATA_HOME",
                                   "-u",
                                   "XDG_CONFIG_HOME",
                                   "HOME=" + Home};
  if (test::kStartOdbcSysIni) argv.push_back(std::string("ODBCSYSINI=") + test::kStartOdbcSysIni);
  argv.insert(argv.end(), {"/bin/sh", o.BatchFile});
  TProcessResult p = RunProcess(argv);
  EXPECT_EQ(p.ExitStatus, kExitOk) << p.Errors;
  EXPECT_EQ(p.Output, direct.Out);
  EXPECT_EQ(Sqlite(Target, "select count(*) from EMPLOYEE; select count(*) from EMP_ACT"), directRows);
  EXPECT_THAT(ReadFile(o.LogFile), HasSubstr("Total Convert Records: 60"));

  // A stand-in crontab keeps the table in a file; the entry's command runs
  // as cron runs it: through /bin/sh with a bare environment.
  const std::string tab = Dir.File("crontab.txt"), crontab = Dir.File("crontab");
  WriteFile(crontab,
            "#!/bin/sh\ncase \"$1\" in -l) cat '" + tab + "' 2>/dev/null || true ;; -) cat >'" + tab + "' ;; esac\n");
  fs::permissions(crontab, fs::perms::owner_all);
  TCronTaskScheduler cron(crontab);
  TScheduledTask task;
  task.Name = "company copy";
  task.Trigger = TTaskTrigger::Daily(2, 30);
  task.Command = {o.BatchFile};
  cron.Create(task);
  std::string line = cron.Find("company copy")->Line;
  ASSERT_EQ(line.rfind("30 2 * * * ", 0), 0u) << line;
  WriteFile(Target, "");
  fs::remove(o.LogFile);
  p = RunProcess({"/usr/bin/env", "-i", "-C", "/", "HOME=" + Home, "PATH=/usr/bin:/bin", "/bin/sh", "-c",
                  line.substr(11)});
  EXPECT_EQ(p.ExitStatus, kExitOk) << p.Errors;
  EXPECT_EQ(Sqlite(Target, "select count(*) from EMPLOYEE; select count(*) from EMP_ACT"), directRows);
  EXPECT_THAT(ReadFile(o.LogFile), HasSubstr("Total Convert Records: 60"));
}

// ---- PostgreSQL

class CmdLinePg : public CmdLine {
 protected:
  test::PgParams Pg = test::TestPg();
  // Lower case: the scripts name it unquoted, the sessions quoted.
  std::string Schema = "e2e_" + std::to_string(::getpid()) + "_" +
                       LowerCase(::testing::UnitTest::GetInstance()->current_test_info()->name());

  void TearDown() override {
    if (test::PgAvailable()) Psql("drop schema if exists " + Schema + " cascade");
  }
  TProcessResult Psql(const std::string& sql) {
    return RunProcess({"/usr/bin/env", "PGPASSWORD=" + Pg.password, "psql", "-X", "-q", "-A", "-t", "-v",
                       "ON_ERROR_STOP=1", "-h", Pg.host, "-p", Pg.port, "-U", Pg.user, "-d", Pg.database, "-c", sql});
  }
  std::string PgValue(const std::string& sql) {
    TProcessResult p = Psql(sql);
    EXPECT_EQ(p.ExitStatus, 0) << p.Errors;
    std::string s = p.Output;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // The target's logon as arguments; the password only when withPassword.
  std::vector<std::string> PgArgs(bool withPassword) const {
    std::vector<std::string> a = {
        "source_kind=Sqlite",   "source_database=" + Source,    "dest_kind=Postgres",      "dest_server=" + Pg.host,
        "dest_port=" + Pg.port, "dest_database=" + Pg.database, "dest_username=" + Pg.user};
    if (withPassword) a.push_back("dest_password=" + Pg.password);
    return a;
  }
  std::string PgSection(bool withPassword) const {
    return "[TargetDB]\nDBType=PostgreSQL\nServer=" + Pg.host + "\nPort=" + Pg.port + "\nDatabase=" + Pg.database +
           "\nUsername=" + Pg.user + "\n" + (withPassword ? "Password=" + Pg.password + "\n" : "");
  }
  std::string AllTablesTo(const std::string& schema) const {
    std::string s = kAllTables;
    s.replace(s.find("DestSchema=main"), 15, "DestSchema=" + schema);
    return s;
  }
};

TEST_F(CmdLinePg, DestSqlSessionAndWorkspaceIntoAPostgresSchema) {
  VELMORA_REQUIRE_PG();
  // dest_sql: the schema and a table made by a script on the target.
  WriteFile(Dir.File("schema.sql"), "create schema " + Schema + ";\ncreate table " + Schema +
                                        ".dept (deptno char(3), deptname varchar(36), mgrno char(6), admrdept "
                                        "char(3), location varchar(16));\n");
  std::vector<std::string> args = PgArgs(true);
  args.push_back("dest_sql=" + Dir.File("schema.sql"));
  args.push_back("logfile=" + LogFile);
  RunResult r = Velmora(args);
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  // Neither the password argument nor a connection string reaches the log.
  EXPECT_THAT(r.Log, Not(HasSubstr("password=")));
  EXPECT_THAT(r.Log, Not(HasSubstr("PWD")));

  // session: logons from the sections.
  WriteFile(Dir.File("all.ula"), AllTablesTo(Schema) + SqliteSection("SourceDB", Source) + PgSection(true));
  r = Velmora({"session=" + Dir.File("all.ula"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_THAT(r.Log, Not(HasSubstr("PWD")));
  EXPECT_THAT(r.Log, Not(HasSubstr("Password")));
  EXPECT_EQ(PgValue("select count(*) from " + Schema + ".\"EMPLOYEE\""), "36");
  EXPECT_EQ(PgValue("select \"NOTE\" from " + Schema + ".\"EMP_ACT\" where \"PROJNO\"='IF1000' and \"ACTNO\"=10"),
            "Query tuning — naïve plans");

  // workspace (CR LF): a one-table session into the table the script made.
  std::string dept = OneTable("DEPARTMENT", "dept");
  dept.replace(dept.find("DestSchema=main"), 15, "DestSchema=" + Schema);
  WriteFile(Dir.File("dept.uld"), dept);
  WriteFile(Dir.File("ws.txt"), "\xEF\xBB\xBF" + Dir.File("dept.uld") + "\r\n");
  args = PgArgs(true);
  args.push_back("workspace=" + Dir.File("ws.txt"));
  r = Velmora(args);
  EXPECT_EQ(r.Status, kExitOk) << r.Err;
  EXPECT_EQ(PgValue("select count(*) from " + Schema + ".dept where location is not null"), "2");
}

TEST_F(CmdLinePg, SourceSqlAndSqlRunOnAPostgresSource) {
  VELMORA_REQUIRE_PG();
  ASSERT_EQ(Psql("create schema " + Schema).ExitStatus, 0);
  WriteFile(Dir.File("a.sql"), "create table " + Schema + ".from_source_sql (a int);");
  WriteFile(Dir.File("b.sql"), "create table " + Schema + ".from_sql (a int);");
  const std::vector<std::string> logon = {"source_kind=Postgres",       "source_server=" + Pg.host,
                                          "source_port=" + Pg.port,     "source_database=" + Pg.database,
                                          "source_username=" + Pg.user, "source_password=" + Pg.password,
                                          "dest_kind=Sqlite",           "dest_database=" + Target};
  for (const std::string& a : {"source_sql=" + Dir.File("a.sql"), "sql=" + Dir.File("b.sql")}) {
    std::vector<std::string> args = logon;
    args.push_back(a);
    RunResult r = Velmora(args);
    EXPECT_EQ(r.Status, kExitOk) << a << r.Err;
  }
  EXPECT_EQ(PgValue("select string_agg(table_name, ',' order by table_name) from information_schema.tables where "
                    "table_schema='" +
                    Schema + "'"),
            "from_source_sql,from_sql");
}

// The target's password comes from VELMORA_DEST_PASSWORD alone; a wrong one
// fails the logon with status 1 and a message on standard error.
TEST_F(CmdLinePg, PasswordFromTheEnvironment) {
  VELMORA_REQUIRE_PG();
  ASSERT_EQ(Psql("create schema " + Schema).ExitStatus, 0);
  WriteFile(Dir.File("t.sql"), "create table " + Schema + ".t (a int);");
  std::vector<std::string> args = PgArgs(false);
  args.push_back("dest_sql=" + Dir.File("t.sql"));
  RunResult r = Velmora(args, {"VELMORA_DEST_PASSWORD=" + Pg.password});
  EXPECT_EQ(r.Status, kExitOk) << r.Err;
  r = Velmora(args);
  EXPECT_EQ(r.Status, kExitFailed);
  r = Velmora(args, {"VELMORA_DEST_PASSWORD=wrong"});
  EXPECT_EQ(r.Status, kExitFailed);
  EXPECT_THAT(r.Err, HasSubstr("Can not via cmd login database"));

  // From the session's sections, the password left out of the file.
  WriteFile(Dir.File("all.ula"), AllTablesTo(Schema) + SqliteSection("SourceDB", Source) + PgSection(false));
  r = Velmora({"session=" + Dir.File("all.ula")}, {"VELMORA_DEST_PASSWORD=" + Pg.password});
  EXPECT_EQ(r.Status, kExitOk) << r.Err;
  EXPECT_EQ(PgValue("select count(*) from " + Schema + ".\"DEPARTMENT\""), "6");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A conversion whose target is reached only through an SSH tunnel: the
// session's [TargetDB] section names the SSH server, the run forwards a port
// on 127.0.0.1 to the database and copies the rows through it.
TEST_F(CmdLinePg, SessionThroughAnSshTunnel) {
  VELMORA_REQUIRE_PG();
  std::string sshDir = "/tmp/velmora-ssh-e2e-" + std::to_string(::getpid());
  // A free port for the server: bound by the kernel's choice, then released.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  TProcessResult started = RunProcess(
      {test::SourceDir() + "/scripts/ssh-test-server", "start", sshDir, std::to_string(ntohs(a.sin_port))});
  if (started.ExitStatus != 0) GTEST_SKIP() << "OpenSSH test server could not be started: " << started.Errors;
  struct Stop {
    std::string dir;
    ~Stop() { RunProcess({test::SourceDir() + "/scripts/ssh-test-server", "stop", dir}); }
  } stop{sshDir};
  std::map<std::string, std::string> ssh;
  std::istringstream lines(started.Output);
  for (std::string line; std::getline(lines, line);)
    if (auto eq = line.find('='); eq != std::string::npos) ssh[line.substr(0, eq)] = line.substr(eq + 1);
  ASSERT_FALSE(ssh["VELMORA_SSH_PORT"].empty()) << started.Output;

  // The server's key is known, as a user accepts it (there is no one to ask).
  std::string appData = Dir.File("home/data/Quillbay/Velmora");
  fs::create_directories(appData);
  std::string pub = ReadFile(ssh["VELMORA_SSH_HOST_KEY_PUB"]);
  pub = pub.substr(0, pub.find_last_of(' '));
  WriteFile(appData + "/known_hosts", "[127.0.0.1]:" + ssh["VELMORA_SSH_PORT"] + " " + pub + "\n");

  ASSERT_EQ(Psql("create schema " + Schema).ExitStatus, 0);
  std::string session = AllTablesTo(Schema) + SqliteSection("SourceDB", Source) + PgSection(true) +
                        "UseSSH=1\nSSHHost=127.0.0.1\nSSHPort=" + ssh["VELMORA_SSH_PORT"] +
                        "\nSSHUserName=" + ssh["VELMORA_SSH_USER"] + "\nSSHPassword=" + ssh["VELMORA_SSH_PASSWORD"] +
                        "\n";
  WriteFile(Dir.File("tunnel.ula"), session);
  RunResult r = Velmora({"session=" + Dir.File("tunnel.ula"), "logfile=" + LogFile});
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgValue("select count(*) from " + Schema + ".\"EMPLOYEE\""), "36");
  EXPECT_EQ(PgValue("select sum(\"SALARY\") from " + Schema + ".\"EMPLOYEE\""),
            Sqlite(Source, "select printf('%.2f', sum(SALARY)) from EMPLOYEE"));
  EXPECT_THAT(r.Log, Not(HasSubstr(ssh["VELMORA_SSH_PASSWORD"])));
}

}  // namespace
}  // namespace velmora
