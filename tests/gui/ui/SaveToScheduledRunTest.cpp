// From a session to a nightly job without a terminal: "Save Session" with
// "Save && Make Batch File", "Create Batch File" with "Create && Schedule
// Task", the wizard and the task list over a crontab stand-in; then the
// crontab entry runs as cron runs it (bare environment, working folder /)
// and the target holds the rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <cstdlib>
#include <filesystem>

#include "CrontabStandIn.h"
#include "ModalDriver.h"
#include "RecordingPrompter.h"
#include "base/TextUtils.h"
#include "batch/BatchFileCreator.h"
#include "batch/Process.h"
#include "batch/RunScript.h"
#include "batch/SessionManager.h"
#include "dbaccess/kinds/PostgresDBLogonOption.h"
#include "dbaccess/kinds/SqliteDBLogonOption.h"
#include "session/DBTransferSessionObjectFactory.h"
#include "session/SessionClassInit.h"
#include "support/TestEnv.h"
#include "ui/BatchFileDialog.h"
#include "ui/QtBatchUI.h"
#include "ui/SessionSaveDialog.h"
#include "ui/TaskListDialog.h"
#include "ui/TaskWizard.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::ReadFile;
using test::TModalDriver;
using test::WriteFile;
using ::testing::HasSubstr;
using ::testing::Not;

class SaveToScheduledRun : public ::testing::Test {
 protected:
  test::ScopedTempDir Dir;
  test::PgParams Pg = test::TestPg();
  std::string Schema = "gui_e2e_" + std::to_string(::getpid());
  std::string SavedSettings;

  void SetUp() override {
    const char* old = std::getenv("VELMORA_SETTINGS_FILE");
    SavedSettings = old ? old : "";
    ::setenv("VELMORA_SETTINGS_FILE", Dir.File("settings.ini").c_str(), 1);
  }
  void TearDown() override {
    if (test::PgAvailable()) Psql("drop schema if exists " + Schema + " cascade");
    ::setenv("VELMORA_SETTINGS_FILE", SavedSettings.c_str(), 1);
  }
  TProcessResult Psql(const std::string& sql) {
    return RunProcess({"/usr/bin/env", "PGPASSWORD=" + Pg.password, "psql", "-X", "-q", "-A", "-t", "-v",
                       "ON_ERROR_STOP=1", "-h", Pg.host, "-p", Pg.port, "-U", Pg.user, "-d", Pg.database, "-c", sql});
  }
  std::string PgValue(const std::string& sql) {
    TProcessResult p = Psql(sql);
    EXPECT_EQ(p.ExitStatus, 0) << p.Errors;
    return Trim(p.Output);
  }
};

