/*
 * Reads and edits an INI file while keeping every unchanged line byte for byte, including each
 * line's own line end and a leading kBom mark. Reads use the lines loaded at construction, by
 * Reload or by BeginUpdate. Each write first takes a fresh copy from disk through StartChange,
 * edits it, and FinishChange commits it through a temporary file and a rename. Between BeginUpdate
 * and the matching EndUpdate, changes collect in memory and are written once, when the outermost
 * EndUpdate runs. Names are matched with SameText, and lookups read the first section and key of a
 * name.
 */
#include "base/MyIniFile.h"

#include "base/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/Exception.h"
#include "base/TextUtils.h"

namespace velmora {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string_view TrimView(std::string_view t) {
  while (!t.empty() && IsBlankOrControl(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlankOrControl(t.back())) t.remove_suffix(1);
  return t;
}

// A section header "[name]": its trimmed name, or false when the line is not
// one. Views only: lines may hold values of megabytes, and every lookup
// passes over them.
bool ParseSection(std::string_view line, std::string& name) {
  std::string_view t = TrimView(line);
  if (t.size() < 2 || t[0] != '[') return false;
  std::size_t close = t.find(']');
  if (close == std::string_view::npos) return false;
  // Text after ']' is ignored and the name is trimmed, so "[ main ]x" gives "main".
  name.assign(TrimView(t.substr(1, close - 1)));
  return true;
}

// A "key=value" line: its trimmed key and raw value text after "=".
bool ParseEntry(std::string_view line, std::string& key, std::string* value) {
  std::size_t b = 0;
  while (b < line.size() && IsBlankOrControl(line[b])) ++b;
  std::string_view t = line.substr(b);
  // Lines starting with ';' (comments) and section headers are not entries.
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  std::string_view k = TrimView(t.substr(0, eq));
  if (k.empty()) return false;
  key.assign(k);
  // The value is everything after the first '=', untrimmed: "a = b=c" gives key "a" and value "
  // b=c".
  if (value) value->assign(t.substr(eq + 1));
  return true;
}

// The value as the platform reader gives it: trimmed, one enclosing pair of
// double or single quotes removed.
std::string DecodeValue(const std::string& raw) {
  std::string v = Trim(raw);
  // A pair is removed only when both ends hold the same quote: 'x' gives x, while "x' stays whole.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return v;
}

// The value text to write so that DecodeValue gives the value back.
std::string EncodeValue(const std::string& value) {
  if (value.empty()) return value;
  bool edgeBlank = IsBlankOrControl(value.front()) || IsBlankOrControl(value.back());
  bool enclosed = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
  // A value with blank edges or an enclosing quote pair is wrapped in double quotes, so " a" is
  // written as "" a"" and 'x' as "'x'". DecodeValue strips one pair and gives back the value.
  return (edgeBlank || enclosed) ? Quoted(value) : value;
}

// The process's file-creation mask, read without changing it (umask() can
// only be read by setting it, which races with other threads creating files).
mode_t CurrentUmask() {
  FILE* f = std::fopen("/proc/self/status", "re");
  // Without /proc, or without a Umask line, 022 is used.
  if (!f) return 022;
  char line[256];
  mode_t mask = 022;
  while (std::fgets(line, sizeof line, f)) {
    unsigned value = 0;
    // The Umask field is octal, hence %o.
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value);
      break;
    }
  }
  std::fclose(f);
  return mask;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

TMyIniFile::TMyIniFile(std::string fileName) : FileName_(std::move(fileName)) { Load(); }

void TMyIniFile::Reload() { Load(); }

void TMyIniFile::Load() {
  Content c = ReadDisk();
  Bom_ = std::move(c.bom);
  Lines_ = std::move(c.lines);
  Eol_ = std::move(c.eol);
}

TMyIniFile::Content TMyIniFile::ReadDisk() const {
  Content c;
  std::vector<Line>& lines = c.lines;
  std::string& bom = c.bom;
  std::string& eol = c.eol;
  // A missing file reads as empty.
  if (std::optional<std::string> bytes = ReadFileBytes(FileName_)) {
    const std::string& content = *bytes;
    std::size_t pos = 0;
    // A leading kBom is set aside, and Commit writes it back ahead of the first line.
    if (content.compare(0, 3, kBom) == 0) {
      bom = kBom;
      pos = 3;
    }
    bool firstEol = true;
    while (pos < content.size()) {
      std::size_t nl = content.find('\n', pos);
      Line line;
      if (nl == std::string::npos) {
        line.text = content.substr(pos);
        pos = content.size();
      } else {
        std::size_t end = nl;
        // Each line keeps its own ending, "\r\n" or "\n", so unchanged lines are written back as
        // they were. A last line without '\n' keeps an empty eol.
        if (end > pos && content[end - 1] == '\r') --end;
        line.text = content.substr(pos, end - pos);
        line.eol = content.substr(end, nl + 1 - end);
        pos = nl + 1;
        if (firstEol) {
          // The first line end found becomes the one given to lines this class adds.
          eol = line.eol;
          firstEol = false;
        }
      }
      lines.push_back(std::move(line));
    }
  }
  return c;
}

int TMyIniFile::FindSection(const std::vector<Line>& lines, const std::string& section) const {
  std::string name;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The first header of that name wins; a later section with the same name is not searched.
    if (ParseSection(lines[i].text, name) && SameText(name, section)) return static_cast<int>(i);
  }
  return -1;
}

