#pragma once
//! The process entry: initialises the modules, builds the application object
//! and runs it; returns the process exit status (see ExitStatus.h).

#include <string>
#include <vector>

namespace velmora {

//! Runs the program with the process's arguments; returns the exit status.
//!   --help / --version   print and return kExitOk, without building anything
//!   no arguments         window mode (this build has no window: usage, kExitUsage)
//!   any other argument   command-line mode: the status the run reports
//! A "source_kind"/"dest_kind" argument that names no known kind is a usage
//! error (kExitUsage); a failed start returns kExitFailed.
int RunVelmora(int argc, char** argv);

//! The usage text printed by --help and on a usage error.
const char* UsageText();

//! Module initialisation, once per process: the class registrations of every
//! layer, the debug memory log and the application settings.
void InitModules();

}  // namespace velmora
