/*
 * Holds the fixed table of four start kinds and the settings behind the start dialog: the recent
 * session files of each kind, the do-not-show flag, which is saved at once and rolled back on
 * failure, and a launcher that offers the dialog once.
 */
#include "ui/StartTask.h"

#include "base/AppSettings.h"
#include "base/Log.h"
#include "session/RecentFilesList.h"

namespace velmora {

const std::vector<TStartTaskKind>& StartTaskKinds() {
  static const std::vector<TStartTaskKind> kinds = {
      {"TableToTable", "Import From Table", "TableSessions", "table"},
      {"QueryToTable", "Import From Query", "QuerySessions", "query"},
      {"TableSetToTableSet", "Import All Tables", "AllSessions", "all-tables"},
      {"TableSetToTable", "Import Similar Tables", "SimilarTablesSessions", "similar-tables"},
  };
  return kinds;
}

std::vector<std::string> TStartTask::RecentFiles(const std::string& convertType) {
  for (const TStartTaskKind& k : StartTaskKinds()) {
    if (k.ConvertType != convertType) continue;
    TRecentFilesList list;
    list.SetKey(TRecentFilesList::KeyOf(k.RecentList));
    // An unknown convert type or a failing read gives an empty list; read errors are logged.
    try {
      return list.Files();
    } catch (const std::exception& e) {
      TLog::Logger().Error("Recent sessions of " + convertType + ": " + e.what());
      return {};
    }
  }
  return {};
}

std::string TStartTask::MenuText(const std::string& path) {
  std::string text;
  for (char c : path) {
    // Ampersands are doubled so that a menu shows them literally: "a&b" becomes "a&&b".
    if (c == '&') text += '&';
    text += c;
  }
  return text;
}

bool TStartTask::DoNotShow() { return !ShowStartTaskDialog; }

void TStartTask::SetDoNotShow(bool doNotShow) {
  const bool before = ShowStartTaskDialog;
  ShowStartTaskDialog = !doNotShow;
  try {
    SaveAppSettings();
  } catch (...) {
    ShowStartTaskDialog = before;
    throw;
  }
}

bool TStartTaskLauncher::ShowAtStart() {
  if (Shown_ || !ShowStartTaskDialog) return false;
  Shown_ = true;
  return true;
}

}  // namespace velmora
