#pragma once
//! Starting helper programs (the crontab command, a run script) without a
//! shell in between: arguments reach the program exactly as given.
//!
//! Threads: any thread may call these; the child is set up with
//! async-signal-safe calls only, so forking from a threaded program is safe.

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

}  // namespace velmora
