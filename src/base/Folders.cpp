/*
 * Works out per-user folders from XDG environment variables, the user-dirs.dirs file and the home
 * folder. It falls back step by step when a source is unset or not an absolute path. AppDataFolder
 * also creates its folder through ForceFolders, which makes each missing component in turn and
 * logs and throws on the first one that fails.
 */
#include "base/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"

namespace velmora {

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return DropTrailing(home, '/');
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return DropTrailing(pw->pw_dir, '/');
  // When neither HOME nor the password entry gives a folder, every fallback path is built under
  // "/tmp".
  return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path (the XDG
// rules ignore relative ones), else the fallback under the home folder.
std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') {
    // Trailing slashes are removed, but a root of "/" stays because the loop stops at one
    // character.
    std::string v = value;
    while (v.size() > 1 && v.back() == '/') v.pop_back();
    return v;
  }
  return HomeFolder() + "/" + fallbackUnderHome;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" from user-dirs.dirs; empty when absent.
std::string DocumentsFromUserDirs() {
  std::ifstream in(ConfigHomeFolder() + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (!StartsText(t, "XDG_DOCUMENTS_DIR=")) continue;
    // 18 is the length of the "XDG_DOCUMENTS_DIR=" prefix.
    std::string value = Dequote(Trim(t.substr(18)), '"');
    // "$HOME/Docs" becomes the home folder plus "/Docs". Only the first matching line is used, and
    // a relative result returns empty so the caller falls back.
    if (value.rfind("$HOME", 0) == 0) value = HomeFolder() + value.substr(5);
    if (value.empty() || value[0] != '/') return {};
    return DropTrailing(value, '/');
  }
  return {};
}

}  // namespace

std::string ConfigHomeFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string AppDataPath(const std::string& name) {
  return XdgFolder("XDG_DATA_HOME", ".local/share") + "/Quillbay/" + name;
}

std::string AppDataFolder(const std::string& name) {
  std::string folder = AppDataPath(name);
  ForceFolders(folder);
  return folder + "/";
}

std::string DocumentsFolder() {
  const char* env = std::getenv("XDG_DOCUMENTS_DIR");
  if (env && env[0] == '/') return DropTrailing(env, '/');
  std::string fromFile = DocumentsFromUserDirs();
  if (!fromFile.empty()) return fromFile;
  return HomeFolder() + "/Documents";
}

void ForceFolders(const std::string& path) {
  std::string full = path;
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  if (full.empty()) return;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    // Each pass takes one more component: for "/a/b" the prefixes are "/a" and then "/a/b". The
    // search starts at pos + 1, so a leading '/' does not stop it at index 0.
    pos = full.find('/', pos + 1);
    std::string prefix = full.substr(0, pos);
    if (prefix.empty()) continue;
    struct stat st {};
    if (::stat(prefix.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      TLog::Logger().Error("Cannot create \"" + full + "\": \"" + prefix + "\" is not a folder");
      throw Exception("Cannot create \"" + full + "\"");
    }
    // EEXIST is accepted in case the folder appeared between the stat and the mkdir; the 0777 mode
    // is reduced by the umask.
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      TLog::Logger().Error("Cannot create \"" + full + "\": " + prefix + ": " + std::strerror(errno));
      throw Exception("Cannot create \"" + full + "\"");
    }
  }
}

}  // namespace velmora
