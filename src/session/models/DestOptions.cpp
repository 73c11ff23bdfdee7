#include "session/models/DestOptions.h"

#include <algorithm>

namespace velmora {

std::string ValueOf(const TDestOptions::TNameValues& list, const std::string& name) {
  for (const auto& [key, value] : list) {
    if (SameText(key, name)) return value;
  }
  return {};
}

void TDestOptions::ClearFields() {
  DestFieldNames.clear();
  DateFormats.clear();
  NullIfs.clear();
  FlaggedFields.clear();
}

void TDestOptions::AddEntry(const TDestItemInfo& info, bool checkFormat) {
  DestFieldNames.push_back(info.Name);
  // Formats and NULL markers are looked up by column name, so a column named
  // twice keeps the first of each: a second entry would never be read, yet
  // would make the session differ from itself once saved and loaded again.
  // (Only values that are not empty are kept, so an empty lookup means none.)
  if (!info.Name.empty() && !info.DateFormat.empty() && (!checkFormat || AcceptsDateFormat(info.Name)) &&
      ValueOf(DateFormats, info.Name).empty()) {
    DateFormats.emplace_back(info.Name, info.DateFormat);
  }
  if (!info.NullIf.empty() && ValueOf(NullIfs, info.Name).empty()) NullIfs.emplace_back(info.Name, info.NullIf);
  if (info.Flag) FlaggedFields.push_back(info.Name);
}

void TDestOptions::AddDestItem(const TDestItemInfo& info) { AddEntry(info, true); }
void TDestOptions::AddDestItemRaw(const TDestItemInfo& info) { AddEntry(info, false); }

std::string TDestOptions::GetDestField(int i) const {
  return i >= 0 && static_cast<std::size_t>(i) < DestFieldNames.size() ? DestFieldNames[i] : std::string();
}

std::string TDestOptions::GetDateFormat(int i) const {
  std::string name = GetDestField(i);
  return name.empty() ? std::string() : ValueOf(DateFormats, name);
}

std::string TDestOptions::GetNullIf(int i) const {
  std::string name = GetDestField(i);
  return name.empty() ? std::string() : ValueOf(NullIfs, name);
}

bool TDestOptions::IsFlagged(int i) const {
  std::string name = GetDestField(i);
  return !name.empty() && std::find(FlaggedFields.begin(), FlaggedFields.end(), name) != FlaggedFields.end();
}

bool TDestOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  return DestFieldNames == o.DestFieldNames && DateFormats == o.DateFormats && NullIfs == o.NullIfs;
}

}  // namespace velmora