int TMyIniFile::FindKey(const std::vector<Line>& lines, int sectionLine, const std::string& key) const {
  if (sectionLine < 0) return -1;
  std::string name;
  for (std::size_t i = static_cast<std::size_t>(sectionLine) + 1; i < lines.size(); ++i) {
    // The search stops at the next header, so a key of another section is never found; a negative
    // sectionLine finds nothing.
    if (ParseSection(lines[i].text, name)) break;
    if (ParseEntry(lines[i].text, name, nullptr) && SameText(name, key)) return static_cast<int>(i);
  }
  return -1;
}

std::string TMyIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  int k = FindKey(Lines_, FindSection(Lines_, section), key);
  // A missing key gives def, but a key that is present with an empty value gives an empty string.
  if (k < 0) return def;
  std::string name, raw;
  ParseEntry(Lines_[static_cast<std::size_t>(k)].text, name, &raw);
  return DecodeValue(raw);
}

long long TMyIniFile::ReadInteger(const std::string& section, const std::string& key, long long def) const {
  std::string text = ReadString(section, key);
  long long value = def;
  // Text that TryParseInteger rejects, such as "yes", gives def.
  if (!TryParseInteger(text, value)) return def;
  return value;
}

bool TMyIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  // Any nonzero integer reads as true; def is passed on as 1 or 0.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TMyIniFile::SectionExists(const std::string& section) const { return FindSection(Lines_, section) >= 0; }

bool TMyIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindKey(Lines_, FindSection(Lines_, section), key) >= 0;
}

std::vector<std::string> TMyIniFile::ReadSection(const std::string& section) const {
  std::vector<std::string> keys;
  int s = FindSection(Lines_, section);
  if (s < 0) return keys;
  std::string name;
  for (std::size_t i = static_cast<std::size_t>(s) + 1; i < Lines_.size(); ++i) {
    if (ParseSection(Lines_[i].text, name)) break;
    if (!ParseEntry(Lines_[i].text, name, nullptr)) continue;
    bool seen = false;
    // Duplicates are dropped with SameText, and the first spelling met is kept.
    for (const auto& k : keys) seen = seen || SameText(k, name);
    if (!seen) keys.push_back(name);
  }
  return keys;
}

std::vector<std::string> TMyIniFile::ReadSections() const {
  std::vector<std::string> sections;
  std::string name;
  for (const Line& line : Lines_) {
    if (!ParseSection(line.text, name)) continue;
    bool seen = false;
    for (const auto& s : sections) seen = seen || SameText(s, name);
    if (!seen) sections.push_back(name);
  }
  return sections;
}

void TMyIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string where = "in section [" + section + "] of " + Quoted(FileName_);
  if (HasLineBreak(value)) {
    throw EInputError("Cannot write the value of key " + Quoted(key) + " " + where +
                      ": it holds a line break, which would split the line");
  }
  // A ']' would end the header early, and untrimmed names would not match after parsing trims
  // them. Such names are refused before the file is touched.
  if (section.empty() || HasLineBreak(section) || section.find(']') != std::string::npos || Trim(section) != section) {
    throw EInputError("Cannot write key " + Quoted(key) + ": the section name " + Quoted(section) + " of " +
                      Quoted(FileName_) + " cannot stand in an INI file");
  }
  // A '=' would split the key at the wrong place, and a leading ';' or '[' would make the line
  // read as a comment or a header.
  if (key.empty() || HasLineBreak(key) || key.find('=') != std::string::npos || Trim(key) != key || key[0] == ';' ||
      key[0] == '[') {
    throw EInputError("Cannot write key " + Quoted(key) + " " + where + ": the key name cannot stand in an INI file");
  }
  // Outside a batch this re-reads the disk, so a change another writer made since Load is kept.
  Content content = StartChange();
  std::vector<Line>& lines = content.lines;
  const std::string eol = content.eol;
  std::string text = key + "=" + EncodeValue(value);
  int s = FindSection(lines, section);
  if (s < 0) {
    if (!lines.empty()) {
      // A last line without a line end gets one first, so the new header does not join it. A blank
      // line is added before the new section unless the last line is already blank.
      if (lines.back().eol.empty()) lines.back().eol = eol;
      if (!Trim(lines.back().text).empty()) lines.push_back({"", eol});
    }
    lines.push_back({"[" + section + "]", eol});
    lines.push_back({text, eol});
  } else {
    int k = FindKey(lines, s, key);
    if (k >= 0) {
      // Only the text is replaced: the line keeps its line end, and later lines with the same key
      // stay as they are.
      lines[static_cast<std::size_t>(k)].text = text;
    } else {
      // After the section's last non-blank line, so that a blank line that
      // separates it from the next section stays where it is.
      std::size_t insertAt = static_cast<std::size_t>(s) + 1;
      std::string name;
      for (std::size_t i = insertAt; i < lines.size(); ++i) {
        if (ParseSection(lines[i].text, name)) break;
        // For the lines "[a]", "x=1", "", "[b]", insertAt moves from 1 to 2 and stops at the
        // header, so the new key goes before the blank line.
        if (!Trim(lines[i].text).empty()) insertAt = i + 1;
      }
      // The line before the insert point may be the file's last line, which can lack a line end.
      if (lines[insertAt - 1].eol.empty()) lines[insertAt - 1].eol = eol;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{text, eol});
    }
  }
  FinishChange(std::move(content));
}

void TMyIniFile::WriteInteger(const std::string& section, const std::string& key, long long value) {
  WriteString(section, key, std::to_string(value));
}

void TMyIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TMyIniFile::EraseSection(const std::string& section) {
  Content content = StartChange();
  std::vector<Line> lines;
  std::string name;
  bool inside = false, changed = false;
  for (const Line& line : content.lines) {
    // Every block under a header of that name is removed, with its comments and blank lines, up to
    // the next header of another name.
    if (ParseSection(line.text, name)) inside = SameText(name, section);
    if (inside) {
      changed = true;
      continue;
    }
    lines.push_back(line);
  }
  if (!changed) {
    // When nothing matched outside a batch, the copy in memory is refreshed from disk, as it would
    // be after a write.
    if (UpdateDepth_ == 0) Load();
    return;
  }
  content.lines = std::move(lines);
  FinishChange(std::move(content));
}

