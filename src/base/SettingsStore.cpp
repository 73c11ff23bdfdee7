#include "base/SettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "base/Exception.h"
#include "base/Folders.h"
#include "base/Log.h"
#include "base/MyIniFile.h"
#include "base/TextUtils.h"

namespace velmora {

namespace {

// The store holds logon lists with enciphered passwords: only its owner reads it.
constexpr unsigned kStoreMode = 0600;

TMyIniFile OpenStore(bool forWriting) {
  std::string file = SettingsStoreFile();
  if (forWriting) {
    std::size_t slash = file.rfind('/');
    if (slash != std::string::npos && slash > 0) ForceFolders(file.substr(0, slash));
  }
  TMyIniFile ini(file);
  ini.SetFileMode(kStoreMode);
  return ini;
}

// Serialises read-modify-write of the store between processes (the window
// and a scheduled command-line run may both write it): each write re-reads
// the file and renames a new one over it, so without the lock one of two
// simultaneous writes would be lost. Best effort: without a lock file the
// write still happens.
class StoreLock {
 public:
  StoreLock() {
    Fd_ = ::open((SettingsStoreFile() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (Fd_ >= 0) ::flock(Fd_, LOCK_EX);
  }
  ~StoreLock() {
    if (Fd_ >= 0) ::close(Fd_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int Fd_ = -1;
};

// Key paths compare without regard to case, as registry keys do; a trailing
// "\" is not part of the path.
std::string NormalKey(const std::string& key) { return DropTrailing(key, '\\'); }

}  // namespace

std::string SettingsStoreFile() {
  const char* overridePath = std::getenv("VELMORA_SETTINGS_FILE");
  if (overridePath && *overridePath) return overridePath;
  return ConfigHomeFolder() + "/Quillbay/Velmora/settings.ini";
}

void WriteRegString(const std::string& key, const std::string& name, const std::string& value) {
  TMyIniFile ini = OpenStore(true);
  StoreLock lock;
  ini.WriteString(NormalKey(key), name, value);
}

std::string ReadRegString(const std::string& key, const std::string& name) {
  TMyIniFile ini = OpenStore(false);
  if (ini.ValueExists(NormalKey(key), name)) return ini.ReadString(NormalKey(key), name);
  // A missing value is created empty. A store that cannot be written must not
  // stop a read: the value is then simply empty.
  try {
    WriteRegString(key, name, "");
  } catch (const std::exception& e) {
    TLog::Logger().Warn(std::string("Settings store: ") + e.what());
  }
  return {};
}

bool RegValueExists(const std::string& key, const std::string& name) {
  return OpenStore(false).ValueExists(NormalKey(key), name);
}

std::vector<std::string> RegValueNames(const std::string& key) { return OpenStore(false).ReadSection(NormalKey(key)); }

std::vector<std::string> RegSubKeys(const std::string& key) {
  std::string prefix = NormalKey(key) + "\\";
  std::vector<std::string> result;
  for (const std::string& section : OpenStore(false).ReadSections()) {
    if (!StartsText(section, prefix) || section.size() == prefix.size()) continue;
    // A deeper key implies the sub-key on the way to it.
    std::string child = section.substr(0, section.find('\\', prefix.size()));
    bool seen = false;
    for (const auto& r : result) seen = seen || SameText(r, child);
    if (!seen) result.push_back(child);
  }
  return result;
}

void DeleteRegValue(const std::string& key, const std::string& name) {
  TMyIniFile ini = OpenStore(false);
  StoreLock lock;
  if (ini.ValueExists(NormalKey(key), name)) ini.DeleteKey(NormalKey(key), name);
}

void DeleteRegKey(const std::string& key) {
  TMyIniFile ini = OpenStore(false);
  StoreLock lock;
  ini.Reload();
  std::string k = NormalKey(key);
  for (const std::string& section : ini.ReadSections()) {
    if (SameText(section, k) || StartsText(section, k + "\\")) ini.EraseSection(section);
  }
}

}  // namespace velmora
