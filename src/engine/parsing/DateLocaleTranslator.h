#pragma once
//! Turns the locale's month names and AM/PM markers in a date text into the
//! English ones, and month names into month numbers.

#include <array>
#include <string>
#include <string_view>

#include "engine/parsing/FormatLocale.h"

namespace velmora {

class TDateLocaleTranslator {
 public:
  //! English short names, lower case: "jan" .. "dec".
  static const std::array<std::string, 12>& EnglishMonthNames();

  explicit TDateLocaleTranslator(const TFormatLocale& locale = TFormatLocale::English());

  //! The locale's AM and PM texts (either may be empty: then it never matches).
  const std::string& AmText() const { return AmPmTexts_[0]; }
  const std::string& PmText() const { return AmPmTexts_[1]; }
  //! The locale's short month names (case-sensitive), January first.
  const std::array<std::string, 12>& LocalMonthNames() const { return LocalMonthNames_; }

  //! True when the value contains the locale's AM or PM text.
  bool ContainsAmPm(std::string_view value) const;
  //! The first occurrence of the AM text becomes "AM", then the first of the PM text "PM".
  std::string AmPmToEnglish(std::string_view value) const;
  //! True when the value contains one of the locale's short month names (case-sensitive).
  bool ContainsMonthName(std::string_view value) const;
  //! For each month in order, the first occurrence of its local name becomes
  //! its English short name; a full local name ("März") is replaced whole.
  std::string MonthNamesToEnglish(std::string_view value) const;
  //! MonthNamesToEnglish; then, lower-casing the value, the first English
  //! month name becomes its number 1 .. 12 (no leading zero). A full month
  //! name ("march", or the locale's "März") is replaced whole, so that it
  //! does not leave its tail behind ("3ch").
  std::string MonthNameToNumber(std::string_view value) const;

 private:
  std::array<std::string, 2> AmPmTexts_;
  std::array<std::string, 12> LocalMonthNames_;
  std::array<std::string, 12> LocalLongNames_;
  std::array<std::string, 12> LocalLongNamesLower_;
};

}  // namespace velmora
