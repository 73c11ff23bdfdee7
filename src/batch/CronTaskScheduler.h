#pragma once
//! Scheduled runs kept in the user's crontab.
//!
//! Every task of ours is two lines of the crontab: a marker comment
//! "# velmora-task: <name>" and, directly below it, the cron entry that
//! starts the task's program. Every other line of the crontab (foreign
//! entries, comments, blank lines, a marker whose next line was removed by
//! hand) is written back byte for byte. The crontab is read with
//! "crontab -l" and installed with "crontab -" through the configured crontab
//! command; "no crontab for <user>" from "crontab -l" reads as an empty
//! crontab.
//!
//! Triggers: once, daily, weekly, monthly and at start-up ("@reboot").
//! Cron has no year field, so a one-time task is a dated entry (minute, hour,
//! day, month) whose command first checks the year and, after the program
//! has run, removes the task's two lines from the crontab itself. The year
//! check keeps it from running again a year later even when that removal
//! failed; a one-time task whose time passed without the computer running
//! stays listed and reports no next run time (NextRunTime), so the user sees
//! it never ran.
//!
//! In the cron entry each word of the command is in single quotes, and every
//! "%" (which cron would turn into a line break) is written as "\%" outside
//! the quotes, so arguments reach the program exactly.
//!
//! Not thread-safe. Each change reads, edits and installs the whole crontab;
//! a change made by another program between the read and the install is lost
//! (the same holds for "crontab -e").

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

enum class TTriggerKind { tkOnce, tkDaily, tkWeekly, tkMonthly, tkStartup, tkOther };

//! When a task runs. Times are the computer's local time, as cron reads them.
struct TTaskTrigger {
  TTriggerKind Kind = TTriggerKind::tkDaily;
  int Hour = 0;           //!< 0-23 (all kinds but start-up)
  int Minute = 0;         //!< 0-59
  int Year = 0;           //!< tkOnce
  int Month = 0;          //!< tkOnce: 1-12
  int Day = 0;            //!< tkOnce: day of the month; tkMonthly: 1-31 (no run in months without that day)
  unsigned WeekDays = 0;  //!< tkWeekly: bit 0 Sunday ... bit 6 Saturday
  std::string Schedule;   //!< tkOther: the entry's time fields as found (a hand-edited entry)

  static TTaskTrigger Once(int year, int month, int day, int hour, int minute);
  static TTaskTrigger Daily(int hour, int minute);
  static TTaskTrigger Weekly(unsigned weekDays, int hour, int minute);
  static TTaskTrigger Monthly(int day, int hour, int minute);
  static TTaskTrigger AtStartup();

  //! For the task list's "Schedule" column, e.g. "Every week on Mon, Fri at 02:30".
  std::string Describe() const;
  bool operator==(const TTaskTrigger&) const = default;
};

//! One task as the task list shows it.
struct TScheduledTask {
  std::string Name;
  TTaskTrigger Trigger;
  //! The program to start (usually a run script) and its arguments. Empty when
  //! the entry was edited by hand into a command this layer does not read back;
  //! RawCommand then holds it.
  std::vector<std::string> Command;
  std::string RawCommand;  //!< the entry's command as cron hands it to the shell
  std::string Line;        //!< the cron entry as it stands in the crontab
};

//! Bit for a week day in TTaskTrigger::WeekDays (0 = Sunday).
constexpr unsigned WeekDayBit(int day) { return 1u << day; }

class TCronTaskScheduler {
 public:
  //! crontabCommand: the program used as "crontab" (a path, or a name looked
  //! up in PATH). Tests point it at a stand-in that keeps a file.
  explicit TCronTaskScheduler(std::string crontabCommand = DefaultCrontabCommand());

  //! "crontab", or what SetDefaultCrontabCommand set.
  static std::string DefaultCrontabCommand();
  //! Replaces the command of the schedulers made without one from now on
  //! (the window side's tests point it at a command that fails, so that no
  //! window reaches the user's crontab); empty restores "crontab".
  static void SetDefaultCrontabCommand(std::string command);
  const std::string& CrontabCommand() const { return Crontab_; }

  //! Replaces the clock used to refuse one-time tasks in the past (tests).
  void SetClock(std::function<std::time_t()> now) { Now_ = std::move(now); }

  //! Our tasks, in crontab order. Throws Exception when the crontab cannot be read.
  std::vector<TScheduledTask> List() const;
  std::optional<TScheduledTask> Find(const std::string& name) const;

  //! Appends the task to the crontab. Throws EInputError for a bad name
  //! (empty, a line break or other control character), a name already in use,
  //! an empty command or a bad trigger (out-of-range or impossible date or
  //! time, no week day, a one-time task in the past); Exception when the
  //! crontab cannot be read or installed (the crontab is then unchanged).
  void Create(const TScheduledTask& task);
  //! Replaces the task called name (in place, keeping its position) by task,
  //! which may carry a new name. Same errors as Create; EInputError when no
  //! task is called name.
  void Edit(const std::string& name, const TScheduledTask& task);
  //! Removes the task's two lines. EInputError when no task is called name.
  void Delete(const std::string& name);
  //! Starts the task's program now, detached, and returns at once (a one-time
  //! task stays scheduled). EInputError when no task is called name;
  //! Exception when the program cannot be started.
  void RunNow(const std::string& name) const;

  //! The next time the trigger fires after now; none for start-up, for a
  //! one-time task whose time has passed and for hand-edited schedules.
  static std::optional<std::time_t> NextRunTime(const TTaskTrigger& trigger, std::time_t now);

  //! The marker comment above a task's entry (without line end).
  static std::string MarkerLine(const std::string& name);
  //! The cron entry of a task (without line end). Throws EInputError as Create.
  std::string EntryLine(const TScheduledTask& task) const;
  //! Throws EInputError when the name cannot mark a task.
  static void CheckName(const std::string& name);

 private:
  std::string Crontab_;
  std::function<std::time_t()> Now_;

  std::string ReadCrontab() const;
  void InstallCrontab(const std::string& text) const;
  void CheckTask(const TScheduledTask& task) const;
};

}  // namespace velmora
