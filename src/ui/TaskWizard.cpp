/*
 * A wizard that edits one crontab task over up to three pages: program and name, trigger kind, and
 * time. Each page is a TCheckedPage whose check runs when Next or Finish is pressed. nextId skips
 * the time page for a start-up trigger, so in that case the trigger page checks the whole task.
 * Task() builds the task from the current widget values, and CheckTask validates it by asking the
 * scheduler for its crontab line. SetTask fills the widgets from an existing task and remembers
 * its name, program and arguments, so that an edit keeps them.
 */
#include "ui/TaskWizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWizardPage>
#include <algorithm>
#include <functional>

#include "base/Exception.h"
#include "dbaccess/dialogs/Prompter.h"
#include "ui/TaskListModel.h"

namespace velmora {
namespace {

// A page whose Next/Finish runs a check first.
class TCheckedPage : public QWizardPage {
 public:
  std::function<bool()> Check;
  // With no Check set, the page always lets the wizard go on.
  bool validatePage() override { return !Check || Check(); }
};

// The names are indexed Sunday = 0, which is the index that ChkDays_ and dayOfWeek() % 7 use.
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

}  // namespace

TTaskWizard::TTaskWizard(const TCronTaskScheduler& scheduler, std::vector<std::string> takenNames, QWidget* parent)
    : QWizard(parent), Scheduler_(scheduler), Taken_(std::move(takenNames)) {
  setObjectName(QStringLiteral("NewTaskWizard"));
  setWindowTitle(QStringLiteral("Scheduled task wizard"));
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::NoBackButtonOnStartPage);

  // The program and the name.
  auto* program = new TCheckedPage;
  program->setTitle(QStringLiteral("Program and name"));
  program->setSubTitle(QStringLiteral("The program the task starts, and a name for the task."));
  EdtProgram_ = new QLineEdit(program);
  EdtProgram_->setObjectName(QStringLiteral("edtProgram"));
  EdtProgram_->setMinimumWidth(420);
  auto* browse = new QToolButton(program);
  browse->setObjectName(QStringLiteral("btnBrowseProgram"));
  browse->setText(QStringLiteral("…"));
  auto* programRow = new QHBoxLayout;
  programRow->addWidget(EdtProgram_, 1);
  programRow->addWidget(browse);
  EdtName_ = new QLineEdit(program);
  EdtName_->setObjectName(QStringLiteral("edtTaskName"));
  auto* account = new QLabel(
      QStringLiteral("%1 (the task is kept in your crontab and runs with your rights)").arg(CurrentUserName()),
      program);
  account->setObjectName(QStringLiteral("lblAccount"));
  account->setWordWrap(true);
  auto* programForm = new QFormLayout(program);
  programForm->addRow(QStringLiteral("Program to start"), programRow);
  programForm->addRow(QStringLiteral("Task name"), EdtName_);
  programForm->addRow(QStringLiteral("Runs as"), account);
  // The checks run in order: the name's syntax, its uniqueness, then the program path's presence,
  // absoluteness and runnability. The first failure warns, focuses its field and returns false, so
  // the wizard stays on this page.
  program->Check = [this] {
    const QString name = EdtName_->text().trimmed();
    try {
      TCronTaskScheduler::CheckName(name.toStdString());
    } catch (const EInputError& e) {
      Prompter().Warning(this, AppTitle(), QString::fromUtf8(e.what()));
      EdtName_->setFocus();
      return false;
    }
    // OwnName_ is set only by SetTask, so a new task's name must differ from every listed name,
    // while an edited task may keep its own name.
    if (name.toStdString() != OwnName_ && std::find(Taken_.begin(), Taken_.end(), name.toStdString()) != Taken_.end()) {
      Prompter().Warning(this, AppTitle(), QStringLiteral("A scheduled task named \"%1\" already exists.").arg(name));
      EdtName_->setFocus();
      return false;
    }
    const QString path = EdtProgram_->text().trimmed();
    if (path.isEmpty()) {
      Prompter().Warning(this, AppTitle(), QStringLiteral("Please enter the program to start."));
      EdtProgram_->setFocus();
      return false;
    }
    QFileInfo info(path);
    if (info.isRelative()) {
      Prompter().Warning(this, AppTitle(),
                         QStringLiteral("The program to start must be given with its full path: \"%1\".").arg(path));
      EdtProgram_->setFocus();
      return false;
    }
    if (!info.isFile() || !info.isExecutable()) {
      Prompter().Warning(this, AppTitle(),
                         QStringLiteral("The program \"%1\" does not exist or cannot be run.").arg(path));
      EdtProgram_->setFocus();
      return false;
    }
    return true;
  };
  // A cancelled file dialog returns an empty name, which leaves the current program text
  // unchanged.
  connect(browse, &QToolButton::clicked, this, [this] {
    QString chosen = Prompter().OpenFileName(this, QStringLiteral("Program to start"), EdtProgram_->text(),
                                             QStringLiteral("Run scripts (*.sh);;All files (*)"));
    if (!chosen.isEmpty()) EdtProgram_->setText(chosen);
  });
  setPage(pgProgram, program);