TEST_F(SaveToScheduledRun, SessionToCronRunFillsTheTarget) {
  VELMORA_REQUIRE_PG();
  ASSERT_EQ(Psql("create schema " + Schema).ExitStatus, 0);
  const std::string source = Dir.File("source dir/sample.sqlite");
  fs::create_directories(fs::path(source).parent_path());
  fs::copy_file(test::SourceDir() + "/examples/sample.sqlite", source);

  // The session as a wizard leaves it: every table of the source, each to
  // be created in the target schema. It is loaded by the session classes
  // and saved by them through the dialogs.
  RegisterSessionClasses();
  const std::string draft = Dir.File("draft.ula");
  WriteFile(draft,
            "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=main\n"
            "SelectedItems=DEPARTMENT,EMPLOYEE,PROJECT,EMP_ACT\nDestSchema=" +
                Schema +
                "\nLoadType=Append\n"
                "TableMaps=-1;DEPARTMENT;To Be Created|-1;EMPLOYEE;To Be Created|-1;PROJECT;To Be Created|"
                "-1;EMP_ACT;To Be Created\nErrorsToAllow=50\n");
  TDBTransferSessionObjectFactory factory;
  auto session = factory.LoadSession(draft);
  session->FileName.clear();  // a new session, never saved

  TSqliteDBLogonOption sourceLogon;
  sourceLogon.Database = source;
  TPostgresDBLogonOption targetLogon;
  targetLogon.Server = Pg.host;
  targetLogon.Port = Pg.port;
  targetLogon.Database = Pg.database;
  targetLogon.Username = Pg.user;
  targetLogon.Password = Pg.password;

  test::TRecordingPrompter prompts;
  test::TCrontabStandIn crontab(Dir);
  TQtBatchUI ui;
  ui.SetSchedulerFactory([&] { return TCronTaskScheduler(crontab.Command); });
  TLogonBatchFileCreator creator(ui, &sourceLogon, &targetLogon);
  creator.Program = test::VelmoraExe();
  TSessionManager manager(ui, &creator);
  const std::string docs = Dir.File("my documents");
  manager.SetDocumentsFolder(docs);
  const std::string sessionFile = docs + "/Velmora/nightly_copy.ula";
  const std::string script = docs + "/Velmora/nightly_copy.sh";

  TModalDriver driver;
  driver.Steps.push_back(TModalDriver::On<TSessionSaveDialog>([](TSessionSaveDialog& d) {
    d.SessionFileEdit()->setText("nightly copy");
    d.SaveAndMakeBatchButton()->click();
  }));
  driver.Steps.push_back(TModalDriver::On<TBatchFileDialog>([&](TBatchFileDialog& d) {
    EXPECT_EQ(d.SessionFileEdit()->text().toStdString(), sessionFile);
    EXPECT_EQ(d.LogFileEdit()->text().toStdString(), docs + "/Velmora/nightly_copy.log");
    EXPECT_EQ(d.BatchFileEdit()->text().toStdString(), script);
    d.ScheduleButton()->click();
  }));
  driver.Steps.push_back(TModalDriver::On<TTaskListDialog>([&](TTaskListDialog& list) {
    // The wizard opens over the list once the crontab has been read.
    ASSERT_TRUE(test::WaitFor([&] { return list.Model().rowCount() == 1 && !list.IsBusy(); }, 20000));
    list.findChild<QPushButton*>("btnClose")->click();
  }));
  driver.Steps.push_back(TModalDriver::On<TTaskWizard>([&](TTaskWizard& w) {
    EXPECT_EQ(w.ProgramEdit()->text().toStdString(), script);
    w.restart();
    w.NameEdit()->setText("Nightly copy");
    w.next();
    w.next();  // daily
    w.TimeEdit()->setTime(QTime(2, 30));
    w.accept();
  }));
  ASSERT_TRUE(manager.SaveAs(*session));
  EXPECT_TRUE(driver.Steps.empty());
  EXPECT_EQ(driver.Shown, (QStringList{"SessionSaveDlg", "LogonBatchFileCreateDlg", "TaskListForm", "NewTaskWizard"}));
  EXPECT_TRUE(prompts.Shown.isEmpty()) << prompts.Shown.join("\n").toStdString();
  EXPECT_THAT(ReadFile(sessionFile), HasSubstr("[TargetDB]"));
  EXPECT_THAT(ReadFile(sessionFile), Not(HasSubstr("Password=" + Pg.password + "\n")));  // enciphered

  // The entry as cron reads it: five time fields, then the command for sh.
  auto task = TCronTaskScheduler(crontab.Command).Find("Nightly copy");
  ASSERT_TRUE(task);
  ASSERT_EQ(task->Line.rfind("30 2 * * * ", 0), 0u) << task->Line;
  std::vector<std::string> argv = {
      "/usr/bin/env",       "-i",           "-C", "/", "HOME=" + Dir.File("home"), "LOGNAME=velmora",
      "PATH=/usr/bin:/bin", "SHELL=/bin/sh"};
  // The ODBC drivers this test run registered, as the machine's own would be.
  if (const char* odbc = std::getenv("ODBCSYSINI")) argv.push_back(std::string("ODBCSYSINI=") + odbc);
  argv.insert(argv.end(), {"/bin/sh", "-c", task->Line.substr(11)});
  TProcessResult run = RunProcess(argv);
  EXPECT_EQ(run.ExitStatus, 0) << run.Output << run.Errors;

  // Target rows against source rows, table by table.
  for (const char* table : {"DEPARTMENT", "EMPLOYEE", "PROJECT", "EMP_ACT"}) {
    SCOPED_TRACE(table);
    const std::string sourceRows =
        Trim(RunProcess({"sqlite3", source, std::string("select count(*) from ") + table}).Output);
    EXPECT_NE(sourceRows, "0");
    EXPECT_EQ(PgValue("select count(*) from " + Schema + ".\"" + table + "\""), sourceRows);
  }
  EXPECT_EQ(PgValue("select \"LASTNAME\" from " + Schema + ".\"EMPLOYEE\" where \"EMPNO\"='000120'"), "O'CONNELL");
  EXPECT_THAT(ReadFile(docs + "/Velmora/nightly_copy.log"), HasSubstr("Total Convert Records: 60"));
  // The task list now shows the run.
  auto entries = ReadTaskEntries(TCronTaskScheduler(crontab.Command).List());
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_TRUE(entries[0].Stamp);
  EXPECT_EQ(TTaskListModel::StatusText(entries[0]), "Succeeded");
}

}  // namespace
}  // namespace velmora
