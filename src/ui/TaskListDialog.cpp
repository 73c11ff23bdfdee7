/*
 * Shows the crontab's scheduled tasks in a table and runs every crontab change on a worker thread.
 * Each action builds a job lambda, and Start hands it to QtConcurrent together with a copy of the
 * scheduler; the job is always followed by a fresh listing. Finished then loads that listing into
 * the model, restores the selection by task name and reports any error. The busy label and the
 * future watcher together make up the busy state, which disables buttons and turns away new
 * actions. A New Task asked for while busy is kept in PendingNewTask_ and replayed once the job
 * ends.
 */
#include "ui/TaskListDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "batch/RunScript.h"
#include "dbaccess/dialogs/Prompter.h"
#include "ui/TaskWizard.h"
#include "wizard/WizardSupport.h"

namespace velmora {
namespace {

// autoDefault is off, so a focused button does not become the dialog's default and Enter does not
// press it.
QPushButton* Button(const char* text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

// When CurrentProgramPath throws, this returns an empty path; the wizard's program field then
// starts empty, and its check asks for a program.
QString ThisProgram() {
  try {
    return QString::fromStdString(CurrentProgramPath());
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

TTaskListDialog::TTaskListDialog(const TCronTaskScheduler& scheduler, QWidget* parent)
    : QDialog(parent), Scheduler_(scheduler), Now_([] { return std::time(nullptr); }) {
  setObjectName(QStringLiteral("TaskListForm"));
  setWindowTitle(QStringLiteral("Task Scheduler"));

  View_ = new QTableView(this);
  View_->setObjectName(QStringLiteral("lvTasks"));
  View_->setModel(&Model_);
  View_->setSelectionBehavior(QAbstractItemView::SelectRows);
  View_->setSelectionMode(QAbstractItemView::SingleSelection);
  View_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  View_->verticalHeader()->hide();
  View_->horizontalHeader()->setStretchLastSection(true);
  View_->setAlternatingRowColors(true);

  LblBusy_ = new QLabel(this);
  LblBusy_->setObjectName(QStringLiteral("lblBusy"));

  BtnRefresh_ = Button("Refresh", "btnRefresh", this);
  BtnRefresh_->setShortcut(QKeySequence::Refresh);
  BtnProperties_ = Button("Properties", "btnProperties", this);
  BtnNewTask_ = Button("New Task", "btnNewTask", this);
  BtnRun_ = Button("Run", "btnRun", this);
  BtnDelete_ = Button("Delete", "btnDelete", this);
  BtnClose_ = Button("Close", "btnClose", this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BtnRefresh_, BtnProperties_, BtnNewTask_, BtnRun_, BtnDelete_}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(LblBusy_);
  buttons->addWidget(BtnClose_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(View_, 1);
  layout->addLayout(buttons);
  resize(900, 320);

  connect(BtnRefresh_, &QPushButton::clicked, this, &TTaskListDialog::Refresh);
  connect(BtnProperties_, &QPushButton::clicked, this, &TTaskListDialog::Properties);
  connect(BtnNewTask_, &QPushButton::clicked, this, [this] { NewTask(); });
  connect(BtnRun_, &QPushButton::clicked, this, &TTaskListDialog::RunSelected);
  connect(BtnDelete_, &QPushButton::clicked, this, &TTaskListDialog::DeleteSelected);
  // Close only rejects the dialog, and UpdateButtons keeps it enabled even while a job runs.
  connect(BtnClose_, &QPushButton::clicked, this, &QDialog::reject);
  connect(View_, &QTableView::doubleClicked, this, &TTaskListDialog::Properties);
  // The Properties, Run and Delete buttons need a selected row, so every selection change
  // re-evaluates them.
  connect(View_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TTaskListDialog::UpdateButtons);
  connect(&Watcher_, &QFutureWatcher<TTaskJobResult>::finished, this, &TTaskListDialog::Finished);
  // The first listing starts in the background as soon as the dialog is built.
  Refresh();
}

// Disconnecting keeps the watcher's finished signal from reaching Finished while the dialog is
// being destroyed.
TTaskListDialog::~TTaskListDialog() {
  // The job holds copies only; it may finish after the dialog.
  Watcher_.disconnect(this);
}

// Busy lasts from Start setting the label until Finished clears it. This also covers the moments
// when the watcher does not report running: before setFuture, and after the job has ended but
// before its result is applied.
bool TTaskListDialog::IsBusy() const { return Watcher_.isRunning() || !LblBusy_->text().isEmpty(); }

// The worker gets its own copy of the scheduler and the job, so it touches no member of the
// dialog. A failed job still lists the tasks, and if the listing also fails, only the job's error
// is kept.
void TTaskListDialog::Start(const QString& busyText, TJob job) {
  LblBusy_->setText(busyText);
  UpdateButtons();
  TCronTaskScheduler scheduler = Scheduler_;
  Watcher_.setFuture(QtConcurrent::run([scheduler, job = std::move(job)]() mutable {
    TTaskJobResult result;
    try {
      // An empty job, as Refresh passes, makes this a plain listing.
      if (job) job(scheduler);
    } catch (const std::exception& e) {
      result.Error = QString::fromUtf8(e.what());
    }
    try {
      // Listed stays false when the listing throws, so Finished leaves the model's old rows in
      // place.
      result.Entries = ReadTaskEntries(scheduler.List());
      result.Listed = true;
    } catch (const std::exception& e) {
      if (result.Error.isEmpty()) result.Error = QString::fromUtf8(e.what());
    }
    return result;
  }));
}

void TTaskListDialog::Finished() {
  TTaskJobResult result = Watcher_.result();
  std::string selected;
  // The name is remembered before SetEntries resets the model, because the reset drops the
  // selection and the entry pointer.
  if (const TTaskListEntry* e = Selected()) selected = e->Task.Name;
  if (result.Listed) {
    Model_.SetEntries(std::move(result.Entries), Now_());
    View_->resizeColumnsToContents();
  }
  // Select fails quietly when the task is gone, for example after a delete, which leaves no row
  // selected.
  if (!selected.empty()) Select(selected);
  LblBusy_->clear();
  UpdateButtons();
  // The error box opens only after the buttons and the label show the idle state.
  if (!result.Error.isEmpty()) Prompter().Error(this, AppTitle(), result.Error);
  emit Idle();
  if (PendingNewTask_) {
    QString program = *PendingNewTask_;
    PendingNewTask_.reset();
    // A singleShot of 0 opens the pending wizard after this slot returns, not from inside the
    // watcher's finished signal.
    QTimer::singleShot(0, this, [this, program] { NewTask(program); });
  }
}

void TTaskListDialog::UpdateButtons() {
  const bool busy = IsBusy();
  const bool selected = Selected() != nullptr;
  BtnRefresh_->setEnabled(!busy);
  BtnNewTask_->setEnabled(!busy);
  BtnProperties_->setEnabled(!busy && selected);
  BtnRun_->setEnabled(!busy && selected);
  BtnDelete_->setEnabled(!busy && selected);
  BtnClose_->setEnabled(true);
}

// The view allows a single selection only, so the first selected row is the one. This returns null
// when nothing is selected or the row is past the model's end.
const TTaskListEntry* TTaskListDialog::Selected() const {
  const QModelIndexList rows = View_->selectionModel()->selectedRows();
  return rows.isEmpty() ? nullptr : Model_.Entry(rows.first().row());
}

bool TTaskListDialog::Select(const std::string& name) {
  int row = Model_.RowOf(name);
  if (row < 0) return false;
  View_->selectRow(row);
  return true;
}

std::vector<std::string> TTaskListDialog::Names() const {
  std::vector<std::string> names;
  // The loop ends at the first row for which Entry returns null; the wizard uses these names for
  // its duplicate-name check.
  for (int row = 0; const TTaskListEntry* e = Model_.Entry(row); ++row) names.push_back(e->Task.Name);
  return names;
}

void TTaskListDialog::Refresh() {
  if (IsBusy()) return;
  Start(QStringLiteral("Reading the crontab…"), {});
}

// While busy, only the latest request is kept, and it overwrites any earlier pending program. A
// cancelled wizard starts no job.
void TTaskListDialog::NewTask(const QString& program) {
  if (IsBusy()) {
    PendingNewTask_ = program;
    return;
  }
  TTaskWizard wizard(Scheduler_, Names(), this);
  wizard.SetProgram(program.isEmpty() ? ThisProgram() : program);
  if (RunModal(wizard) != QDialog::Accepted) return;
  TScheduledTask task = wizard.Task();
  Start(QStringLiteral("Creating the task…"), [task](TCronTaskScheduler& s) { s.Create(task); });
}

void TTaskListDialog::Properties() {
  const TTaskListEntry* e = Selected();
  if (!e || IsBusy()) return;
  // The task is copied because e points into the model's rows, which the next listing replaces.
  const TScheduledTask old = e->Task;
  // A task with no parsed command or an unknown trigger cannot be shown in the wizard's fields, so
  // it is refused here.
  if (old.Command.empty() || old.Trigger.Kind == TTriggerKind::tkOther) {
    Prompter().Information(this, AppTitle(),
                           QStringLiteral("The task \"%1\" was changed by hand in the crontab, into a form this "
                                          "window cannot edit; change it with \"crontab -e\".")
                               .arg(QString::fromStdString(old.Name)));
    return;
  }
  TTaskWizard wizard(Scheduler_, Names(), this);
  wizard.SetTask(old);
  if (RunModal(wizard) != QDialog::Accepted) return;
  TScheduledTask task = wizard.Task();
  // The edit is keyed by the old name, so a task renamed in the wizard is still found in the
  // crontab.
  Start(QStringLiteral("Changing the task…"), [name = old.Name, task](TCronTaskScheduler& s) { s.Edit(name, task); });
}

void TTaskListDialog::RunSelected() {
  const TTaskListEntry* e = Selected();
  if (!e || IsBusy()) return;
  Start(QStringLiteral("Starting the task…"), [name = e->Task.Name](TCronTaskScheduler& s) { s.RunNow(name); });
}

void TTaskListDialog::DeleteSelected() {
  const TTaskListEntry* e = Selected();
  if (!e || IsBusy()) return;
  // The name is copied before the question box, so the job does not depend on the entry pointer.
  const std::string name = e->Task.Name;
  if (!Prompter().Question(this, AppTitle(),
                           QStringLiteral("Delete the scheduled task \"%1\"?").arg(QString::fromStdString(name))))
    return;
  Start(QStringLiteral("Deleting the task…"), [name](TCronTaskScheduler& s) { s.Delete(name); });
}

}  // namespace velmora
