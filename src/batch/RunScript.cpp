/*
 * Builds the text of a run script and provides the file helpers for writing and checking one.
 * RunScriptText produces a script that records "<end seconds> <status>" beside itself once the
 * program ends. RunStampPath and ReadRunStamp locate and parse that record, and IsRunScript
 * recognises such a script by its first two lines. WriteFileAtomically replaces a file through a
 * temporary sibling and a rename, and no function keeps state between calls.
 */
#include "batch/RunScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/Exception.h"
#include "base/FileUtils.h"
#include "batch/ShellText.h"

namespace fs = std::filesystem;

namespace velmora {

std::string RunScriptText(const std::string& program, const std::vector<std::string>& args) {
  // Each word is quoted on its own, so a program path or argument containing blanks or quotes
  // reaches the program as exactly one argument.
  std::string line = ShellQuote(program);
  for (const auto& a : args) line += " " + ShellQuote(a);
  // No exec: the script outlives the program to leave the stamp the task
  // list reads ("never ran" and "failed" are otherwise indistinguishable
  // there). "$0" is the script as cron or a person started it, so a moved
  // script keeps its stamp beside it; the stamp is replaced by a rename so
  // that a reader never sees half of one.
  return std::string("#!/bin/sh\n") + kRunScriptMark +
         ": runs a saved session without a window and leaves the end time and\n"
         "# exit status of the run in \"<this script>.last-run\".\n" +
         line +
         "\n"
         "status=$?\n"
         "printf '%s %s\\n' \"$(date +%s)\" \"$status\" >\"$0.last-run.tmp\" 2>/dev/null &&\n"
         "  mv -f \"$0.last-run.tmp\" \"$0.last-run\" 2>/dev/null\n"
         "exit \"$status\"\n";
}

std::string RunStampPath(const std::string& script) { return script + ".last-run"; }

std::optional<TRunStamp> ReadRunStamp(const std::string& script) {
  std::ifstream in(RunStampPath(script));
  if (!in) return std::nullopt;
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  TRunStamp stamp;
  char* end = nullptr;
  errno = 0;
  // The line must read "<seconds> <status>": for "12345 3" strtoll stops at the blank, the status
  // text is "3" and strtol ends on the terminator, giving Time 12345 and ExitStatus 3. A trailing
  // blank or a status above 255 is rejected.
  stamp.Time = std::strtoll(line.c_str(), &end, 10);
  if (errno != 0 || end == line.c_str() || *end != ' ') return std::nullopt;
  const char* statusText = end + 1;
  long status = std::strtol(statusText, &end, 10);
  if (errno != 0 || end == statusText || *end != '\0' || status < 0 || status > 255) return std::nullopt;
  stamp.ExitStatus = static_cast<int>(status);
  return stamp;
}

bool IsRunScript(const std::string& path) {
  std::ifstream in(path);
  std::string first, second;
  if (!in || !std::getline(in, first) || !std::getline(in, second)) return false;
  return first == "#!/bin/sh" && second.rfind(kRunScriptMark, 0) == 0;
}

std::string CurrentProgramPath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw Exception("Cannot find the program's own path (/proc/self/exe): " + ec.message());
  return p.string();
}

void WriteFileAtomically(const std::string& path, const std::string& content, unsigned mode) {
  auto fail = [&](int err) { return Exception("Cannot write \"" + path + "\": " + std::strerror(err)); };
  fs::path target(path);
  if (target.filename().empty()) throw fail(EISDIR);
  fs::path folder = target.parent_path();
  // The temporary file sits in the target's own folder, so the final rename stays within one file
  // system and replaces path in a single step.
  std::string tmp =
      ((folder.empty() ? fs::path(".") : folder) / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) throw fail(errno);
  auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(err);
  };
  // mkstemp creates the file as 0600, so the requested mode is set before any content is written.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) throw abandon(errno);
  if (int err = WriteAllBytes(fd, content)) throw abandon(err);
  // Flushing before the rename keeps the name from ever pointing at content that has not reached
  // the disk.
  if (::fsync(fd) != 0) throw abandon(errno);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw fail(err);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw fail(err);
  }
}

std::string ReplaceFinalExtension(const std::string& path, const std::string& ext) {
  std::size_t slash = path.rfind('/');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = path.rfind('.');
  // A point that starts the name (".profile") marks a hidden file, not an extension.
  if (dot == std::string::npos || dot <= nameStart) return path + "." + ext;
  return path.substr(0, dot) + "." + ext;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec) && !ec) return true;
  // equivalent needs both files to exist. For a path not yet created, the comparison falls back to
  // resolved absolute paths, and then to a purely lexical normal form when resolving fails.
  fs::path ca = fs::weakly_canonical(fs::absolute(a), ec);
  if (ec) ca = fs::absolute(a).lexically_normal();
  fs::path cb = fs::weakly_canonical(fs::absolute(b), ec);
  if (ec) cb = fs::absolute(b).lexically_normal();
  return ca == cb;
}

}  // namespace velmora
