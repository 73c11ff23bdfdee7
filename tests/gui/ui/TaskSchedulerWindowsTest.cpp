// The "Task Scheduler" list and the "Scheduled task wizard" over a crontab
// stand-in: tasks created, listed, run, changed and deleted as a person
// would, every crontab call on a worker thread, foreign lines kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>
#include <filesystem>

#include "CrontabStandIn.h"
#include "ModalDriver.h"
#include "RecordingPrompter.h"
#include "batch/RunScript.h"
#include "support/TestEnv.h"
#include "ui/BatchFileDialog.h"
#include "ui/MainWindow.h"
#include "ui/QtBatchUI.h"
#include "ui/TaskListDialog.h"
#include "ui/TaskWizard.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::ReadFile;
using test::TModalDriver;
using test::WriteFile;
using ::testing::HasSubstr;

std::time_t LocalTimeOf(int y, int mo, int d, int h, int mi) {
  std::tm t{};
  t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_isdst = -1;
  return std::mktime(&t);
}

// Thursday, 1 January 2026, midnight: the clock of every test here.
const std::time_t kNow = LocalTimeOf(2026, 1, 1, 0, 0);

const std::string kForeign =
    "# m h dom mon dow command\n"
    "MAILTO=\"\"\n"
    "*/5 * * * * /usr/bin/backup --quiet   # keep me\n"
    "\n"
    "# velmora-task: orphan marker whose line went\n";

class TaskSchedulerWindows : public ::testing::Test {
 protected:
  test::ScopedTempDir Dir;
  test::TCrontabStandIn Crontab{Dir};
  test::TRecordingPrompter Prompts;
  std::string Script = Dir.File("run dir/nightly.sh");
  std::string Args = Dir.File("args.txt");

  void SetUp() override {
    fs::create_directories(Dir.File("run dir"));
    // A run script whose program records its arguments and ends with 3.
    const std::string program = Dir.File("run dir/program");
    WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >'" + Args + "'\nexit 3\n");
    ::chmod(program.c_str(), 0700);
    WriteFile(Script, RunScriptText(program, {"session=/s/a b.uld"}));
    ::chmod(Script.c_str(), 0700);
    WriteFile(Crontab.TabFile, kForeign);
  }

  TCronTaskScheduler Scheduler() {
    TCronTaskScheduler s(Crontab.Command);
    s.SetClock([] { return kNow; });
    return s;
  }

  // Waits until the list's job has ended.
  static void WaitIdle(TTaskListDialog& list) {
    ASSERT_TRUE(test::WaitFor([&] { return !list.IsBusy(); }, 20000)) << "the crontab job did not end";
  }

  // A wizard step that fills in a task and finishes.
  static TModalDriver::TStep Fill(const QString& name, TTriggerKind kind, std::function<void(TTaskWizard&)> when,
                                  const QString& program = {}) {
    return TModalDriver::On<TTaskWizard>([=](TTaskWizard& w) {
      w.restart();
      if (!program.isEmpty()) w.ProgramEdit()->setText(program);
      w.NameEdit()->setText(name);
      w.next();
      w.TriggerGroup()->button(static_cast<int>(kind))->setChecked(true);
      if (kind != TTriggerKind::tkStartup) w.next();
      if (when) when(w);
      w.accept();
    });
  }
};

