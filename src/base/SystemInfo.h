#pragma once
//! Texts about the program and the system it runs on, and two process helpers.

#include <string>

namespace velmora {

//! The program's version text + " (" + the machine architecture + ")",
//! e.g. "0.1.0 (x86_64)".
std::string AppVersion();
//! The operating system's name and version, e.g. "Linux 6.1.0-13-amd64 #1 SMP ...".
std::string OperatingSystemText();
//! The language of the process's locale (from LC_ALL / LC_MESSAGES / LANG),
//! e.g. "German (Germany)", or the locale's name ("C.UTF-8") when the locale
//! does not name its language.
std::string SystemLanguageName();
//! The decimal separator of the process's locale (LC_NUMERIC) as UTF-8 text.
std::string DecimalSeparator();
//! The decimal separator as one byte; '.' when the locale's separator is not
//! a single byte.
char DecimalSeparatorChar();

//! Runs "/bin/sh -c command" in the folder (the current folder when empty),
//! collects everything it writes to its output and error streams and waits
//! for it to end. Sets *exitStatus (when given) to its exit status, or 128 +
//! signal number when a signal ended it. Throws Exception
//! "Cannot run \"<command>\": <reason>" when it cannot be started (for
//! example when the folder does not exist).
std::string RunCommand(const std::string& command, const std::string& folder = {}, int* exitStatus = nullptr);

//! True when something accepts TCP connections on 127.0.0.1:port (tried with
//! a connect that gives up after timeoutMs milliseconds).
bool IsPortListening(int port, int timeoutMs = 500);

}  // namespace velmora
