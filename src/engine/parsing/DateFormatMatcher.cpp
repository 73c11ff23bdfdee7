/*
 * Proposes a date format for a column by asking the parser to detect it from the sample, and lists
 * the parser's format choices; without a parser both come back empty.
 */
#include "engine/parsing/DateFormatMatcher.h"

namespace velmora {

std::string TDateFormatMatcher::ProposeFormat(std::size_t column, const TSampleRows& sample) {
  TDateFormatParser* p = GetParser();
  return p ? p->DetectColumnFormat(sample, column) : std::string();
}

std::string TDateFormatMatcher::MatchFormat(const std::string& name, std::size_t column, const TSampleRows& sample) {
  // Checks run cheapest first. The base matcher stops at IsEnabled, and a table matcher's
  // IsDateColumn calls its column-type lookup.
  if (!IsEnabled() || !IsDateColumn(name) || !GetParser()) return {};
  return ProposeFormat(column, sample);
}

std::vector<std::string> TDateFormatMatcher::GetFormatChoices() const {
  TDateFormatParser* p = GetParser();
  return p ? p->FormatChoices() : std::vector<std::string>();
}

bool TTableDateFormatMatcher::IsDateColumn(const std::string& name) const {
  // Without a lookup callback no column counts as a date column.
  if (!ColumnType_) return false;
  std::optional<TFieldType> t = ColumnType_(name);
  return t && IsDateTimeType(*t);
}

}  // namespace velmora
