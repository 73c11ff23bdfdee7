#include "engine/parsing/DateLocaleTranslator.h"

#include "base/TextUtils.h"

namespace velmora {

namespace {

// Replaces the first occurrence; an empty pattern never matches (an empty
// locale marker must not insert text at the front of every value).
bool ReplaceFirst(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty()) return false;
  std::size_t p = s.find(from);
  if (p == std::string::npos) return false;
  s.replace(p, from.size(), to);
  return true;
}

bool Contains(std::string_view s, std::string_view part) { return !part.empty() && s.find(part) != s.npos; }

const std::array<std::string, 12> kEnglishLong = {"january",   "february", "march",    "april",
                                                  "may",       "june",     "july",     "august",
                                                  "september", "october",  "november", "december"};

}  // namespace

const std::array<std::string, 12>& TDateLocaleTranslator::EnglishMonthNames() {
  static const std::array<std::string, 12> names = {"jan", "feb", "mar", "apr", "may", "jun",
                                                    "jul", "aug", "sep", "oct", "nov", "dec"};
  return names;
}

TDateLocaleTranslator::TDateLocaleTranslator(const TFormatLocale& locale)
    : AmPmTexts_{locale.AmText, locale.PmText}, LocalMonthNames_(locale.ShortMonthNames) {
  for (int i = 0; i < 12; ++i) {
    LocalLongNames_[i] = locale.LongMonthNames[i];
    LocalLongNamesLower_[i] = LowerCase(locale.LongMonthNames[i]);
  }
}

bool TDateLocaleTranslator::ContainsAmPm(std::string_view value) const {
  return Contains(value, AmPmTexts_[0]) || Contains(value, AmPmTexts_[1]);
}

std::string TDateLocaleTranslator::AmPmToEnglish(std::string_view value) const {
  std::string v(value);
  ReplaceFirst(v, AmPmTexts_[0], "AM");
  ReplaceFirst(v, AmPmTexts_[1], "PM");
  return v;
}

bool TDateLocaleTranslator::ContainsMonthName(std::string_view value) const {
  for (const auto& name : LocalMonthNames_)
    if (Contains(value, name)) return true;
  return false;
}

std::string TDateLocaleTranslator::MonthNamesToEnglish(std::string_view value) const {
  std::string v(value);
  const auto& english = EnglishMonthNames();
  for (int i = 0; i < 12; ++i) {
    // A full name is replaced whole; its short name alone would leave the
    // tail behind ("März" -> "marz").
    if (LocalLongNames_[i].size() > LocalMonthNames_[i].size() && ReplaceFirst(v, LocalLongNames_[i], english[i]))
      continue;
    ReplaceFirst(v, LocalMonthNames_[i], english[i]);
  }
  return v;
}

std::string TDateLocaleTranslator::MonthNameToNumber(std::string_view value) const {
  std::string v(value);
  // A full name has at least four letters (or bytes of a non-ASCII letter);
  // short names alone skip the whole-name pass.
  std::size_t run = 0, longest = 0;
  for (char c : v) {
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
    run = letter ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  // Whole month names first (local, then English, without regard to ASCII
  // case): the short-name pass below would otherwise turn "March" into "3ch".
  // Lower-casing is ASCII-only and keeps byte positions, so a match found in
  // the lowered copy is replaced at the same place in the value.
  for (int i = 0; i < 12 && longest >= 4; ++i) {
    for (const std::string* name : {&LocalLongNamesLower_[i], &kEnglishLong[i]}) {
      if (name->empty()) continue;
      std::size_t p = LowerCase(v).find(*name);
      if (p == std::string::npos) continue;
      v.replace(p, name->size(), std::to_string(i + 1));
      break;
    }
  }
  v = MonthNamesToEnglish(v);
  const auto& english = EnglishMonthNames();
  for (int i = 0; i < 12; ++i) {
    v = LowerCase(v);
    ReplaceFirst(v, english[i], std::to_string(i + 1));
  }
  return v;
}

}  // namespace velmora
