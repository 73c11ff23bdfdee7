#pragma once
//! The command-line run: logs on to the source and target databases from
//! name=value arguments or from the session file's "SourceDB"/"TargetDB"
//! sections, then runs one session file, every session of a workspace file,
//! or one SQL script, writing its progress to the "logfile" log.
//!
//! The outcome is an exit status (ExitStatus.h), never "always success":
//! kExitOk when everything ran and every row was converted, kExitRowsRejected
//! when the run completed with rejected rows, kExitFailed when anything failed.
//! Errors also go to standard error, so a run under cron is never silent.
//! SIGINT and SIGTERM stop a running session after its current row (what was
//! written is committed, the run counts as failed and can be resumed); a
//! second signal ends the process at once.
//! Argument values and connection strings are never logged.
//!
//! One thread.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/ParallelTableRun.h"
#include "base/Log.h"
#include "session/RunState.h"

namespace velmora {

class TSessionObjectFactory;
class TConvertSession;
class TDBObjectFactory;
class TDBConvertObjectFactory;
class TConvertSessionExecutor;

//! The arguments, matched by name without regard to case; the first
//! occurrence of a name counts; values are trimmed.
class TCmdArguments {
 public:
  TCmdArguments() = default;
  explicit TCmdArguments(std::vector<std::string> args) : Args(std::move(args)) {}
  std::vector<std::string> Args;
  //! The trimmed value of the first argument with that name ("" when none).
  std::string Value(const std::string& name) const;
  bool Has(const std::string& name) const;
  //! True when an argument's lower-cased name contains "database" or "server".
  bool CarriesLogonSettings() const;
  //! A line for each argument the program does not read, in order: the name
  //! of a name=value argument whose name no part of the run looks up (the
  //! run's own names, and every kind's logon names for either side), as
  //! 'argument "<name>" not understood, ignored'; an argument without "="
  //! by its position, as 'argument <n> has no "=", ignored'. Values are
  //! never repeated (one may be a password). Needs the database classes
  //! registered.
  std::vector<std::string> NotUnderstood() const;
};

class TCmdLineProcessor {
 public:
  explicit TCmdLineProcessor(std::vector<std::string> args);
  virtual ~TCmdLineProcessor();
  //! Sets up the log, runs Execute; returns the exit status.
  int Process();
  std::string LogFile;

 protected:
  virtual int Execute() = 0;
  //! Writes to the "cmdline" logger and, for errors, to standard error.
  void LogInfo(const std::string& text);
  void LogError(const std::string& text);
  TCmdArguments Args_;
  TLogger& Log_;
};

class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
 public:
  TDBConvertCmdLineProcessor(std::vector<std::string> args, TSessionObjectFactory* sessionFactory,
                             TDBObjectFactory* sourceFactory, TDBObjectFactory* destFactory);
  std::string WorkspaceFile, SessionFile, SqlFile, SqlTarget;

 protected:
  int Execute() override;

 private:
  TSessionObjectFactory* SessionFactory_;
  TDBObjectFactory* Source_;
  TDBObjectFactory* Dest_;
  bool AnyFailed_ = false;
  bool AnyRejected_ = false;
  //! The run's record beside the log (resume=1 continues a stopped run).
  TRunState State_;
  //! The executor of the running session, for a stop asked by a signal.
  class TStopOnSignal;
  std::mutex RunningLock_;
  TConvertSessionExecutor* Running_ = nullptr;
  bool StopAsked() const;
  bool Recording_ = false;
  bool Resume_ = false;
  //! parallel=N: table sets are copied by N processes at once (1: in this one).
  int Parallel_ = 1;
  //! Set in a process that copies part of a table set for its parent.
  std::unique_ptr<TParallelPart> Part_;
  //! Reads "resume" and sets the record up; returns an exit status, or -1 to go on.
  int SetUpRunState();
  //! Reads "parallel" and the arguments of a process started by a parallel
  //! run; returns an exit status, or -1 to go on.
  int SetUpParallel();
  //! Removes the record of a run that completed; else says how to resume.
  void FinishRunState();
  bool Logon();
  bool LogonSide(TDBObjectFactory& factory, const std::string& side, const std::string& section,
                 const std::string& fallbackSection);
  void RunWorkspace();
  void RunSession();
  //! Copies a loaded table set in Parallel_ processes.
  TSessionOutcome RunSessionInParallel(TConvertSession& session);
  //! The environment that carries the logons' passwords to the processes.
  std::vector<std::string> PasswordEnvironment() const;
  //! Standard error and output of a session's end; sets AnyFailed_ / AnyRejected_.
  void ReportSession(const TSessionOutcome& outcome);
  void RunSqlFile(const std::string& file, const std::string& target);
};

}  // namespace velmora
