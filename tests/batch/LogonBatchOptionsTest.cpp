// Run scripts for sessions whose logons go into the session file, with the
// real DB2 and SQL Server logon options.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/MyIniFile.h"
#include "batch/BatchFileCreator.h"
#include "batch/BatchOptions.h"
#include "batch/BatchUI.h"
#include "batch/RunScript.h"
#include "dbaccess/kinds/DB2DBLogonOption.h"
#include "dbaccess/kinds/MsSqlDBLogonOption.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

using test::ReadFile;
using test::WriteFile;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kSourcePassword = "s3cr\"et $x";
const std::string kDestPassword = "p@ss'word";

class LogonBatchTest : public ::testing::Test {
 protected:
  test::ScopedTempDir Dir;
  TDB2DBLogonOption Source;
  TMsSqlDBLogonOption Dest;
  TLogonBatchOptions Options;
  const std::string Load = "; keep this comment\n[Load]\nConvertType=TableToTable\nSourceTable=EMPLOYEE\n";

  void SetUp() override {
    Source.Username = "db2inst1";
    Source.Password = kSourcePassword;
    Source.Database = "SAMPLE";
    Source.Hostname = "db2.example.org";
    Dest.Server = "sql.example.org";
    Dest.Database = "Target";
    Dest.Username = "sa";
    Dest.Password = kDestPassword;
    Options.SourceLogon = &Source;
    Options.DestLogon = &Dest;
    Options.Program = "/opt/velmora/bin/velmora";
    Options.SetSessionFileAndDerive(Dir.File("emp.uld"));
    WriteFile(Options.SessionFile, Load);
    ::chmod(Options.SessionFile.c_str(), 0644);
  }
};

TEST_F(LogonBatchTest, SectionsGoIntoTheSessionFileAndNoPasswordIntoTheScript) {
  ASSERT_TRUE(Options.Validate()) << Options.Error;
  Options.WriteBatchFile();

  std::string session = ReadFile(Options.SessionFile);
  EXPECT_EQ(session.substr(0, Load.size()), Load);  // the session's own lines stay
  struct stat st {};
  ::stat(Options.SessionFile.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_THAT(session, Not(HasSubstr(kSourcePassword)));
  EXPECT_THAT(session, Not(HasSubstr(kDestPassword)));

  TMyIniFile ini(Options.SessionFile);
  EXPECT_EQ(ini.ReadString("SourceDB", "DBType"), "DB2");
  EXPECT_EQ(ini.ReadString("TargetDB", "DBType"), "SQL Server");
  TDB2DBLogonOption source;
  source.LoadFromIni(Options.SessionFile, "SourceDB");
  EXPECT_EQ(source.Password, kSourcePassword);
  EXPECT_EQ(source.Hostname, "db2.example.org");
  TMsSqlDBLogonOption dest;
  dest.LoadFromIni(Options.SessionFile, "TargetDB");
  EXPECT_EQ(dest.Password, kDestPassword);

  std::string script = ReadFile(Options.BatchFile);
  EXPECT_EQ(script, RunScriptText("/opt/velmora/bin/velmora",
                                  {"session=" + Dir.File("emp.uld"), "logfile=" + Dir.File("emp.log")}));
}

TEST_F(LogonBatchTest, PasswordsCanBeLeftToTheEnvironment) {
  Options.SavePasswords = false;
  ASSERT_TRUE(Options.Validate()) << Options.Error;
  Options.WriteBatchFile();
  TMyIniFile ini(Options.SessionFile);
  EXPECT_EQ(ini.ReadString("SourceDB", "Password", "missing"), "");
  EXPECT_EQ(ini.ReadString("TargetDB", "Password", "missing"), "");
  EXPECT_EQ(ini.ReadString("SourceDB", "Username"), "db2inst1");
  EXPECT_EQ(Source.Password, kSourcePassword);  // the logon in memory keeps it
  EXPECT_EQ(Dest.Password, kDestPassword);
}

TEST_F(LogonBatchTest, LogonChecksComeFirst) {
  struct Case {
    std::function<void()> Break;
    std::string Error;
  };
  const Case cases[] = {
      {[&] { Source.Username.clear(); }, "Please enter Username."},
      {[&] { Source.Password.clear(); }, "Please enter Password."},
      {[&] { Dest.Server.clear(); }, "Please choose Server."},
      {[&] { Dest.Database.clear(); }, "Please choose Database."},
  };
  for (const auto& c : cases) {
    SetUp();
    c.Break();
    Options.SessionFile.clear();  // the logon's message still wins
    EXPECT_FALSE(Options.Validate());
    EXPECT_EQ(Options.Error, c.Error);
  }
  SetUp();
  Options.SourceLogon = nullptr;  // a side without logon is not checked
  Source.Username.clear();
  EXPECT_TRUE(Options.Validate()) << Options.Error;
}

TEST_F(LogonBatchTest, PanelsShowTheKindsAndMaskedOptionStrings) {
  class TSilentUI : public TBatchUI {
    bool Confirm(const std::string&) override { return false; }
    void ShowMessage(const std::string&) override {}
    void ShowSaveDialog(TSessionSaveDialogModel&) override {}
    void ShowBatchDialog(TBatchFileDialogModel&) override {}
    void OpenTextFile(const std::string&) override {}
    void ShowTaskList(const std::string&) override {}
  } ui;
  TBatchFileDialogModel model(ui, &Source, &Dest);
  model.FillPanels();
  EXPECT_EQ(model.SourceDBType, "DB2 (Source DB)");
  EXPECT_EQ(model.DestDBType, "SQL Server (Target DB)");
  EXPECT_THAT(model.SourceDBOptionString, HasSubstr(" db2_password=\"******\" db2_server=\"SAMPLE\""));
  EXPECT_THAT(model.DestDBOptionString, HasSubstr(" mssql_password=\"******\" mssql_server=\"sql.example.org\""));
  for (const auto* text : {&model.SourceDBOptionString, &model.DestDBOptionString}) {
    EXPECT_THAT(*text, Not(HasSubstr("s3cr")));
    EXPECT_THAT(*text, Not(HasSubstr("p@ss")));
    EXPECT_THAT(*text, Not(HasSubstr("$x")));
  }
}

}  // namespace
}  // namespace velmora