  // The trigger.
  auto* trigger = new TCheckedPage;
  trigger->setTitle(QStringLiteral("Trigger"));
  trigger->setSubTitle(QStringLiteral("When the task runs."));
  Triggers_ = new QButtonGroup(this);
  auto* triggerLayout = new QVBoxLayout(trigger);
  const std::pair<TTriggerKind, const char*> kinds[] = {{TTriggerKind::tkOnce, "One time only"},
                                                        {TTriggerKind::tkDaily, "Daily"},
                                                        {TTriggerKind::tkWeekly, "Weekly"},
                                                        {TTriggerKind::tkMonthly, "Monthly"},
                                                        {TTriggerKind::tkStartup, "When the computer starts"}};
  for (const auto& [kind, text] : kinds) {
    auto* radio = new QRadioButton(QString::fromLatin1(text), trigger);
    // kNames is indexed by the enum value, as are the button ids, so the code relies on tkOnce
    // through tkStartup having the values 0 to 4 in this order.
    static const char* const kNames[] = {"rbOnce", "rbDaily", "rbWeekly", "rbMonthly", "rbStartup"};
    radio->setObjectName(QString::fromLatin1(kNames[static_cast<int>(kind)]));
    Triggers_->addButton(radio, static_cast<int>(kind));
    triggerLayout->addWidget(radio);
  }
  triggerLayout->addStretch(1);
  // Daily is preselected, and Kind() also falls back to daily when no button is checked.
  Triggers_->button(static_cast<int>(TTriggerKind::tkDaily))->setChecked(true);
  // A start-up trigger makes this the last page, so the whole task is checked here; every other
  // kind is checked on the time page.
  trigger->Check = [this] { return Kind() != TTriggerKind::tkStartup || CheckTask(); };
  setPage(pgTrigger, trigger);

  // The time.
  auto* when = new TCheckedPage;
  when->setTitle(QStringLiteral("Time"));
  when->setSubTitle(QStringLiteral("The computer's local time, as cron reads it."));
  // The defaults point at the next full hour. At 14:20 the date is today and the time is 15:00; at
  // 23:30 the date moves to the next day and the time is 00:00.
  const QDateTime nextHour = QDateTime::currentDateTime().addSecs(3600);
  DtDate_ = new QDateEdit(nextHour.date(), when);
  DtDate_->setObjectName(QStringLiteral("dtDate"));
  DtDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  DtDate_->setCalendarPopup(true);
  TmTime_ = new QTimeEdit(QTime(nextHour.time().hour(), 0), when);
  TmTime_->setObjectName(QStringLiteral("tmTime"));
  TmTime_->setDisplayFormat(QStringLiteral("HH:mm"));
  SpnDay_ = new QSpinBox(when);
  SpnDay_->setObjectName(QStringLiteral("spnDayOfMonth"));
  SpnDay_->setRange(1, 31);
  SpnDay_->setValue(nextHour.date().day());
  SpnDay_->setToolTip(QStringLiteral("In months without this day the task does not run."));
  DaysRow_ = new QWidget(when);
  auto* days = new QHBoxLayout(DaysRow_);
  days->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 7; ++i) {
    // The boxes are laid out Monday first but stored by Sunday-0 index: i = 0 gives d = 1
    // (Monday), and i = 6 gives d = 0 (Sunday), which comes last.
    int d = (i + 1) % 7;  // Monday first, as the schedule texts list them
    ChkDays_[d] = new QCheckBox(QString::fromLatin1(kDayNames[d]).left(3), DaysRow_);
    ChkDays_[d]->setObjectName(QStringLiteral("chk") + QString::fromLatin1(kDayNames[d]));
    days->addWidget(ChkDays_[d]);
  }
  // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so % 7 turns Sunday into index 0.
  ChkDays_[nextHour.date().dayOfWeek() % 7]->setChecked(true);
  LblDate_ = new QLabel(QStringLiteral("Date"), when);
  LblDay_ = new QLabel(QStringLiteral("Day of the month"), when);
  auto* whenForm = new QFormLayout(when);
  whenForm->addRow(LblDate_, DtDate_);
  whenForm->addRow(QStringLiteral("Start time"), TmTime_);
  whenForm->addRow(LblDay_, SpnDay_);
  whenForm->addRow(QStringLiteral("Week days"), DaysRow_);
  when->Check = [this] { return CheckTask(); };
  setPage(pgWhen, when);

  // The trigger kind may change between visits, so the rows are refreshed on each entry to the
  // time page.
  connect(this, &QWizard::currentIdChanged, this, [this](int id) {
    if (id == pgWhen) ShowWhenFields();
  });
  setStartId(pgProgram);
}

