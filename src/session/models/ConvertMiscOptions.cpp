/*
 * Keeps the run settings of a session in two keys of one section, ErrorsToAllow and LogFile, and
 * builds the dated log file name that the wizard proposes.
 */
#include "session/models/ConvertMiscOptions.h"

#include <ctime>

#include "base/Folders.h"

namespace velmora {

std::string TConvertMiscOptions::DefaultLogFile() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's struct instead of a shared static one; the date is local time,
  // not UTC.
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y%m%d", &local);
  return AppDataFolder() + date + ".log";
}

void TConvertMiscOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  file.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
  ini::WriteText(file, section, "LogFile", LogFile);
}

void TConvertMiscOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  // Negative values are allowed here because 0 or less means no limit.
  ErrorsToAllow = ini::ReadCheckedInt(file, section, "ErrorsToAllow", 50, true);
  LogFile = file.ReadString(section, "LogFile");
}

bool TConvertMiscOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  return LogFile == o.LogFile && ErrorsToAllow == o.ErrorsToAllow;
}

}  // namespace velmora
