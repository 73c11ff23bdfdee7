#pragma once
//! Copying the tables of a table set in several processes at once
//! (parallel=N on the command line).
//!
//! The run's databases, session and current item live in process-wide
//! stores, so the work is split over processes, not threads: the parent
//! splits the selected tables into N groups and starts N processes of the
//! same program, each copying its group table by table with connections of
//! its own. Each of them files every table's log lines apart and reports
//! every table's outcome in a result file; the parent waits and then writes
//! one log, with the tables' lines in the order one process would have
//! written them and the totals and summary of one process, and reports the
//! outcome a run in one process would have had.
//!
//! The processes share the run state file (each line is one appended write),
//! so resume=1 works table by table as in one process; none of them records
//! the session as complete, the parent does once every table is done.
//! Passwords reach them in their environment, never in their arguments.
//!
//! One thread (the command line's).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "session/ConvertOutputer.h"
#include "session/RunSummary.h"

namespace velmora {

class TConvertSession;
class TConvertSessionExecutor;
class TNToNItemMapOptions;
class TCmdArguments;

//! What a session run ended with, as the command line reports it.
struct TSessionOutcome {
  bool Ok = true;  //!< false: an error outside the items ended the run
  int ItemsFailedOutright = 0;
  bool ErrorLimitReached = false;
  bool Stopped = false;
  int BadFileFailures = 0;
  int IndexFailures = 0;  //!< items whose rows are loaded but some indexes failed
  std::int64_t TotalRecords = 0;
  //! The rows left in the targets: TotalRecords with the rows failed items
  //! committed (the summary on standard output).
  std::int64_t CommittedRecords = 0;
  std::int64_t TotalErrors = 0;
  std::vector<std::string> FailedItems;
  //! True when it failed in any way (the run's status is then "failed").
  bool Failed() const {
    return !Ok || ItemsFailedOutright > 0 || ErrorLimitReached || Stopped || BadFileFailures > 0 || IndexFailures > 0;
  }
};

//! What one table of a run split over processes ended with: one line of a
//! process's result file.
struct TPartItemResult {
  int Index = -1;  //!< position among the session's selected tables
  bool Skipped = false;
  std::int64_t Records = 0;
  std::int64_t Errors = 0;
  bool FailedOutright = false;
  std::int64_t Committed = 0;  //!< rows committed by a failed table; -1 unknown
  int BadFileFailures = 0;
  bool ErrorLimitReached = false;
  bool IndexesFailed = false;
  bool Complete = false;  //!< copied to its end with nothing failed, stopped or lost
  bool Listed = false;    //!< among the failed (or partly converted) tables
  std::string ListedName;
  //! The result line (tab-separated, names escaped) and back; Parse returns
  //! false for a line that is not one.
  std::string Format() const;
  static bool Parse(const std::string& line, TPartItemResult& out);
};

//! The groups of a table set split over processes: the selected tables'
//! positions (ascending in each group), dealt in table order to the group
//! with the fewest tables (round-robin). Tables that share a target table or
//! a bad-record file (names equal but for case) stay in one group, so that
//! they are loaded one after the other as in one process. Never more groups
//! than tables; no empty group.
std::vector<std::vector<int>> SplitTableSet(const TNToNItemMapOptions& map, int processes);

//! The parent's side: starts the processes, passes a stop on, waits, and
//! writes the merged log.
class TParallelTableRun {
 public:
  struct TSettings {
    int Processes = 2;
    std::string SessionFile;        //!< the session file to run
    std::vector<std::string> Args;  //!< the run's own arguments
    std::string LogFile;            //!< the run's log ("" none)
    std::string StateFile;          //!< the run state file ("" none)
    bool Resume = false;
    std::vector<std::string> Environment;  //!< "NAME=value" added for the processes (passwords)
  };
  //! The session is loaded (for its tables); the outputer writes the run's
  //! log lines; stopAsked tells when a stop was asked for; reportError
  //! writes an error to the log and standard error.
  TParallelTableRun(TSettings settings, TConvertSession& session, TOutputer& outputer, std::function<bool()> stopAsked,
                    std::function<void(const std::string&)> reportError);
  //! Runs the set; never throws (a process that cannot start fails its tables).
  TSessionOutcome Run();
  //! Whether the session may be recorded complete in the run state.
  bool Completed() const { return Completed_; }

  //! The arguments a process gets from the run's: those naming what to run,
  //! the log, resume, parallel and every password are left out.
  static std::vector<std::string> ProcessArguments(const std::vector<std::string>& args);

 private:
  TSettings S_;
  TConvertSession& Session_;
  TOutputer& Out_;
  std::function<bool()> StopAsked_;
  std::function<void(const std::string&)> ReportError_;
  bool Completed_ = false;

  // The steps of Run: start a process per group, wait for them (passing a
  // stop on), read what they reported, say which ended early, merge the
  // tables' logs and counts in table order; Run then writes the summary.
  struct TRun;
  void StartProcesses(TRun& run);
  void WaitForProcesses(TRun& run);
  void ReadResults(TRun& run);
  void ReportEndedProcesses(TRun& run);
  //! Appends each table's log lines and counts its result into outcome;
  //! the summary's counts. Completed_: every table reported complete.
  TRunSummary MergeTables(TRun& run, TSessionOutcome& outcome);
};

//! A process's outputer: lines go to the file of the table being copied;
//! Stop writes from another thread, hence the lock.
class TPartOutputer : public TLogConvertOutputer {
 public:
  void OutputLine(const std::string& text) override;
  void SetFile(const std::string& file);

 private:
  std::mutex Lock_;
};

//! A process's side (arguments parallel_items=, parallel_dir=,
//! parallel_part=): copies only its group, files each table's lines in the
//! folder apart and writes each table's result.
class TParallelPart {
 public:
  //! Reads the arguments; false when this process is not part of a split run.
  //! Throws EInputError naming the argument for a value that does not parse.
  bool FromArguments(const TCmdArguments& args);
  //! Checks that the session is a table set with the tables the group
  //! names; throws Exception when not.
  void Apply(TConvertSession& session);
  //! Hooks the executor: each table's lines go to the table's own file and
  //! its result to the result file; the session is never recorded complete.
  void Attach(TConvertSessionExecutor& executor, TPartOutputer& outputer);
  //! The last line of the result file, after the run.
  void Finish(const TConvertSessionExecutor& executor, bool ok);

  //! The files of table index / of process part in the run's folder.
  static std::string ItemLogFile(const std::string& dir, int index);
  static std::string ResultFile(const std::string& dir, int part);

 private:
  std::vector<int> Items_;  // this process's positions among the selected tables, ascending
  std::string Dir_;
  std::string MainLog_;
  int Part_ = 0;
  struct TCounters {
    std::int64_t Records = 0, Errors = 0, Committed = 0;
    int Failed = 0, Skipped = 0, BadFile = 0, Index = 0;
    std::size_t Listed = 0;
    bool ErrorLimit = false;
  } Before_;
  int Current_ = -1;  // the position of the table being copied
  void Report(const TConvertSessionExecutor& executor);
  void Append(const std::string& line);
};

}  // namespace velmora
