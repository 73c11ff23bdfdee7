#pragma once
//! The rows of the "Task Scheduler" list: each task of the crontab layer with
//! what its run script's stamp says of its last run, and the texts of the
//! columns "Name", "Schedule", "Next Run Time", "Last Run Time", "Status",
//! "Creator". GUI thread only, except ReadTaskEntries.

#include <QAbstractTableModel>
#include <ctime>
#include <optional>
#include <vector>

#include "batch/CronTaskScheduler.h"
#include "batch/RunScript.h"

namespace velmora {

//! One row: the task, and what its program left of its last run.
struct TTaskListEntry {
  TScheduledTask Task;
  //! The stamp of the last run; none when it never ended a run or its program
  //! writes none.
  std::optional<TRunStamp> Stamp;
  //! The program is a run script of this program (one that writes a stamp),
  //! so a missing stamp means that it has not run yet.
  bool RunScript = false;
};

//! The tasks with their stamps (reads files; any thread).
std::vector<TTaskListEntry> ReadTaskEntries(std::vector<TScheduledTask> tasks);

//! The login name of the user whose crontab holds the tasks.
QString CurrentUserName();

class TTaskListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColumn { colName, colSchedule, colNextRun, colLastRun, colStatus, colCreator, colCount };

  explicit TTaskListModel(QObject* parent = nullptr);

  //! Replaces the rows; next run times are computed from now.
  void SetEntries(std::vector<TTaskListEntry> entries, std::time_t now);
  //! The row's entry, or null.
  const TTaskListEntry* Entry(int row) const;
  //! The row of the task called name, or -1.
  int RowOf(const std::string& name) const;
  //! The text of a cell (what data() shows).
  QString Text(int row, int column) const;

  //! "2026-01-02 02:30" (local time); "At next start-up"; "never" for a
  //! one-time task whose time has passed; "unknown" for a schedule edited by hand.
  static QString NextRunText(const TTaskTrigger& trigger, std::time_t now);
  //! The stamp's time ("2026-01-02 02:30:05"), else "never" for a run
  //! script, else "unknown".
  static QString LastRunText(const TTaskListEntry& entry);
  //! "Succeeded", "Rows rejected (exit status 3)" (a run script),
  //! "Failed (exit status N)"; "unknown" without a stamp.
  static QString StatusText(const TTaskListEntry& entry);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<TTaskListEntry> Entries_;
  std::time_t Now_ = 0;
  QString Creator_;
};

}  // namespace velmora
