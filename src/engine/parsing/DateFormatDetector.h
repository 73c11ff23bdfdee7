#pragma once
//! Names the layout of one date or time text by testing it against an ordered
//! table of regular expressions, one per layout. The table and its compiled
//! patterns are shared by the whole process and built on first use.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TDateFormatDetector {
 public:
  //! The answer when no layout fits.
  static constexpr const char* kCannotDetect = "Cannot Detect";

  //! The layout name of the value, or "Cannot Detect". The value is trimmed,
  //! upper-cased and stripped of one level of double and then single quotes
  //! before the table is tried in order (the first match wins); when nothing
  //! fits, the value as given is tried against the three spreadsheet layouts.
  //! Thread-safe; never throws for any input.
  std::string Detect(std::string_view value) const;
  //! As Detect, but the index of the layout in the table, or -1.
  int DetectIndex(std::string_view value) const;

  //! The layout names in detection order (88 entries).
  static const std::vector<std::string>& LayoutNames();
  //! The expression of layout i, as it stands in the table.
  static const std::string& LayoutPattern(std::size_t i);
  //! Index of a layout name (exact spelling), or -1.
  static int LayoutIndex(std::string_view name);
  //! True when layout i's expression matches the text as given.
  static bool LayoutMatches(std::size_t i, std::string_view text);
  //! The normalisation Detect applies before matching.
  static std::string NormalizeForDetect(std::string_view value);
};

}  // namespace velmora
