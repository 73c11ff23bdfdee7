#include "base/AppSettings.h"

#include <exception>
#include <string>

#include "base/Log.h"
#include "base/SettingsStore.h"
#include "base/TextUtils.h"

namespace velmora {

bool ShowStartTaskDialog = true;

namespace {

// "-1"/"0" as the store keeps flags; any other integer is true when not 0,
// "true"/"false" are accepted, anything else (and empty) is false.
bool FlagFromText(const std::string& text) {
  std::string t = Trim(text);
  long long n = 0;
  if (TryParseInteger(t, n)) return n != 0;
  return SameText(t, "true");
}

}  // namespace

void LoadAppSettings() {
  try {
    ShowStartTaskDialog = !FlagFromText(ReadRegString(kAppSettingsKey, "NotShowLaunch"));
  } catch (const std::exception& e) {
    ShowStartTaskDialog = true;
    TLog::Logger().Error(std::string("LoadAppSettings: ") + e.what());
  }
}

void SaveAppSettings() { WriteRegString(kAppSettingsKey, "NotShowLaunch", ShowStartTaskDialog ? "0" : "-1"); }

}  // namespace velmora
