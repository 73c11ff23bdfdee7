/*
 * Two date format parsers. The ISO text one offers every generic format as a candidate and
 * rewrites each value that parses as its IsoText. The SQLite one extends generic detection to
 * plain numeric texts, which it classifies as kUnixEpoch or kJulianDay by digit count and range.
 */
#include "engine/parsing/IsoTextDateFormatParser.h"

#include <charconv>

#include "base/TextUtils.h"

namespace velmora {

// The kind is ignored; only the generic format strings are offered.
void TIsoTextDateFormatParser::FillRearrangeFormats(std::vector<std::string>& formats) const {
  for (const auto& [kind, generic] : KindFormats()) formats.push_back(generic);
}

int TIsoTextDateFormatParser::RearrangeCodeOf(std::string_view) const { return 0; }

void TIsoTextDateFormatParser::Rearrange() {
  // CurrentFormat_ is already the generic format of this value.
  std::optional<TDateTimeValue> v = TryParseDate(CurrentValue_, CurrentFormat_);
  // A value that does not parse is left unchanged.
  if (v) CurrentValue_ = v->IsoText();
}

std::string TSqliteDateFormatParser::DetectGenericFormat(std::string_view value) {
  std::string f = TDateFormatParser::DetectGenericFormat(value);
  if (!SameText(f, kCannotDetect)) return f;
  std::string t = Trim(value);
  // Accepts only an optional leading minus, a run of digits and an optional "." followed by
  // digits; any other text keeps the generic result.
  std::size_t i = (!t.empty() && t[0] == '-') ? 1 : 0, digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  bool fraction = i < t.size() && t[i] == '.';
  if (fraction) {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  }
  if (i != t.size() || digits == 0) return f;
  // Nine to eleven integer digits are read as kUnixEpoch: 1700000000 has ten.
  if (digits >= 9 && digits <= 11) return kUnixEpoch;
  // Julian day numbers of the years 1 .. 9999.
  if (fraction && digits == 7 && t[0] != '-') {
    double jd = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), jd);  // locale-independent
    // Only a positive value with seven integer digits and a fraction is tried: 2460000.5 lies in
    // the range, whereas 2460000 with no fraction is never read as kJulianDay.
    if (r.ec == std::errc() && jd >= 1721425.5 && jd < 5373484.5) return kJulianDay;
  }
  return f;
}

std::vector<std::string> TSqliteDateFormatParser::ExtraLayouts() const { return {kUnixEpoch, kJulianDay}; }

}  // namespace velmora
