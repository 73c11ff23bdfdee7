// The screenshot tour's shots of session saving, the run-script dialog, the
// task list with two tasks and the task wizard. The task list runs over a
// crontab stand-in in a scratch folder: the tour never reads or changes the
// user's crontab.
#include <sys/stat.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeEdit>
#include <ctime>
#include <memory>

#include "app/App.h"
#include "base/Folders.h"
#include "batch/BatchFileCreator.h"
#include "batch/RunScript.h"
#include "batch/SessionSaver.h"
#include "ui/BatchFileDialog.h"
#include "ui/MainWindow.h"
#include "ui/ScreenshotTour.h"
#include "ui/SessionSaveDialog.h"
#include "ui/TaskListDialog.h"
#include "ui/TaskWizard.h"

namespace velmora {
namespace {

// The models outlive their dialogs, which the tour closes after the grab.
std::unique_ptr<TSessionSaveDialogModel> SaveModel;
// Each shot assigns a fresh model here, which destroys the one from an earlier run. Any dialog
// bound to that model must be closed by then, since the dialog holds the model by reference.
std::unique_ptr<TBatchFileDialogModel> BatchModel;

// The scratch folder of the shots: a crontab stand-in and two run scripts.
QTemporaryDir& Scratch() {
  // The folder is made on first use and shared by every shot in this file. QTemporaryDir removes
  // it and its files when it is destroyed at program exit.
  static QTemporaryDir dir;
  return dir;
}

std::string ScratchFile(const char* name) {
  return QDir(Scratch().path()).filePath(QString::fromLatin1(name)).toStdString();
}

// Writes the text, truncating any earlier file, then sets mode 0700 (owner read, write, execute).
// If the open fails, the file is left unwritten but chmod still runs.
void WriteExecutable(const std::string& path, const std::string& text) {
  QFile f(QString::fromStdString(path));
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.c_str(), static_cast<qint64>(text.size()));
  f.close();
  ::chmod(path.c_str(), 0700);
}

// A crontab command that keeps the crontab in a scratch file.
TCronTaskScheduler StandInScheduler() {
  // The script answers "crontab -l" by printing the table file, printing nothing and succeeding
  // before the first write. It answers "crontab -" by storing standard input in the table file, so
  // the scheduler lists and replaces only the scratch table. Each call rewrites the script but
  // keeps the table, so later shots see the tasks created by earlier ones.
  const std::string command = ScratchFile("crontab"), tab = ScratchFile("crontab.txt");
  WriteExecutable(command, "#!/bin/sh\ncase \"$1\" in -l) cat '" + tab + "' 2>/dev/null || true ;; -) cat >'" + tab +
                               "' ;; esac\n");
  return TCronTaskScheduler(command);
}

std::string Documents() {
  std::string docs = DocumentsFolder();
  // Falls back to a fixed home path when no documents folder is known, so the shown session paths
  // never start with a bare "/Velmora".
  return (docs.empty() ? std::string("/home/user/Documents") : docs) + "/Velmora";
}

void WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  // Polls for at most 10 seconds, handling events in 20 ms slices with a 5 ms sleep between them.
  // On timeout it returns without telling the caller.
  while (!done() && t.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

QWidget* ShotSaveSession(TShotContext& c) {
  SaveModel = std::make_unique<TSessionSaveDialogModel>(TConvertApp::BatchUI());
  SaveModel->FileName = "nightly copy";
  SaveModel->Filter = "Import From Table Session(*.uld)|*.uld";
  SaveModel->DefaultExt = "uld";
  SaveModel->DescriptionLabel = "Save Session (From : SQLite: sample.sqlite, Table: EMPLOYEE  To : Table: main.STAFF)";
  auto* dialog = new TSessionSaveDialog(*SaveModel, &c.MainWindow);
  // The dialog deletes itself on close, but SaveModel keeps the model alive, so the reference the
  // dialog holds stays valid while it is open.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  return dialog;
}

QWidget* ShotCreateBatchFile(TShotContext& c) {
  auto& app = TConvertApp::ConvertApp();
  BatchModel = std::make_unique<TBatchFileDialogModel>(TConvertApp::BatchUI(), app.GetSourceLogonOption(),
                                                       app.GetDestLogonOption());
  BatchModel->FillPanels();
  // The model's paths are preset from this session file, e.g.
  // <documents>/Velmora/nightly_copy.uld.
  BatchModel->PresetForSession(Documents() + "/nightly_copy.uld");
  auto* dialog = new TBatchFileDialog(*BatchModel, &c.MainWindow);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  return dialog;
}

QWidget* ShotTaskList(TShotContext& c) {
  TCronTaskScheduler scheduler = StandInScheduler();
  // Two run scripts; the first ran last night and succeeded.
  const std::string nightly = ScratchFile("nightly_copy.sh"), weekly = ScratchFile("weekly_staff.sh");
  WriteExecutable(nightly, RunScriptText("/usr/bin/velmora", {"session=" + Documents() + "/nightly_copy.uld"}));
  WriteExecutable(weekly, RunScriptText("/usr/bin/velmora", {"session=" + Documents() + "/weekly_staff.uld"}));
  const std::time_t ranAt = std::time(nullptr) - 8 * 3600;
  // The stamp holds a time eight hours before now, in seconds, followed by status 0, so the list
  // shows the nightly task as having run and succeeded.
  WriteExecutable(RunStampPath(nightly), std::to_string(static_cast<long long>(ranAt)) + " 0\n");
  TScheduledTask first;
  first.Name = "Nightly copy";
  first.Trigger = TTaskTrigger::Daily(2, 30);
  first.Command = {nightly};
  TScheduledTask second;
  second.Name = "Weekly staff";
  // The task runs on week days 1 and 4 at 22:00; the wizard shot checks the same two day boxes.
  second.Trigger = TTaskTrigger::Weekly(WeekDayBit(1) | WeekDayBit(4), 22, 0);
  second.Command = {weekly};
  scheduler.Create(first);
  scheduler.Create(second);
  auto* list = new TTaskListDialog(scheduler, &c.MainWindow);
  list->setAttribute(Qt::WA_DeleteOnClose);
  list->show();
  // Selecting waits until the list is no longer busy, so the task rows exist when "Nightly copy"
  // is looked up.
  WaitUntil([list] { return !list->IsBusy(); });
  list->Select("Nightly copy");
  return list;
}

QWidget* ShotTaskWizard(TShotContext& c) {
  // The wizard gets its own scheduler over the same scratch table, and it is pointed at the script
  // that ShotTaskList wrote into the shared folder.
  auto* wizard = new TTaskWizard(StandInScheduler(), {}, &c.MainWindow);
  wizard->setAttribute(Qt::WA_DeleteOnClose);
  wizard->show();
  wizard->SetProgram(QString::fromStdString(ScratchFile("nightly_copy.sh")));
  wizard->NameEdit()->setText(QStringLiteral("Weekly staff"));
  // The order of steps matters: the name goes on the first page, the trigger kind on the second,
  // and the day boxes and time are set on the page reached after choosing weekly.
  wizard->next();
  wizard->TriggerGroup()->button(static_cast<int>(TTriggerKind::tkWeekly))->setChecked(true);
  wizard->next();
  for (int d = 0; d < 7; ++d) wizard->WeekDayBox(d)->setChecked(d == 1 || d == 4);
  wizard->TimeEdit()->setTime(QTime(22, 0));
  return wizard;
}

}  // namespace

// The order values 60 to 63 above kLoggedOnOrder give these four shots consecutive places in that
// sequence.
VELMORA_SCREENSHOT(saveSession, "save-session", kLoggedOnOrder + 60, ShotSaveSession);
VELMORA_SCREENSHOT(createBatchFile, "create-batch-file", kLoggedOnOrder + 61, ShotCreateBatchFile);
VELMORA_SCREENSHOT(taskList, "task-list", kLoggedOnOrder + 62, ShotTaskList);
VELMORA_SCREENSHOT(taskWizard, "task-wizard", kLoggedOnOrder + 63, ShotTaskWizard);

}  // namespace velmora