void TMyIniFile::DeleteKey(const std::string& section, const std::string& key) {
  Content content = StartChange();
  std::vector<Line> lines;
  std::string name;
  bool inside = false, changed = false;
  for (const Line& line : content.lines) {
    if (ParseSection(line.text, name)) {
      inside = SameText(name, section);
    } else if (inside && ParseEntry(line.text, name, nullptr) && SameText(name, key)) {
      changed = true;
      continue;
    }
    lines.push_back(line);
  }
  if (!changed) {
    if (UpdateDepth_ == 0) Load();
    return;
  }
  content.lines = std::move(lines);
  FinishChange(std::move(content));
}

TMyIniFile::Content TMyIniFile::StartChange() const {
  if (UpdateDepth_ == 0) return ReadDisk();
  // Inside a batch, edits build on the copy in memory, which holds the earlier uncommitted
  // changes.
  return Content{Bom_, Lines_, Eol_};
}

void TMyIniFile::FinishChange(Content content) {
  if (UpdateDepth_ == 0) {
    Commit(std::move(content));
    return;
  }
  Bom_ = std::move(content.bom);
  Lines_ = std::move(content.lines);
  Eol_ = std::move(content.eol);
  // Dirty_ makes the outermost EndUpdate write the batch.
  Dirty_ = true;
}

void TMyIniFile::BeginUpdate() {
  if (UpdateDepth_ == 0) {
    // The outermost BeginUpdate starts the batch from the current disk content.
    Load();
    Dirty_ = false;
  }
  ++UpdateDepth_;
}

void TMyIniFile::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored.
  if (UpdateDepth_ == 0) return;
  if (--UpdateDepth_ > 0 || !Dirty_) return;
  Commit(Content{Bom_, Lines_, Eol_});  // on failure the changes stay here, Dirty_ set
  Dirty_ = false;
}

void TMyIniFile::Commit(Content c) {
  // Write the target of a symbolic link, not the link itself.
  std::string target = FileName_;
  {
    std::error_code ec;
    // canonical fails for a missing file, and the name is then used as given.
    auto canonical = std::filesystem::canonical(FileName_, ec);
    if (!ec) target = canonical.string();
  }
  // fail throws, so it removes the temporary file first and nothing reaches the target.
  auto fail = [&](int err, const std::string& tmp) {
    if (!tmp.empty()) ::unlink(tmp.c_str());
    throw Exception("Cannot write " + Quoted(FileName_) + ": " + std::strerror(err));
  };

  mode_t mode = static_cast<mode_t>(FileMode_);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists) {
    // A file the user made read-only is not replaced behind their back.
    if (::access(target.c_str(), W_OK) != 0) fail(errno, {});
    // The new file gets no permission bit beyond both the old file's and FileMode_'s, so 0644 and
    // 0600 give 0600.
    mode = (st.st_mode & 07777) & static_cast<mode_t>(FileMode_);
  } else {
    // A new file gets FileMode_ less the umask; for example, 0666 with 022 gives 0644.
    mode &= ~CurrentUmask();
  }

  std::string tmp = target + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) fail(errno, {});
  if (::fchmod(fd, mode) != 0) {
    int err = errno;
    ::close(fd);
    fail(err, tmp);
  }
  // Keep the owner of a file that an administrator rewrites for a user.
  if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Not permitted: the file becomes the writer's, as any new file would.
    }
  }
  std::string content = c.bom;
  for (const Line& line : c.lines) {
    content += line.text;
    content += line.eol;
  }
  if (int err = WriteAllBytes(fd, content)) {
    ::close(fd);
    fail(err, tmp);
  }
  // The content is flushed to disk before the rename puts it under the target name.
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    fail(err, tmp);
  }
  if (::close(fd) != 0) fail(errno, tmp);
  if (::rename(tmp.c_str(), target.c_str()) != 0) fail(errno, tmp);
  // The copy in memory changes only after the rename has succeeded.
  Bom_ = std::move(c.bom);
  Lines_ = std::move(c.lines);
  Eol_ = std::move(c.eol);
}

// Loads the file afresh on each call.
std::vector<std::string> ReadSections(const std::string& fileName) { return TMyIniFile(fileName).ReadSections(); }

}  // namespace velmora