// From "Create && Schedule Task" on: the wizard opens preset to the script,
// the task is created and listed; each trigger's next run time; Run starts
// the script and its stamp shows the time and the status; Properties
// changes it, Delete asks first; the foreign lines stay byte for byte.
TEST_F(TaskSchedulerWindows, CreateListRunEditDelete) {
  TQtBatchUI ui;
  ui.SetSchedulerFactory([this] { return Scheduler(); });
  TModalDriver driver;
  // The list: more tasks through "New Task", one per trigger.
  std::vector<std::vector<std::string>> rows;
  driver.Steps.push_back(TModalDriver::On<TTaskListDialog>([&](TTaskListDialog& list) {
    EXPECT_EQ(list.windowTitle(), "Task Scheduler");
    list.SetClock([] { return kNow; });
    ASSERT_TRUE(test::WaitFor([&] { return list.Model().rowCount() == 1 && !list.IsBusy(); }, 20000));
    const QString script = QString::fromStdString(Script);
    TModalDriver& d = driver;
    d.Steps.push_back(Fill(
        "Weekly", TTriggerKind::tkWeekly,
        [](TTaskWizard& w) {
          for (int day = 0; day < 7; ++day) w.WeekDayBox(day)->setChecked(day == 1 || day == 5);
          w.TimeEdit()->setTime(QTime(2, 30));
        },
        script));
    d.Steps.push_back(Fill(
        "Monthly", TTriggerKind::tkMonthly,
        [](TTaskWizard& w) {
          w.DayOfMonthEdit()->setValue(31);
          w.TimeEdit()->setTime(QTime(23, 59));
        },
        script));
    d.Steps.push_back(Fill(
        "Once", TTriggerKind::tkOnce,
        [](TTaskWizard& w) {
          w.DateEdit()->setDate(QDate(2026, 3, 1));
          w.TimeEdit()->setTime(QTime(6, 0));
        },
        script));
    d.Steps.push_back(Fill("Boot", TTriggerKind::tkStartup, {}, script));
    for (int i = 0; i < 4; ++i) {
      list.findChild<QPushButton*>("btnNewTask")->click();
      WaitIdle(list);
    }
    for (int r = 0; r < list.Model().rowCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < TTaskListModel::colCount; ++c) row.push_back(list.Model().Text(r, c).toStdString());
      rows.push_back(row);
    }

    // Run now: the script runs detached; once it has ended, Refresh shows its stamp.
    ASSERT_TRUE(list.Select("Nightly copy"));
    long long before = static_cast<long long>(std::time(nullptr));
    list.findChild<QPushButton*>("btnRun")->click();
    WaitIdle(list);
    ASSERT_TRUE(test::WaitFor([&] { return ReadRunStamp(Script).has_value(); }, 20000));
    list.findChild<QPushButton*>("btnRefresh")->click();
    WaitIdle(list);
    const int row = list.Model().RowOf("Nightly copy");
    const auto stamp = ReadRunStamp(Script);
    EXPECT_GE(stamp->Time, before);
    EXPECT_EQ(list.Model().Text(row, TTaskListModel::colLastRun),
              QDateTime::fromSecsSinceEpoch(stamp->Time).toString("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(list.Model().Text(row, TTaskListModel::colStatus), "Rows rejected (exit status 3)");
    EXPECT_EQ(ReadFile(Args), "session=/s/a b.uld\n");

    // Properties: the daily task becomes a weekly one on Sundays, renamed.
    ASSERT_TRUE(list.Select("Nightly copy"));
    d.Steps.push_back(TModalDriver::On<TTaskWizard>([](TTaskWizard& w) {
      EXPECT_EQ(w.NameEdit()->text(), "Nightly copy");
      EXPECT_EQ(w.TimeEdit()->time(), QTime(2, 30));
      w.restart();
      w.NameEdit()->setText("Sunday copy");
      w.next();
      w.TriggerGroup()->button(static_cast<int>(TTriggerKind::tkWeekly))->setChecked(true);
      w.next();
      for (int day = 0; day < 7; ++day) w.WeekDayBox(day)->setChecked(day == 0);
      w.accept();
    }));
    list.findChild<QPushButton*>("btnProperties")->click();
    WaitIdle(list);
    EXPECT_EQ(list.Model().RowOf("Nightly copy"), -1);
    EXPECT_EQ(list.Model().Text(list.Model().RowOf("Sunday copy"), TTaskListModel::colSchedule),
              "Every week on Sun at 02:30");

    // Delete asks first: No keeps the task, Yes removes it.
    for (auto answer : {TPrompter::TAnswer::No, TPrompter::TAnswer::Yes}) {
      ASSERT_TRUE(list.Select("Sunday copy"));
      Prompts.Answers.push_back(answer);
      list.findChild<QPushButton*>("btnDelete")->click();
      WaitIdle(list);
    }
    EXPECT_EQ(list.Model().RowOf("Sunday copy"), -1);
    EXPECT_EQ(Prompts.Shown.count("question: Velmora: Delete the scheduled task \"Sunday copy\"?"), 2);
    EXPECT_EQ(list.Model().rowCount(), 4);
    list.findChild<QPushButton*>("btnClose")->click();
  }));

  // The wizard opens over the list once the list has been read.
  driver.Steps.push_back(TModalDriver::On<TTaskWizard>([&](TTaskWizard& w) {
    EXPECT_EQ(w.windowTitle(), "Scheduled task wizard");
    EXPECT_EQ(w.ProgramEdit()->text().toStdString(), Script);
    w.restart();
    w.NameEdit()->setText("Nightly copy");
    w.next();
    w.TriggerGroup()->button(static_cast<int>(TTriggerKind::tkDaily))->setChecked(true);
    w.next();
    w.TimeEdit()->setTime(QTime(2, 30));
    w.accept();
  }));
  ui.ShowTaskList(Script);
  EXPECT_TRUE(driver.Steps.empty());
  EXPECT_TRUE(Prompts.Shown.filter("error:").isEmpty()) << Prompts.Shown.join("\n").toStdString();

  const std::string user = CurrentUserName().toStdString();
  using R = std::vector<std::string>;
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (R{"Nightly copy", "Every day at 02:30", "2026-01-01 02:30", "never", "unknown", user}));
  EXPECT_EQ(rows[1], (R{"Weekly", "Every week on Mon, Fri at 02:30", "2026-01-02 02:30", "never", "unknown", user}));
  EXPECT_EQ(rows[2], (R{"Monthly", "Every month on day 31 at 23:59", "2026-01-31 23:59", "never", "unknown", user}));
  EXPECT_EQ(rows[3], (R{"Once", "Once on 2026-03-01 at 06:00", "2026-03-01 06:00", "never", "unknown", user}));
  EXPECT_EQ(rows[4], (R{"Boot", "At start-up", "At next start-up", "never", "unknown", user}));

  // What is left: the foreign lines as they were, then the four tasks.
  const std::string tab = ReadFile(Crontab.TabFile);
  EXPECT_EQ(tab.substr(0, kForeign.size()), kForeign);
  EXPECT_THAT(tab, HasSubstr("# velmora-task: Weekly\n30 2 * * 1,5 '" + Script + "'\n"));
  EXPECT_THAT(tab, ::testing::Not(HasSubstr("copy")));
}

