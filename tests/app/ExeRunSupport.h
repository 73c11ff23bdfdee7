#pragma once
// Reading what a run of the real executable left in the databases, beside
// running it (VelmoraRun.h): shared by the end-to-end tests of hostile
// names, hostile values and secrets.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "VelmoraRun.h"
#include "base/TextUtils.h"
#include "batch/Process.h"
#include "support/TestEnv.h"

namespace velmora::test {

class ExeFixture : public VelmoraRunFixture {
 protected:
  PgParams Pg = TestPg();

  // Runs the executable with variables ("NAME=value") added to its environment.
  ExeRun Velmora(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    RunOptions o;
    o.Env = env;
    return RunVelmora(args, o);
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
