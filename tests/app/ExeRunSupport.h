#pragma once
// Running the real executable in a scratch home and reading what it left in
// the databases: shared by the end-to-end tests of hostile names, hostile
// values and secrets.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/TextUtils.h"
#include "batch/Process.h"
#include "support/TestEnv.h"

namespace velmora::test {

// The ODBC driver folder this test program was started with: tests that run
// the application in this process point ODBCSYSINI at scratch folders of
// their own, which the executable must not inherit.
inline const char* const kStartOdbcSysIni = std::getenv("ODBCSYSINI");

struct ExeRun {
  int Status = -1;
  std::string Out, Err, Log;
};

class ExeFixture : public ::testing::Test {
 protected:
  ScopedTempDir Dir;
  std::string LogFile = Dir.File("run.log");
  std::string Home = Dir.File("home");
  PgParams Pg = TestPg();
  // Unique per process and test: ctest runs the tests in parallel.
  std::string Tag =
      std::to_string(::getpid()) + "_" + LowerCase(::testing::UnitTest::GetInstance()->current_test_info()->name());

  void SetUp() override { std::filesystem::create_directories(Home); }

  // The variables a run gets: a scratch home, no password variables, the
  // ODBC driver folder this test program was started with, then extra.
  std::vector<std::string> EnvPrefix(const std::vector<std::string>& extra) const {
    std::vector<std::string> argv = {"/usr/bin/env",
                                     "-C",
                                     Dir.Path(),
                                     "-u",
                                     "VELMORA_SOURCE_PASSWORD",
                                     "-u",
                                     "VELMORA_DEST_PASSWORD",
                                     "-u",
                                     "ODBCSYSINI",
                                     "HOME=" + Home,
                                     "XDG_DATA_HOME=" + Home + "/data",
                                     "XDG_CONFIG_HOME=" + Home + "/config",
                                     "VELMORA_SETTINGS_FILE="};
    if (kStartOdbcSysIni) argv.push_back(std::string("ODBCSYSINI=") + kStartOdbcSysIni);
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
  }

  ExeRun Velmora(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = EnvPrefix(env);
    argv.push_back(VelmoraExe());
    argv.insert(argv.end(), args.begin(), args.end());
    TProcessResult p = RunProcess(argv);
    ExeRun r{p.ExitStatus, p.Output, p.Errors, {}};
    if (std::filesystem::exists(LogFile)) r.Log = ReadFile(LogFile);
    return r;
  }

  // The bad-record file of a table in the scratch home's documents folder.
  std::string BadFile(const std::string& table) const {
    return Home + "/Documents/Velmora/" + LowerCase(table) + "_bad.csv";
  }

  // sqlite3's answer, trimmed of the final line end.
  static std::string Sqlite(const std::string& file, const std::string& sql) {
    TProcessResult p = RunProcess({"sqlite3", file, sql});
    EXPECT_EQ(p.ExitStatus, 0) << p.Errors << "\n" << sql;
    std::string s = p.Output;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

  TProcessResult Psql(const std::string& sql) const {
    return RunProcess({"/usr/bin/env",
                       "PGPASSWORD=" + Pg.password,
                       "PGCLIENTENCODING=UTF8",
                       "psql",
                       "-X",
                       "-q",
                       "-A",
                       "-t",
                       "-v",
                       "ON_ERROR_STOP=1",
                       "-h",
                       Pg.host,
                       "-p",
                       Pg.port,
                       "-U",
                       Pg.user,
                       "-d",
                       Pg.database,
                       "-c",
                       sql});
  }
  std::string PgValue(const std::string& sql) const {
    TProcessResult p = Psql(sql);
    EXPECT_EQ(p.ExitStatus, 0) << p.Errors << "\n" << sql;
    std::string s = p.Output;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

  static std::string SqliteSection(const std::string& section, const std::string& file) {
    return "[" + section + "]\nDBType=SQLite\nDatabase=" + file + "\n";
  }
  std::string PgSection(const std::string& section, bool withPassword = true) const {
    return "[" + section + "]\nDBType=PostgreSQL\nServer=" + Pg.host + "\nPort=" + Pg.port +
           "\nDatabase=" + Pg.database + "\nUsername=" + Pg.user + "\n" +
           (withPassword ? "Password=" + Pg.password + "\n" : "");
  }
};

// An identifier in double quotes with inner double quotes doubled (SQLite
// and PostgreSQL), for the statements the tests run themselves.
inline std::string Q(const std::string& name) { return "\"" + ReplaceAll(name, "\"", "\"\"") + "\""; }
// A text literal with inner single quotes doubled.
inline std::string L(const std::string& text) { return "'" + ReplaceAll(text, "'", "''") + "'"; }

}  // namespace velmora::test
