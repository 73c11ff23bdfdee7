#pragma once
//! "Task Scheduler": the scheduled tasks of the user's crontab with "Name",
//! "Schedule", "Next Run Time", "Last Run Time", "Status", "Creator", and the
//! buttons "Refresh", "Properties", "New Task", "Run", "Delete", "Close".
//!
//! Every call of crontab (and the reading of the run stamps) runs on a
//! worker thread; while one runs the dialog shows that it is busy, its other
//! buttons are disabled and Close stays enabled. Each job ends by listing the
//! tasks again. A job left running when the dialog closes finishes on its own
//! (it holds copies only) and its result is dropped. GUI thread only.

#include <QDialog>
#include <QFutureWatcher>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "batch/CronTaskScheduler.h"
#include "ui/TaskListModel.h"

class QLabel;
class QPushButton;
class QTableView;

namespace velmora {

//! What a job on the worker thread hands back.
struct TTaskJobResult {
  QString Error;        //!< the job's error, or empty
  bool Listed = false;  //!< Entries holds the tasks listed after the job
  std::vector<TTaskListEntry> Entries;
};

class TTaskListDialog : public QDialog {
  Q_OBJECT
 public:
  //! The scheduler is copied (it is a crontab command and a clock). Lists
  //! the tasks at once, in the background.
  explicit TTaskListDialog(const TCronTaskScheduler& scheduler, QWidget* parent = nullptr);
  ~TTaskListDialog() override;

  //! The new-task wizard with the program preset (empty: this program); on
  //! Finish the task is created in the background and the list refreshed.
  //! While a job runs, the wizard opens once it has ended (its name check
  //! needs the current list).
  void NewTask(const QString& program = {});
  //! Lists the tasks again.
  void Refresh();
  //! The wizard for the selected task; on Finish the task is changed.
  void Properties();
  //! Starts the selected task's program now (detached).
  void RunSelected();
  //! Asks, then deletes the selected task.
  void DeleteSelected();

  //! True while a job runs.
  bool IsBusy() const;
  //! The clock for next run times (tests).
  void SetClock(std::function<std::time_t()> now) { Now_ = std::move(now); }
  TTaskListModel& Model() { return Model_; }
  QTableView* View() const { return View_; }
  //! Selects the task's row; false when it is not listed.
  bool Select(const std::string& name);

 signals:
  //! A job ended and its result is shown.
  void Idle();

 private:
  using TJob = std::function<void(TCronTaskScheduler&)>;
  //! Runs job (then a listing) on a worker thread, busyText shown meanwhile.
  void Start(const QString& busyText, TJob job);
  void Finished();
  void UpdateButtons();
  const TTaskListEntry* Selected() const;
  std::vector<std::string> Names() const;

  TCronTaskScheduler Scheduler_;
  std::optional<QString> PendingNewTask_;
  std::function<std::time_t()> Now_;
  TTaskListModel Model_;
  QFutureWatcher<TTaskJobResult> Watcher_;
  QTableView* View_;
  QLabel* LblBusy_;
  QPushButton* BtnRefresh_;
  QPushButton* BtnProperties_;
  QPushButton* BtnNewTask_;
  QPushButton* BtnRun_;
  QPushButton* BtnDelete_;
  QPushButton* BtnClose_;
};

}  // namespace velmora
