/*
 * Owns the process's ODBC environment handle and builds the driver list that unixODBC reads,
 * before that handle is allocated. Shared() builds the list once through UseShippedDriverList.
 * That function merges the system odbcinst.ini, the shipped file and the user's own entries, with
 * each later source replacing sections of the same name. It then turns the PostgreSQL driver's
 * logs off, writes the result under AppDataPath() and points ODBCSYSINI at it. RegisterUserDriver
 * adds an entry to the user file, and also to the merged list when this process already reads it.
 * The INI helpers keep each body line as written, only trimmed, so unknown keys survive a rewrite.
 */
#include "dbaccess/odbc/Environment.h"

#include <sqlext.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "base/Exception.h"
#include "base/Folders.h"
#include "base/Log.h"
#include "dbaccess/odbc/OdbcError.h"

namespace velmora::odbc {

Environment::Environment() {
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Handle_);
  if (!OdbcOk(rc)) throw OdbcError("Cannot allocate the ODBC environment", {});
  // Asks for 3.80 behaviour first and falls back to plain ODBC 3. Only the result of the second
  // try decides whether construction fails.
  rc = SQLSetEnvAttr(Handle_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3_80), 0);
  if (!OdbcOk(rc)) rc = SQLSetEnvAttr(Handle_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  // A throwing constructor never runs the destructor, so the handle is freed here or it would be
  // lost.
  try {
    CheckOdbc(rc, SQL_HANDLE_ENV, Handle_, "SQLSetEnvAttr(SQL_ATTR_ODBC_VERSION)");
  } catch (...) {
    SQLFreeHandle(SQL_HANDLE_ENV, Handle_);
    throw;
  }
}

Environment::~Environment() {
  // A moved-from object holds SQL_NULL_HENV and frees nothing.
  if (Handle_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, Handle_);
}

Environment::Environment(Environment&& other) noexcept : Handle_(other.Handle_) { other.Handle_ = SQL_NULL_HENV; }

Environment& Environment::operator=(Environment&& other) noexcept {
  // Self-assignment is skipped, because the handle is freed before the other's handle is taken and
  // would then be the one kept.
  if (this != &other) {
    if (Handle_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, Handle_);
    Handle_ = other.Handle_;
    other.Handle_ = SQL_NULL_HENV;
  }
  return *this;
}

Environment& Environment::Shared() {
  // Never destroyed: connections held by other statics may outlive main().
  static Environment* env = [] {
    UseShippedDriverList();
    return new Environment();
  }();
  return *env;
}

std::string ShippedDriverListFile() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Errors from is_regular_file go into ec and count as not there, so a missing or unreadable
  // candidate just moves the search on.
  auto exists = [&](const fs::path& p) { return fs::is_regular_file(p, ec); };
  if (const char* dir = std::getenv("VELMORA_ODBCSYSINI"); dir && *dir) {
    fs::path p = fs::path(dir) / "odbcinst.ini";
    if (exists(p)) return p.string();
  }
  // On Linux, /proc/self/exe resolves to the running binary. For a binary at /opt/x/bin/velmora
  // the candidate is /opt/x/etc/odbcinst.ini.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path p = exe.parent_path().parent_path() / "etc" / "odbcinst.ini";
    if (exists(p)) return p.string();
  }
  if (fs::path p = "/usr/share/velmora/etc/odbcinst.ini"; exists(p)) return p.string();
#ifdef VELMORA_SOURCE_ETC
  if (fs::path p = fs::path(VELMORA_SOURCE_ETC) / "odbcinst.ini"; exists(p)) return p.string();
#endif
  return {};
}

namespace {

struct IniSection {
  std::string Name;
  std::vector<std::string> Lines;  // body lines, as written
};

std::string TrimCopy(const std::string& s) {
  // Blanks are space, tab and CR, so CRLF files read the same as LF files. An all-blank line gives
  // an empty string.
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Lines before the first section, blank lines and lines starting with ';' or '#' are dropped. A
// file that cannot be opened yields no sections, so a missing source adds nothing.
std::vector<IniSection> ReadIniSections(const std::string& path) {
  std::vector<IniSection> sections;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::string t = TrimCopy(line);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      sections.push_back({t.substr(1, t.size() - 2), {}});
    } else if (!sections.empty() && !t.empty() && t[0] != ';' && t[0] != '#') {
      sections.back().Lines.push_back(t);
    }
  }
  return sections;
}

// A line without '=' takes the whole line as its key, which is why ValueOf also checks for '='
// before reading a value.
std::string KeyOf(const std::string& line) { return Lower(TrimCopy(line.substr(0, line.find('=')))); }

std::string ValueOf(const IniSection& s, const std::string& key) {
  for (const std::string& l : s.Lines)
    if (KeyOf(l) == key && l.find('=') != std::string::npos) return TrimCopy(l.substr(l.find('=') + 1));
  return {};
}

