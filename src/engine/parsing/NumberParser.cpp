/*
 * Resolves notation names to TNumberFormat and converts texts strictly under a named notation
 * through Parser_. Database-style plain decimals are returned unchanged, without conversion.
 * NotationOf keeps the last known name and its notation, so a column's repeated lookups skip the
 * name scan.
 */
#include "engine/parsing/NumberParser.h"

#include "base/Exception.h"

namespace velmora {

namespace {

bool NotationOfName(const std::string& name, TNumberFormat& out) {
  // The loop starts after nfUndefined, so the name "nfUndefined" never matches and stays unknown.
  for (int i = nfNethedland; i <= nfNormal; ++i) {
    if (name == NumberFormatName(static_cast<TNumberFormat>(i))) {
      out = static_cast<TNumberFormat>(i);
      return true;
    }
  }
  return false;
}

// "-123", "45.60": what a database gives for its numbers, which the plain
// notation converts to itself (no sign in front but a minus, no grouping, no
// exponent, nothing around it).
bool IsBarePlainDecimal(std::string_view s) {
  // Only a leading minus, digits and an optional fraction of at least one digit pass: "-123" and
  // "45.60" do, while "5.", ".5", "+1" and "1,234" do not.
  std::size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
  const std::size_t start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == start) return false;
  if (i == s.size()) return true;
  if (s[i] != '.') return false;
  const std::size_t fraction = ++i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i > fraction && i == s.size();
}

}  // namespace

std::string TNumberParser::DetectFormat(const std::string& text) {
  TNumberFormat nf = Parser_.DetectNotation(text);
  // A detected notation that the text does not fit yields no name: "1.2.3" is detected as plain
  // but fails the plain check.
  return Parser_.FitsNotation(text, nf) ? NumberFormatName(nf) : std::string();
}

TNumberFormat TNumberParser::NotationOf(const std::string& format) {
  TNumberFormat nf = nfUndefined;
  if (!CachedName_.empty() && format == CachedName_) {
    nf = Cached_;
  } else if (NotationOfName(format, nf)) {
    CachedName_ = format;
    Cached_ = nf;
  }
  return nf;
}

bool TNumberParser::ConvertsToItself(std::string_view text, const std::string& format) {
  return NotationOf(format) == nfNormal && IsBarePlainDecimal(text);
}

std::string TNumberParser::ConvertNumber(const std::string& text, const std::string& format) {
  const TNumberFormat nf = NotationOf(format);
  // A bare plain decimal under nfNormal is returned as it is, skipping the fit check and the
  // conversion; ConvertsToItself tests the same condition.
  if (nf == nfNormal && IsBarePlainDecimal(text)) return text;
  if (nf == nfUndefined || !Parser_.FitsNotation(text, nf))
    throw EInputError("'" + text + "' is not a number in notation " + format);
  return Parser_.ConvertNumber(text, nf, "DB");
}

}  // namespace velmora
