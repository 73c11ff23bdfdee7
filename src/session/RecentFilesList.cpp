/*
 * Keeps the most-recently-used list in the settings store as values "File0" to "File9" under Key_.
 * Files reads them back in slot order, and Add rewrites them from that list, so slot 0 always
 * holds the newest path.
 */
#include "session/RecentFilesList.h"

#include <algorithm>

#include "base/SettingsStore.h"

namespace velmora {

// A missing or empty slot is skipped rather than ending the scan, so the slots after a gap still
// count and the result comes out packed.
std::vector<std::string> TRecentFilesList::Files() const {
  std::vector<std::string> files;
  if (Key_.empty()) return files;
  for (int i = 0; i < kMaxFiles; ++i) {
    std::string name = "File" + std::to_string(i);
    if (!RegValueExists(Key_, name)) continue;
    std::string path = ReadRegString(Key_, name);
    if (!path.empty()) files.push_back(path);
  }
  return files;
}

void TRecentFilesList::Add(const std::string& path) {
  if (Key_.empty() || path.empty()) return;
  std::vector<std::string> files = Files();
  // Example: for [a, b, c], Add(b) removes b and puts it in front, giving [b, a, c]. A new path
  // pushes the tenth entry out.
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
  files.insert(files.begin(), path);
  if (files.size() > static_cast<std::size_t>(kMaxFiles)) files.resize(kMaxFiles);
  for (std::size_t i = 0; i < files.size(); ++i) WriteRegString(Key_, "File" + std::to_string(i), files[i]);
}

}  // namespace velmora
