#pragma once
//! Run scripts: a POSIX shell script that starts this program on a session
//! without a window, and the file helpers behind it. Thread-safe (no shared
//! state).

#include <string>
#include <vector>

namespace velmora {

//! The run script's default extension (without the point).
inline constexpr const char* kRunScriptExt = "sh";

//! "#!/bin/sh\n" + "exec" + each of program and args as a single-quoted
//! shell word + "\n". exec lets the program's exit status be the script's.
std::string RunScriptText(const std::string& program, const std::vector<std::string>& args);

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
