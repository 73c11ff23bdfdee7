#pragma once
//! The process entry: initialises the modules, builds the application object
//! and runs it; returns the process exit status (see ExitStatus.h).

namespace velmora {

int RunVelmora(int argc, char** argv);

//! The usage text printed by --help and on a usage error.
const char* UsageText();

}  // namespace velmora