TTriggerKind TTaskWizard::Kind() const {
  int id = Triggers_->checkedId();
  return id < 0 ? TTriggerKind::tkDaily : static_cast<TTriggerKind>(id);
}

// The time row is always shown. The date row shows only for one-time tasks, the day of the month
// only for monthly tasks, and the week days only for weekly tasks.
void TTaskWizard::ShowWhenFields() {
  const TTriggerKind kind = Kind();
  auto* form = qobject_cast<QFormLayout*>(page(pgWhen)->layout());
  form->setRowVisible(DtDate_, kind == TTriggerKind::tkOnce);
  form->setRowVisible(SpnDay_, kind == TTriggerKind::tkMonthly);
  form->setRowVisible(DaysRow_, kind == TTriggerKind::tkWeekly);
}

// Returning -1 makes the current page the last one, which shows Finish.
int TTaskWizard::nextId() const {
  switch (currentId()) {
    case pgProgram:
      return pgTrigger;
    case pgTrigger:
      return Kind() == TTriggerKind::tkStartup ? -1 : pgWhen;
    default:
      return -1;
  }
}

void TTaskWizard::SetProgram(const QString& program) { EdtProgram_->setText(program); }

void TTaskWizard::SetTask(const TScheduledTask& task) {
  OwnName_ = task.Name;
  EdtName_->setText(QString::fromStdString(task.Name));
  if (!task.Command.empty()) EdtProgram_->setText(QString::fromStdString(task.Command[0]));
  const TTaskTrigger& t = task.Trigger;
  // An unknown trigger checks no button, so Daily stays selected.
  if (t.Kind != TTriggerKind::tkOther) Triggers_->button(static_cast<int>(t.Kind))->setChecked(true);
  // Start-up and unknown triggers return here, before the time fields and the kept arguments are
  // filled.
  if (t.Kind == TTriggerKind::tkStartup || t.Kind == TTriggerKind::tkOther) return;
  TmTime_->setTime(QTime(t.Hour, t.Minute));
  if (t.Kind == TTriggerKind::tkOnce) DtDate_->setDate(QDate(t.Year, t.Month, t.Day));
  if (t.Kind == TTriggerKind::tkMonthly) SpnDay_->setValue(t.Day);
  if (t.Kind == TTriggerKind::tkWeekly)
    for (int d = 0; d < 7; ++d) ChkDays_[d]->setChecked(t.WeekDays & WeekDayBit(d));
  if (!task.Command.empty()) {
    OwnProgram_ = task.Command[0];
    // Remembered so that Task() adds these arguments again as long as the program field still
    // holds this path.
    Args_.assign(task.Command.begin() + 1, task.Command.end());
  }
}

TScheduledTask TTaskWizard::Task() const {
  TScheduledTask task;
  task.Name = EdtName_->text().trimmed().toStdString();
  task.Command = {EdtProgram_->text().trimmed().toStdString()};
  // An edited task keeps its program's arguments while it keeps its program.
  if (task.Command[0] == OwnProgram_) task.Command.insert(task.Command.end(), Args_.begin(), Args_.end());
  const int h = TmTime_->time().hour(), m = TmTime_->time().minute();
  switch (Kind()) {
    case TTriggerKind::tkOnce: {
      const QDate d = DtDate_->date();
      task.Trigger = TTaskTrigger::Once(d.year(), d.month(), d.day(), h, m);
      break;
    }
    case TTriggerKind::tkWeekly: {
      unsigned mask = 0;
      // For example, ticking Monday and Friday gives WeekDayBit(1) | WeekDayBit(5). An empty mask
      // is passed on as it is, and EntryLine decides whether it is accepted.
      for (int d = 0; d < 7; ++d)
        if (ChkDays_[d]->isChecked()) mask |= WeekDayBit(d);
      task.Trigger = TTaskTrigger::Weekly(mask, h, m);
      break;
    }
    case TTriggerKind::tkMonthly:
      task.Trigger = TTaskTrigger::Monthly(SpnDay_->value(), h, m);
      break;
    case TTriggerKind::tkStartup:
      task.Trigger = TTaskTrigger::AtStartup();
      break;
    // Daily and any other kind fall through to a daily trigger.
    default:
      task.Trigger = TTaskTrigger::Daily(h, m);
      break;
  }
  return task;
}

// The crontab line from EntryLine is thrown away; only its EInputError matters here, and any other
// exception passes on to the caller.
bool TTaskWizard::CheckTask() {
  try {
    Scheduler_.EntryLine(Task());
  } catch (const EInputError& e) {
    Prompter().Warning(this, AppTitle(), QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

}  // namespace velmora
