/*
 * Turns the crontab's tasks into the rows of a table model. ReadTaskEntries pairs each task with
 * the stamp its run script left, and it may run off the GUI thread. SetEntries swaps all the rows
 * in with one model reset and stores the time used for next run times. The static text helpers
 * derive each column's text from a row. data() serves these texts for the display role and the
 * task's program as the Name column's tooltip.
 */
#include "ui/TaskListModel.h"

#include <pwd.h>
#include <unistd.h>

#include <QDateTime>

#include "app/ExitStatus.h"

namespace velmora {

std::vector<TTaskListEntry> ReadTaskEntries(std::vector<TScheduledTask> tasks) {
  std::vector<TTaskListEntry> entries;
  entries.reserve(tasks.size());
  for (auto& task : tasks) {
    TTaskListEntry e;
    // A task whose command was not parsed gets no stamp and RunScript false, so its last run and
    // status show "unknown".
    if (!task.Command.empty()) {
      e.RunScript = IsRunScript(task.Command[0]);
      // The stamp is read through Command[0] before the task is moved into the entry.
      if (e.RunScript) e.Stamp = ReadRunStamp(task.Command[0]);
    }
    e.Task = std::move(task);
    entries.push_back(std::move(e));
  }
  return entries;
}

QString CurrentUserName() {
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buf[4096];
  // If getpwuid_r fails or finds no entry, the numeric uid is shown instead, for example "1000".
  if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found) return QString::fromLocal8Bit(pw.pw_name);
  return QString::number(::getuid());
}

// The creator is looked up once, and every row's Creator column shows this one name.
TTaskListModel::TTaskListModel(QObject* parent) : QAbstractTableModel(parent), Creator_(CurrentUserName()) {}

void TTaskListModel::SetEntries(std::vector<TTaskListEntry> entries, std::time_t now) {
  beginResetModel();
  Entries_ = std::move(entries);
  // Storing now with the rows keeps the next run texts fixed between listings instead of moving
  // with the clock.
  Now_ = now;
  endResetModel();
}

const TTaskListEntry* TTaskListModel::Entry(int row) const {
  return row >= 0 && row < static_cast<int>(Entries_.size()) ? &Entries_[static_cast<std::size_t>(row)] : nullptr;
}

// The first row with that name wins; -1 means the name is not listed.
int TTaskListModel::RowOf(const std::string& name) const {
  for (std::size_t i = 0; i < Entries_.size(); ++i)
    if (Entries_[i].Task.Name == name) return static_cast<int>(i);
  return -1;
}

// Start-up and hand-edited triggers are answered without asking the scheduler. An empty
// NextRunTime result, as for a passed one-time task, gives "never"; any other result is formatted
// in local time.
QString TTaskListModel::NextRunText(const TTaskTrigger& trigger, std::time_t now) {
  switch (trigger.Kind) {
    case TTriggerKind::tkStartup:
      return QStringLiteral("At next start-up");
    case TTriggerKind::tkOther:
      return QStringLiteral("unknown");
    default:
      break;
  }
  auto next = TCronTaskScheduler::NextRunTime(trigger, now);
  if (!next) return QStringLiteral("never");
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(*next)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString TTaskListModel::LastRunText(const TTaskListEntry& entry) {
  if (entry.Stamp)
    return QDateTime::fromSecsSinceEpoch(entry.Stamp->Time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return entry.RunScript ? QStringLiteral("never") : QStringLiteral("unknown");
}

QString TTaskListModel::StatusText(const TTaskListEntry& entry) {
  // Without a stamp the status is unknown, even for a run script that has never run.
  if (!entry.Stamp) return QStringLiteral("unknown");
  const int status = entry.Stamp->ExitStatus;
  if (status == kExitOk) return QStringLiteral("Succeeded");
  // The rows-rejected code is read that way only for run scripts; from any other program the same
  // code shows as "Failed (exit status N)".
  if (entry.RunScript && status == kExitRowsRejected)
    return QStringLiteral("Rows rejected (exit status %1)").arg(status);
  return QStringLiteral("Failed (exit status %1)").arg(status);
}

QString TTaskListModel::Text(int row, int column) const {
  const TTaskListEntry* e = Entry(row);
  if (!e) return {};
  switch (column) {
    case colName:
      return QString::fromStdString(e->Task.Name);
    case colSchedule:
      return QString::fromStdString(e->Task.Trigger.Describe());
    case colNextRun:
      return NextRunText(e->Task.Trigger, Now_);
    case colLastRun:
      return LastRunText(*e);
    case colStatus:
      return StatusText(*e);
    case colCreator:
      return Creator_;
    default:
      return {};
  }
}

// The model is a flat table: a valid parent has no child rows or columns.
int TTaskListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Entries_.size());
}

int TTaskListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TTaskListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return Text(index.row(), index.column());
  if (role == Qt::ToolTipRole && index.column() == colName) {
    const TTaskListEntry* e = Entry(index.row());
    if (!e) return {};
    // The tooltip shows the program path, or the raw crontab command when it could not be split
    // into words.
    return QString::fromStdString(e->Task.Command.empty() ? e->Task.RawCommand : e->Task.Command[0]);
  }
  return {};
}

QVariant TTaskListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The header order must follow TColumn, because section is the column's enum value.
  static const char* const kHeaders[colCount] = {"Name",          "Schedule", "Next Run Time",
                                                 "Last Run Time", "Status",   "Creator"};
  return section >= 0 && section < colCount ? QString::fromLatin1(kHeaders[section]) : QVariant();
}

}  // namespace velmora
