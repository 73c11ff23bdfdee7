/*
 * Answers the batch layer's questions with dialogs parented to the active window, each shown
 * through RunModal so that tests can drive it. Also supplies the Tools menu entries for run
 * scripts and scheduled tasks, which prefer the application's objects and fall back to local ones
 * when those are absent.
 */
#include "ui/QtBatchUI.h"

#include <QApplication>

#include "app/App.h"
#include "batch/BatchFileCreator.h"
#include "dbaccess/dialogs/Prompter.h"
#include "ui/BatchFileDialog.h"
#include "ui/SessionSaveDialog.h"
#include "ui/TaskListDialog.h"
#include "ui/TextViewerDialog.h"
#include "wizard/WizardSupport.h"

namespace velmora {

QWidget* DialogParent() {
  // An open modal dialog comes first, so a new dialog opens over it instead of behind it.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

bool TQtBatchUI::Confirm(const std::string& text) {
  return Prompter().Question(DialogParent(), AppTitle(), QString::fromStdString(text));
}

void TQtBatchUI::ShowMessage(const std::string& text) {
  Prompter().Information(DialogParent(), AppTitle(), QString::fromStdString(text));
}

void TQtBatchUI::ShowSaveDialog(TSessionSaveDialogModel& model) {
  TSessionSaveDialog dialog(model, DialogParent());
  RunModal(dialog);
}

void TQtBatchUI::ShowBatchDialog(TBatchFileDialogModel& model) {
  TBatchFileDialog dialog(model, DialogParent());
  RunModal(dialog);
}

void TQtBatchUI::OpenTextFile(const std::string& path) {
  TTextViewerDialog viewer(QString::fromStdString(path), DialogParent());
  RunModal(viewer);
}

// Without a factory the scheduler is default-constructed.
TCronTaskScheduler TQtBatchUI::Scheduler() const { return Scheduler_ ? Scheduler_() : TCronTaskScheduler(); }

void ShowCreateBatchFile() {
  // The application's creator is used when there is one, since it holds the window's logons.
  if (TApp::HasInstance())
    if (auto* app = dynamic_cast<TConvertApp*>(&TApp::Instance()); app && app->LogonBatchFileCreator()) {
      app->LogonBatchFileCreator()->Execute();
      return;
    }
  // No application object (a window made on its own): ask through the
  // window's dialogs all the same.
  static TQtBatchUI windowUI;
  TBatchUI* ui = &TConvertApp::BatchUI();
  // When the installed batch UI is not a TQtBatchUI, the function-local static one is used
  // instead, so the questions still appear as dialogs.
  if (!dynamic_cast<TQtBatchUI*>(ui)) ui = &windowUI;
  TLogonBatchFileCreator creator(*ui, nullptr, nullptr);
  creator.Execute();
}

void ShowScheduledTasks() {
  // A batch UI of any other type leaves the list on a default-constructed scheduler.
  auto* ui = dynamic_cast<TQtBatchUI*>(&TConvertApp::BatchUI());
  TTaskListDialog list(ui ? ui->Scheduler() : TCronTaskScheduler(), DialogParent());
  RunModal(list);
}

void TQtBatchUI::ShowTaskList(const std::string& program) {
  TTaskListDialog list(Scheduler(), DialogParent());
  list.NewTask(QString::fromStdString(program));
  RunModal(list);
}

}  // namespace velmora
