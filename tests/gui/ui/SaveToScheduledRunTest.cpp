// From a wizard to a nightly job without a terminal: the wizard's "Save
// Session" with "Save && Make Batch File", "Create Batch File" with "Create
// && Schedule Task", the task wizard and the task list over a crontab
// stand-in; then the crontab entry runs as cron runs it (bare environment,
// working folder /) and the target holds the source's rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <cstdlib>
#include <filesystem>

#include "CrontabStandIn.h"
#include "ModalDriver.h"
#include "RecordingPrompter.h"
#include "batch/BatchFileCreator.h"
#include "batch/Process.h"
#include "batch/RunScript.h"
#include "batch/SessionManager.h"
#include "dbaccess/DBLogon.h"
#include "session/RunTestSupport.h"
#include "ui/BatchFileDialog.h"
#include "ui/QtBatchUI.h"
#include "ui/SessionSaveDialog.h"
#include "ui/TaskListDialog.h"
#include "ui/TaskWizard.h"
#include "wizard/ConvertSessionViewConfiguration.h"
#include "wizard/ConvertWizard.h"
#include "wizard/CreateTableDlg.h"
#include "wizard/controllers/TableDestController.h"
#include "wizard/controllers/TableSourceController.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::ReadFile;
using test::TModalDriver;
using ::testing::HasSubstr;
using ::testing::Not;

class SaveToScheduledRun : public test::RunTest {
 protected:
  void SetUp() override {
    test::RunTest::SetUp();
    OldData_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", Dir.File("data").c_str(), 1);
  }
  void TearDown() override {
    if (OldData_.empty())
      ::unsetenv("XDG_DATA_HOME");
    else
      ::setenv("XDG_DATA_HOME", OldData_.c_str(), 1);
    test::RunTest::TearDown();
  }
  static void Pick(QComboBox* combo, const std::string& text) {
    int i = combo->findText(QString::fromStdString(text));
    ASSERT_GE(i, 0) << text;
    combo->setCurrentIndex(i);
  }

 private:
  std::string OldData_;
};

TEST_F(SaveToScheduledRun, WizardToCronRunFillsTheTarget) {
  VELMORA_START_RUN("Sqlite", "Postgres");
  Src().ExecSQL("create table " + SrcTable("people") + " (id integer primary key, name varchar(20), born date)");
  for (int i = 1; i <= 7; ++i)
    Src().ExecSQL("insert into " + SrcTable("people") + " values (" + std::to_string(i) + ", 'O''Neil " +
                  std::to_string(i) + "', '2020-01-0" + std::to_string(i) + "')");

  test::TRecordingPrompter prompts;
  test::TCrontabStandIn crontab(Dir);
  TQtBatchUI ui;
  ui.SetSchedulerFactory([&] { return TCronTaskScheduler(crontab.Command); });
  // The run script logs on with what the window is logged on with.
  TLogonBatchFileCreator creator(ui, &SourceDBObjectFactory->GetLogon().Option(),
                                 &DestDBObjectFactory->GetLogon().Option());
  creator.Program = test::VelmoraExe();
  TSessionManager manager(ui, &creator);
  const std::string docs = Dir.File("my documents");
  manager.SetDocumentsFolder(docs);
  const std::string sessionFile = docs + "/Velmora/people_copy.uld";
  const std::string script = docs + "/Velmora/people_copy.sh";

  TModalDriver driver;
  // The wizard: the source table, a new target table of the same name.
  auto wizard = NewWizard("TableToTable", Factory, &manager);
  wizard->Open();
  Pick(wizard->Config().TableSource()->UI().cbbSourceTable, "people");
  wizard->Next();
  ASSERT_EQ(wizard->CurrentPage(), wizard->DestPage()) << prompts.Last().toStdString();
  auto* dest = wizard->Config().TableDest();
  Pick(dest->UI().cbbDestSchema, DstSchema());
  driver.Steps.push_back(TModalDriver::On<TCreateTableDlg>([](TCreateTableDlg& d) { d.accept(); }));
  dest->UI().btnNewTable->click();
  ASSERT_EQ(dest->UI().cbbDestTable->currentText(), "people") << prompts.Shown.join("\n").toStdString();
  wizard->Next();
  ASSERT_EQ(wizard->CurrentPage(), wizard->SummaryPage()) << prompts.Last().toStdString();

  // "Save Session" and on to the nightly job.
  driver.Steps.push_back(TModalDriver::On<TSessionSaveDialog>([](TSessionSaveDialog& d) {
    d.SessionFileEdit()->setText("people copy");
    d.SaveAndMakeBatchButton()->click();
  }));
  driver.Steps.push_back(TModalDriver::On<TBatchFileDialog>([&](TBatchFileDialog& d) {
    EXPECT_EQ(d.SessionFileEdit()->text().toStdString(), sessionFile);
    EXPECT_EQ(d.LogFileEdit()->text().toStdString(), docs + "/Velmora/people_copy.log");
    EXPECT_EQ(d.BatchFileEdit()->text().toStdString(), script);
    d.ScheduleButton()->click();
  }));
  driver.Steps.push_back(TModalDriver::On<TTaskListDialog>([&](TTaskListDialog& list) {
    // The task wizard opens over the list once the crontab has been read.
    ASSERT_TRUE(test::WaitFor([&] { return list.Model().rowCount() == 1 && !list.IsBusy(); }, 20000));
    list.findChild<QPushButton*>("btnClose")->click();
  }));
  driver.Steps.push_back(TModalDriver::On<TTaskWizard>([&](TTaskWizard& w) {
    EXPECT_EQ(w.ProgramEdit()->text().toStdString(), script);
    w.restart();
    w.NameEdit()->setText("People copy");
    w.next();
    w.next();  // daily
    w.TimeEdit()->setTime(QTime(2, 30));
    w.accept();
  }));
  ASSERT_TRUE(wizard->SaveSession());
  EXPECT_TRUE(driver.Steps.empty());
  EXPECT_EQ(driver.Shown, (QStringList{"CreateTableDlg", "SessionSaveDlg", "LogonBatchFileCreateDlg", "TaskListForm",
                                       "NewTaskWizard"}));
  EXPECT_TRUE(prompts.Shown.filter("error:").isEmpty()) << prompts.Shown.join("\n").toStdString();
  const std::string saved = ReadFile(sessionFile);
  EXPECT_THAT(saved, HasSubstr("[TargetDB]"));
  EXPECT_THAT(saved, Not(HasSubstr("Password=" + test::TestPg().password + "\n")));  // enciphered
  wizard.reset();
  const auto sourceRows = Rows(Src(), "select id, name, born from " + SrcTable("people") + " order by id");
  EXPECT_TRUE(Rows(Dst(), "select id from " + DstTable("people")).empty());

  // The entry as cron reads it: five time fields, then the command for sh.
  auto task = TCronTaskScheduler(crontab.Command).Find("People copy");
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

  EXPECT_EQ(Rows(Dst(), "select id, name, born from " + DstTable("people") + " order by id"), sourceRows);
  EXPECT_THAT(ReadFile(docs + "/Velmora/people_copy.log"), HasSubstr("Total Convert Records: 7"));
  // The task list now shows the run.
  auto entries = ReadTaskEntries(TCronTaskScheduler(crontab.Command).List());
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_TRUE(entries[0].Stamp);
  EXPECT_EQ(TTaskListModel::StatusText(entries[0]), "Succeeded");
}

}  // namespace
}  // namespace velmora