// The wizard refuses what cannot be scheduled, with the reason, and stays
// on its page.
TEST_F(TaskSchedulerWindows, WizardRefusals) {
  WriteFile(Crontab.TabFile, "# velmora-task: Taken\n0 1 * * * '/bin/true'\n");
  const QString script = QString::fromStdString(Script);
  struct Case {
    const char* Label;
    QString Name, Program;
    TTriggerKind Kind;
    std::function<void(TTaskWizard&)> When;
    QString Message;
  };
  const Case cases[] = {
      {"no name", "  ", script, TTriggerKind::tkDaily, {}, "Please enter a task name."},
      {"taken", "Taken", script, TTriggerKind::tkDaily, {}, "A scheduled task named \"Taken\" already exists."},
      {"no program", "A", "", TTriggerKind::tkDaily, {}, "Please enter the program to start."},
      {"relative",
       "A",
       "run dir/nightly.sh",
       TTriggerKind::tkDaily,
       {},
       "The program to start must be given with its full path: \"run dir/nightly.sh\"."},
      {"missing",
       "A",
       script + ".gone",
       TTriggerKind::tkDaily,
       {},
       "The program \"" + script + ".gone\" does not exist or cannot be run."},
      {"no week day", "A", script, TTriggerKind::tkWeekly,
       [](TTaskWizard& w) {
         for (int d = 0; d < 7; ++d) w.WeekDayBox(d)->setChecked(false);
       },
       "Choose at least one week day for task \"A\"."},
      {"past", "A", script, TTriggerKind::tkOnce,
       [](TTaskWizard& w) {
         w.DateEdit()->setDate(QDate(2025, 12, 31));
         w.TimeEdit()->setTime(QTime(23, 0));
       },
       "The time 2025-12-31 23:00 of task \"A\" has already passed."},
  };
  TTaskListDialog list(Scheduler());
  WaitIdle(list);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    Prompts.Shown.clear();
    TModalDriver driver;
    driver.Steps.push_back(TModalDriver::On<TTaskWizard>([&](TTaskWizard& w) {
      w.restart();
      w.ProgramEdit()->setText(c.Program);
      w.NameEdit()->setText(c.Name);
      w.next();
      if (w.currentId() == TTaskWizard::pgProgram) return;  // refused on the first page
      w.TriggerGroup()->button(static_cast<int>(c.Kind))->setChecked(true);
      w.next();
      if (c.When) c.When(w);
      w.accept();
    }));
    list.NewTask(c.Program);
    EXPECT_EQ(Prompts.Shown, QStringList{"warning: Velmora: " + c.Message});
    EXPECT_FALSE(list.IsBusy());  // nothing was started
  }
  EXPECT_EQ(ReadFile(Crontab.TabFile), "# velmora-task: Taken\n0 1 * * * '/bin/true'\n");
}

