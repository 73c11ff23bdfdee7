#pragma once
//! Run scripts: a POSIX shell script that starts this program on a session
//! without a window, and the file helpers behind it. Thread-safe (no shared
//! state).

#include <optional>
#include <string>
#include <vector>

namespace velmora {

//! The run script's default extension (without the point).
inline constexpr const char* kRunScriptExt = "sh";

//! The run script: "#!/bin/sh", a comment line that marks it as ours
//! (kRunScriptMark), the program and args each as a single-quoted shell word
//! on one line, then lines that leave the end time and exit status of the run
//! in RunStampPath of the script ("$0" + ".last-run", replaced atomically)
//! and end with the program's exit status. A stamp that cannot be written
//! (a read-only folder) is left out silently: the run's status still counts.
std::string RunScriptText(const std::string& program, const std::vector<std::string>& args);

//! The second line of every run script, by which the task list knows that a
//! program writes a run stamp.
inline constexpr const char* kRunScriptMark = "# velmora run script";

//! Where a run script leaves its stamp: the script's path + ".last-run".
std::string RunStampPath(const std::string& script);

//! The end of a script's last run, as its stamp holds it.
struct TRunStamp {
  long long Time = 0;  //!< seconds since 1970 (UTC) when the run ended
  int ExitStatus = 0;  //!< the program's exit status (128 + signal when killed)
};

//! The stamp of the script's last run; std::nullopt when there is none or it
//! does not read as "<seconds> <status>".
std::optional<TRunStamp> ReadRunStamp(const std::string& script);

//! True when the file is a run script written by this program (one that
//! leaves a stamp); false for any other program or an unreadable file.
bool IsRunScript(const std::string& path);

//! The full path of the running program (/proc/self/exe). Throws Exception
//! when it cannot be read.
std::string CurrentProgramPath();

//! Writes content to a temporary file in the target's folder, gives it mode,
//! flushes it to disk and renames it over path: readers see the old file or
//! the new one, never a part, and a failure leaves the old file as it was.
//! Throws Exception "Cannot write \"<path>\": <reason>".
void WriteFileAtomically(const std::string& path, const std::string& content, unsigned mode);

//! The path with its final extension (the point and what follows it in the
//! file name, never in a folder name) replaced by "." + ext; a name without
//! extension gets "." + ext appended. "/d/x.uld.d/s.uld" -> "/d/x.uld.d/s.log".
std::string ReplaceFinalExtension(const std::string& path, const std::string& ext);

//! True when both paths name the same file: compared after making them
//! absolute and resolving "." , ".." and symbolic links of existing parts
//! (two hard links to one file also count).
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace velmora