// Replaces the first line whose key matches without case, using the given spelling: "commlog = 1"
// becomes "CommLog=0". When no line matches, one is appended.
void ForceValue(IniSection& s, const std::string& key, const std::string& value) {
  for (std::string& l : s.Lines)
    if (KeyOf(l) == Lower(key)) {
      l = key + "=" + value;
      return;
    }
  s.Lines.push_back(key + "=" + value);
}

constexpr const char* kUserDriverFile = "user-drivers.ini";

// Sections of own replace those of the same name (without case) in merged;
// the others are added.
void MergeOver(std::vector<IniSection>& merged, const std::vector<IniSection>& own) {
  for (const IniSection& o : own) {
    bool replaced = false;
    // Every merged section with that name takes the new body. If own repeats a name, its last
    // section wins.
    for (IniSection& s : merged)
      if (Lower(s.Name) == Lower(o.Name)) {
        s = o;
        replaced = true;
      }
    if (!replaced) merged.push_back(o);
  }
}

// Writes the sections to folder/name through a temporary file (the folder
// made with mode 0700). Returns "" or the reason it failed.
std::string WriteIniSections(const std::string& folder, const std::string& name, const std::vector<IniSection>& list) {
  namespace fs = std::filesystem;
  std::ostringstream text;
  for (const IniSection& s : list) {
    text << "[" << s.Name << "]\n";
    for (const std::string& l : s.Lines) text << l << "\n";
    text << "\n";
  }
  std::error_code ec;
  // Errors making the folder or setting its mode are ignored here; a folder that cannot be made
  // shows up as a failed write below.
  fs::create_directories(folder, ec);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  std::string target = folder + "/" + name;
  // Writing to a per-process temporary and then renaming it lets readers see either the old file
  // or the whole new one. Two processes never share a temporary.
  std::string temp = target + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::trunc);
    out << text.str();
    if (!out) return "cannot write \"" + temp + "\"";
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return "cannot write \"" + target + "\"";
  }
  return {};
}

std::string MergedDriverFolder() { return AppDataPath() + "/odbc"; }

std::string BuildDriverList() {
  namespace fs = std::filesystem;
  const char* systemDir = std::getenv("ODBCSYSINI");
  const char* instFile = std::getenv("ODBCINSTINI");
  if ((systemDir && *systemDir) || (instFile && *instFile)) return {};  // the user chose the list
  std::string shipped = ShippedDriverListFile();
  std::string folder = MergedDriverFolder();
  std::string systemList = "/etc/odbcinst.ini";
  // Precedence follows this order: system entries first, shipped entries over them, then the user
  // file last.
  std::vector<IniSection> merged = ReadIniSections(systemList);
  if (!shipped.empty()) MergeOver(merged, ReadIniSections(shipped));
  // The drivers the user recorded through the program (the DB2 CLI driver's
  // folder) come last and win.
  MergeOver(merged, ReadIniSections(folder + "/" + kUserDriverFile));
  for (IniSection& s : merged) {
    // The match is on the Driver library path in lower case, so the section name does not matter.
    // Any library path containing psqlodbc gets both keys forced to 0.
    if (Lower(ValueOf(s, "driver")).find("psqlodbc") != std::string::npos) {
      ForceValue(s, "CommLog", "0");
      ForceValue(s, "Debug", "0");
    }
  }
  std::string error = WriteIniSections(folder, "odbcinst.ini", merged);
  if (!error.empty()) {
    TLog::Logger().Warn("ODBC driver list: " + error + "; the system list applies");
    return {};
  }
  ::setenv("ODBCSYSINI", folder.c_str(), 1);
  return folder;
}

}  // namespace

void RegisterUserDriver(const std::string& name, const std::string& library) {
  const std::string folder = MergedDriverFolder();
  // The description is built from the name; Driver holds the library path exactly as given.
  const std::vector<IniSection> entry = {{name, {"Description=" + name + " (recorded by Velmora)", "Driver=" + library}}};
  std::vector<IniSection> user = ReadIniSections(folder + "/" + kUserDriverFile);
  MergeOver(user, entry);
  std::string error = WriteIniSections(folder, kUserDriverFile, user);
  if (!error.empty()) throw Exception("ODBC driver list: " + error);
  // The list this process uses takes the entry now as well, when it is ours.
  const char* active = std::getenv("ODBCSYSINI");
  // This process reads the merged list only when ODBCSYSINI is exactly this folder, so only then
  // is that list patched. Otherwise the entry joins at the next start's merge.
  if (active && folder == active) {
    std::vector<IniSection> merged = ReadIniSections(folder + "/odbcinst.ini");
    MergeOver(merged, entry);
    error = WriteIniSections(folder, "odbcinst.ini", merged);
    if (!error.empty()) throw Exception("ODBC driver list: " + error);
  }
  TLog::Logger().Info("ODBC driver \"" + name + "\" recorded: " + library);
}

std::string UserDriverListFile() { return MergedDriverFolder() + "/" + kUserDriverFile; }

std::string UseShippedDriverList() {
  // The function-local static means the first caller builds the list. Every later call returns
  // that first folder, or an empty string, without touching the files.
  static const std::string folder = BuildDriverList();
  return folder;
}

}  // namespace velmora::odbc
