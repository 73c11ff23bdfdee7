#pragma once
//! How sessions of one conversion type are filed: the recent-files list, the
//! file-dialog filter, the file extension and the main section name.

#include <string>

namespace velmora {

struct TSessionFileSetting {
  std::string RecentListKey;  // e.g. "TableSessions"
  std::string FileFilter;     // e.g. "Import From Table Session(*.uld)|*.uld"
  std::string DefaultExt;     // without point, e.g. "uld"
  std::string SectionName;    // "Load"
};

}  // namespace velmora