// While crontab runs, the window is busy but answers: its buttons wait,
// Close does not. A failing crontab is said, and the list stays.
TEST_F(TaskSchedulerWindows, BusyWhileCrontabRunsAndErrorsAreShown) {
  WriteFile(Crontab.Gate, "");
  TTaskListDialog list(Scheduler());
  list.show();
  EXPECT_TRUE(list.IsBusy());
  for (const char* name : {"btnRefresh", "btnNewTask", "btnRun", "btnDelete", "btnProperties"})
    EXPECT_FALSE(list.findChild<QPushButton*>(name)->isEnabled()) << name;
  EXPECT_TRUE(list.findChild<QPushButton*>("btnClose")->isEnabled());
  test::WaitFor([] { return false; }, 50);  // the event loop runs meanwhile
  EXPECT_TRUE(list.IsBusy());
  fs::remove(Crontab.Gate);
  WaitIdle(list);
  EXPECT_TRUE(list.findChild<QPushButton*>("btnRefresh")->isEnabled());
  EXPECT_EQ(list.Model().rowCount(), 0);

  ::chmod(Crontab.Command.c_str(), 0600);  // the crontab command cannot run
  list.Refresh();
  WaitIdle(list);
  ASSERT_EQ(Prompts.Shown.size(), 1);
  EXPECT_THAT(Prompts.Shown[0].toStdString(), HasSubstr("error: Velmora: Cannot run \"" + Crontab.Command + "\""));
}

// The main window's "Create Batch File" and "Scheduled Tasks" lead to these
// windows (over the crontab of the default crontab command, here the
// stand-in).
TEST_F(TaskSchedulerWindows, MainWindowLeadsHere) {
  struct DefaultCrontab {
    std::string Saved = TCronTaskScheduler::DefaultCrontabCommand();
    explicit DefaultCrontab(const std::string& command) { TCronTaskScheduler::SetDefaultCrontabCommand(command); }
    ~DefaultCrontab() { TCronTaskScheduler::SetDefaultCrontabCommand(Saved); }
  } standIn(Crontab.Command);
  TMainWindow w;
  TModalDriver driver;
  auto closeList = TModalDriver::On<TTaskListDialog>([](TTaskListDialog& list) {
    ASSERT_TRUE(test::WaitFor([&] { return !list.IsBusy(); }, 20000));
    list.findChild<QPushButton*>("btnClose")->click();
  });
  driver.Steps = {TModalDriver::On<TBatchFileDialog>([](TBatchFileDialog& d) { d.CancelButton()->click(); }),
                  closeList};
  for (const char* name : {"actCreateBatchFile", "actScheduledTasks"}) {
    w.Action(name)->setEnabled(true);
    w.Action(name)->trigger();
  }
  EXPECT_EQ(driver.Shown, (QStringList{"LogonBatchFileCreateDlg", "TaskListForm"}));
  EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Shown.join("\n").toStdString();
}

}  // namespace
}  // namespace velmora
