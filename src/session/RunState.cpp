/*
 * Reads and writes the resume record as tab-separated, escaped text lines under a fixed header.
 * Start creates the file; Load reads an existing one. Each Record call goes through Append, which
 * writes the line synced to the disk and only then feeds it to Apply. Load feeds its stored lines
 * to the same Apply. This way the in-memory maps (Items_ keyed by session and item, and Complete_)
 * always match what the file holds.
 */
#include "session/RunState.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/Exception.h"
#include "base/FileUtils.h"

namespace velmora {

namespace {

constexpr const char* kHeader = "velmora run state 1";

// A field may not contain a raw tab or line end, because Fields splits on tabs and Load splits on
// line feeds. A backslash is doubled so that Unescape can undo every case.
std::string Escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A backslash as the last character is kept as it is. After a backslash, any letter other than t,
// n or r stands for itself, so "\\\\" gives one backslash.
std::string Unescape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char n = s[++i];
    out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
  }
  return out;
}

// The line is split on raw tabs before unescaping, so an escaped "\\t" inside a field never splits
// it. An empty line gives one empty field, and "a\t\tb" gives three fields, the middle one empty.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> f;
  std::size_t from = 0;
  for (;;) {
    std::size_t tab = line.find('\t', from);
    f.push_back(Unescape(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from)));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  return f;
}

bool ParseCount(const std::string& text, std::int64_t& value) {
  // At most 18 digits keep value * 10 within int64 (the largest result is 10^18 - 1). There is no
  // sign or space, so a negative or padded count is rejected.
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

std::string Reason(int err) { return std::strerror(err); }

// Writes all bytes and flushes them to the disk; errno on failure.
int WriteSynced(const std::string& path, const std::string& bytes, bool truncate) {
  // Start truncates the file for a new header, while Append adds records at its end.
  return WriteBytesToFile(path, O_CREAT | (truncate ? O_TRUNC : O_APPEND), bytes, true);
}

}  // namespace

std::string TRunState::FileOf(const std::string& logFile) {
  return logFile.empty() ? std::string() : logFile + ".state";
}

std::string TRunState::SessionKey(const std::string& sessionFile) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(sessionFile, ec);
  // If the absolute path cannot be formed, the name is used as it was given, so the key still
  // matches whenever the same name is passed again.
  return ec ? sessionFile : p.lexically_normal().string();
}

bool TRunState::Load(const std::string& file) {
  File_ = file;
  Items_.clear();
  Complete_.clear();
  std::error_code ec;
  // File_ is set even when the file is missing, so later records start a file at that path.
  if (!std::filesystem::exists(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Exception("Cannot read the run state file \"" + file + "\": " + Reason(errno));
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  // The header is checked as a prefix only. The header line itself then goes through Apply, which
  // ignores it because it has a single field.
  if (text.rfind(kHeader, 0) != 0)
    throw Exception("\"" + file + "\" is not a run state file of this program (first line \"" + kHeader +
                    "\" expected); remove it or give another log file");
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    // A line without its line end was cut short by a killed process: not a record.
    if (end == std::string::npos) break;
    Apply(text.substr(from, end - from));
    from = end + 1;
  }
  return true;
}

void TRunState::Apply(const std::string& line) {
  std::vector<std::string> f = Fields(line);
  // f[0] always exists, because Fields returns at least one element.
  const std::string& kind = f[0];
  if (kind == "complete" && f.size() == 2) {
    Complete_[f[1]] = true;
    return;
  }
  if (f.size() < 4) return;
  // The entry is created and its Target set before the kind is checked. An unknown kind, or a
  // "done" line with bad counts, still leaves an entry with Created, Started and Done all false.
  TItem& item = Items_[{f[1], f[2]}];
  item.Target = f[3];
  if (kind == "created") {
    item.Created = true;
  } else if (kind == "started") {
    item.Started = true;
  } else if (kind == "done" && f.size() == 6) {
    std::int64_t rows = 0, rejected = 0;
    if (!ParseCount(f[4], rows) || !ParseCount(f[5], rejected)) return;
    item.Started = true;
    item.Done = true;
    item.Rows = rows;
    item.Rejected = rejected;
  }
}

void TRunState::Start(const std::string& file) {
  File_ = file;
  Items_.clear();
  Complete_.clear();
  if (int err = WriteSynced(file, std::string(kHeader) + "\n", true))
    throw Exception("Cannot write the run state file \"" + file + "\": " + Reason(err));
}

void TRunState::Remove() {
  if (File_.empty()) return;
  std::error_code ec;
  // Any error is kept in ec, so a missing or locked file leaves no exception.
  std::filesystem::remove(File_, ec);
}

void TRunState::Append(const std::string& line) {
  if (File_.empty()) return;
  if (int err = WriteSynced(File_, line + "\n", false))
    throw Exception("Cannot write the run state file \"" + File_ + "\": " + Reason(err));
  // If the write fails, the exception comes first and Apply never runs, so memory never holds a
  // record that the disk lacks.
  Apply(line);
}

void TRunState::RecordCreated(const std::string& session, const std::string& item, const std::string& target) {
  Append("created\t" + Escape(session) + "\t" + Escape(item) + "\t" + Escape(target));
}

void TRunState::RecordStarted(const std::string& session, const std::string& item, const std::string& target) {
  Append("started\t" + Escape(session) + "\t" + Escape(item) + "\t" + Escape(target));
}

void TRunState::RecordDone(const std::string& session, const std::string& item, const std::string& target,
                           std::int64_t rows, std::int64_t rejected) {
  Append("done\t" + Escape(session) + "\t" + Escape(item) + "\t" + Escape(target) + "\t" + std::to_string(rows) + "\t" +
         std::to_string(rejected));
}

void TRunState::RecordComplete(const std::string& session) { Append("complete\t" + Escape(session)); }

const TRunState::TItem* TRunState::Find(const std::string& session, const std::string& item) const {
  auto it = Items_.find({session, item});
  return it == Items_.end() ? nullptr : &it->second;
}

bool TRunState::IsComplete(const std::string& session) const {
  auto it = Complete_.find(session);
  // A session counts as complete only after a "complete" line with exactly two fields.
  return it != Complete_.end() && it->second;
}

}  // namespace velmora
