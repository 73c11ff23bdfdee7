/*
 * Stores the row window in three keys of one section. Equals compares all three, so LoadRows and
 * SkipRows still count when the type is not "Part".
 */
#include "session/models/ConvertRowsSelectOptions.h"

namespace velmora {

bool TConvertRowsSelectOptions::IsPart() const { return LowerCase(LoadRowsType) == "part"; }

void TConvertRowsSelectOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  ini::WriteText(file, section, "LoadRowsType", LoadRowsType);
  file.WriteInteger(section, "LoadRows", LoadRows);
  file.WriteInteger(section, "SkipRows", SkipRows);
}

void TConvertRowsSelectOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  LoadRowsType = file.ReadString(section, "LoadRowsType");
  // Passing false for allowNegative makes "-1" throw EInputError; a missing or blank key reads as
  // 0.
  LoadRows = ini::ReadCheckedInt(file, section, "LoadRows", 0, false);
  SkipRows = ini::ReadCheckedInt(file, section, "SkipRows", 0, false);
}

bool TConvertRowsSelectOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  return LoadRowsType == o.LoadRowsType && LoadRows == o.LoadRows && SkipRows == o.SkipRows;
}

}  // namespace velmora
