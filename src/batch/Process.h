#pragma once
//! Starting helper programs (the crontab command, a run script) without a
//! shell in between: arguments reach the program exactly as given.
//!
//! Threads: any thread may call these; the child is set up with
//! async-signal-safe calls only, so forking from a threaded program is safe.

#include <sys/types.h>

#include <string>
#include <vector>

namespace velmora {

//! What a finished program left behind.
struct TProcessResult {
  int ExitStatus = 0;  //!< exit status; 128 + signal number when killed by a signal
  std::string Output;  //!< everything written to standard output
  std::string Errors;  //!< everything written to standard error
};

//! Runs argv[0] (looked up in PATH when it has no "/") with the arguments,
//! feeds input to its standard input and waits for it to end.
//! Throws Exception "Cannot run \"<program>\": <reason>" when it cannot be
//! started (missing, not executable). A non-zero exit status is not an error
//! here: the caller decides what it means.
TProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = {});

//! Starts argv[0] in a session of its own, with standard input, output and
//! error on /dev/null, and returns without waiting: the program keeps running
//! when the caller ends, and leaves no zombie behind.
//! Throws Exception "Cannot start \"<program>\": <reason>" when it cannot be
//! executed.
void StartDetached(const std::vector<std::string>& argv);

//! A program that runs beside its caller, which waits for it (a run that
//! copies tables in several processes at once). Its standard input is
//! /dev/null and its output and errors go to files. It runs in a process
//! group of its own, so that a Ctrl-C at the terminal reaches only the caller,
//! which passes a stop on once; and it is sent SIGTERM when the thread that
//! started it ends, so that a killed caller leaves nothing copying on.
//! One thread owns an object; it is not copyable.
class TChildProcess {
 public:
  TChildProcess() = default;
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;
  //! A program still running is sent SIGTERM and waited for.
  ~TChildProcess();

  //! Starts the program at path (no PATH lookup) with argv (argv[0] is its
  //! name) and the caller's environment, in which each "NAME=value" of env
  //! replaces or adds a variable. Output and errors are appended to the files
  //! (created 0600 when missing). Throws Exception "Cannot start \"<path>\":
  //! <reason>" when it cannot be executed or a file cannot be opened.
  void Start(const std::string& path, const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::string& outFile, const std::string& errFile);
  pid_t Pid() const { return Pid_; }
  //! True from Start until the end was collected by Poll or Wait.
  bool Running() const { return Pid_ > 0 && !Ended_; }
  //! Collects the exit status when the program has ended; false while it
  //! runs, true once it has ended or when it was never started. Never blocks.
  bool Poll();
  //! Waits for the end; returns ExitStatus.
  int Wait();
  //! The exit status; 128 + signal number when a signal ended it.
  int ExitStatus() const { return Status_; }
  //! True when a signal ended it.
  bool Killed() const { return Killed_; }
  //! Sends a signal while it runs; false when it has ended or was never started.
  bool Signal(int sig);

 private:
  pid_t Pid_ = -1;
  bool Ended_ = false;
  bool Killed_ = false;
  int Status_ = -1;
  void Collect(int waitStatus);
};

}  // namespace velmora
