#pragma once
//! "Scheduled task wizard": the program to start (preset by the caller: a
//! run script, or this program), the task's name, the trigger (once, daily,
//! weekly, monthly, at start-up) and its time. The task is checked as the
//! crontab layer will write it before the wizard can finish, so that what
//! runs in the background afterwards only fails for reasons of the crontab
//! itself. It does not touch the crontab. GUI thread only.

#include <QWizard>
#include <string>
#include <vector>

#include "batch/CronTaskScheduler.h"

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimeEdit;

namespace velmora {

class TTaskWizard : public QWizard {
  Q_OBJECT
 public:
  enum TPageId { pgProgram, pgTrigger, pgWhen };

  //! scheduler checks the task (its clock refuses one-time tasks in the past);
  //! takenNames are the names of the tasks that exist (a new name must
  //! differ). Starts as a new daily task at the next full hour.
  TTaskWizard(const TCronTaskScheduler& scheduler, std::vector<std::string> takenNames, QWidget* parent = nullptr);

  //! Presets the program to start.
  void SetProgram(const QString& program);
  //! Fills every field from a task (Properties); its own name stays allowed.
  void SetTask(const TScheduledTask& task);
  //! The task as filled in.
  TScheduledTask Task() const;
  //! True when the task can be written: shows the first problem through the
  //! prompter and returns false otherwise.
  bool CheckTask();

  QLineEdit* ProgramEdit() const { return EdtProgram_; }
  QLineEdit* NameEdit() const { return EdtName_; }
  //! The trigger's radio buttons, checked by id (TTriggerKind).
  QButtonGroup* TriggerGroup() const { return Triggers_; }
  QDateEdit* DateEdit() const { return DtDate_; }
  QTimeEdit* TimeEdit() const { return TmTime_; }
  QSpinBox* DayOfMonthEdit() const { return SpnDay_; }
  //! The week day boxes, Sunday first.
  QCheckBox* WeekDayBox(int day) const { return ChkDays_[day]; }

  int nextId() const override;

 private:
  void ShowWhenFields();
  TTriggerKind Kind() const;

  TCronTaskScheduler Scheduler_;
  std::vector<std::string> Taken_;
  std::string OwnName_;
  std::string OwnProgram_;
  std::vector<std::string> Args_;  //!< the arguments of an edited task's program
  QLineEdit* EdtProgram_;
  QLineEdit* EdtName_;
  QButtonGroup* Triggers_;
  QDateEdit* DtDate_;
  QTimeEdit* TmTime_;
  QSpinBox* SpnDay_;
  QCheckBox* ChkDays_[7];
  QLabel* LblDate_;
  QLabel* LblDay_;
  QWidget* DaysRow_;
};

}  // namespace velmora
