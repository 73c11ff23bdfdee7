#pragma once
//! The window side's answer to what session saving and run scripts ask of a
//! person (TBatchUI): questions and messages through the prompter, the "Save
//! Session" and "Create Batch File" dialogs, the program's own text viewer
//! for a script just written (never the desktop's opener, which could run
//! it), and the task list over the user's crontab. Installed at start-up,
//! before the application object is built. Holds no Qt object, so it can be
//! made before the QApplication. GUI thread only.

#include <functional>

#include "batch/BatchUI.h"
#include "batch/CronTaskScheduler.h"

class QWidget;

namespace velmora {

class TQtBatchUI : public TBatchUI {
 public:
  bool Confirm(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  void ShowSaveDialog(TSessionSaveDialogModel& model) override;
  void ShowBatchDialog(TBatchFileDialogModel& model) override;
  //! Shows the file read-only in the program's own viewer.
  void OpenTextFile(const std::string& path) override;
  //! The task list, with the new-task wizard preset to program.
  void ShowTaskList(const std::string& program) override;

  //! The scheduler the task lists use; default: TCronTaskScheduler() (the
  //! default crontab command, see TCronTaskScheduler::SetDefaultCrontabCommand).
  void SetSchedulerFactory(std::function<TCronTaskScheduler()> factory) { Scheduler_ = std::move(factory); }
  TCronTaskScheduler Scheduler() const;

 private:
  std::function<TCronTaskScheduler()> Scheduler_;
};

//! "Create Batch File" of the Tools menu: the run-script dialog with empty
//! names, through the application's run-script creator (the window's logons
//! in its panels); one without logons when there is no application object.
void ShowCreateBatchFile();

//! "Scheduled Tasks" of the Tools menu: the task list alone, over the
//! scheduler of the installed TQtBatchUI (the default one without it).
void ShowScheduledTasks();

//! The window the dialogs belong to: the active modal dialog, else the active
//! window (may be null).
QWidget* DialogParent();

}  // namespace velmora
