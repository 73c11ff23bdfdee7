/*
 * Decides how a number text is written and rewrites it as plain decimal text, using only character
 * scans so that no digit is lost to a floating type. Every entry point first passes the value
 * through Unwrap. DetectNotation guesses a notation from separators, words and prefixes in a fixed
 * order, FitsNotation checks a value strictly against one notation, and ConvertNumber rewrites the
 * value. ConvertColumnValue joins them: it keeps the column's notation in a caller-held variable
 * and falls back to a value's own notation when the value does not fit. The only state is the
 * locale's decimal separator, which DetectNotation reads.
 */
#include "engine/parsing/NumberFormatParser.h"

#include <cstdint>

#include "base/Exception.h"
#include "base/TextUtils.h"

namespace velmora {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpperHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }

// Blanks and one level of single, then double quotes around the value.
std::string_view Unwrap(std::string_view v) {
  // Every character at or below the blank, control characters included, counts as blank. Single
  // quotes are stripped before double ones, one level each, so a value in double quotes around
  // single quotes keeps the single ones.
  auto trim = [](std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
  };
  v = trim(v);
  for (char q : {'\'', '"'}) {
    if (v.size() >= 2 && v.front() == q && v.back() == q) v = trim(v.substr(1, v.size() - 2));
  }
  return v;
}

// digits with an optional group separator every three digits: "1", "1234", "1,234,567".
std::size_t ScanGroupedDigits(std::string_view s, std::size_t i, char group) {
  // A group is taken only when exactly three digits follow the separator and no fourth digit does,
  // and only when the leading run has one to three digits: "1,234,567" is scanned whole,
  // "1234,567" stops after 1234 and "1,2345" after 1. Returns start when no digit leads.
  std::size_t start = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  std::size_t lead = i - start;
  if (lead == 0) return start;
  while (lead <= 3 && i + 3 < s.size() + 0 && s[i] == group && IsDigit(s[i + 1]) && IsDigit(s[i + 2]) &&
         IsDigit(s[i + 3]) && (i + 4 == s.size() || !IsDigit(s[i + 4])))
    i += 4;
  return i;
}

// [sign] grouped-digits [point digits] [exponent] [trailing -]
bool FitsDecimal(std::string_view s, char group, char point, bool exponent) {
  // A trailing minus counts only when no sign leads, so "12-" fits and "-12-" does not. A lone
  // point fails, while ".5" and "5." fit. An exponent is accepted only when asked for, and it then
  // needs at least one digit.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t intStart = i;
  i = ScanGroupedDigits(s, i, group);
  bool digits = i > intStart;
  if (i < s.size() && s[i] == point) {
    ++i;
    std::size_t f = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    digits = digits || i > f;
  }
  if (!digits) return false;
  if (exponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < s.size() && (s[e] == '-' || s[e] == '+')) ++e;
    std::size_t d = e;
    while (e < s.size() && IsDigit(s[e])) ++e;
    if (e == d) return false;
    i = e;
  }
  if (i < s.size() && s[i] == '-' && intStart == 0) ++i;
  return i == s.size();
}

// A decimal number in scientific notation ("1E5", "2.5E-3"): such a text has
// only digits and A-F when the exponent has no sign, and is not hexadecimal.
bool IsScientific(std::string_view s) {
  // At least one digit must come before the exponent letter, fraction digits included: "1E5",
  // ".5E3" and "-2.5e-3" are scientific, while "E5" and "1E" are not.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t d = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
  }
  if (i == d || i >= s.size() || (s[i] != 'E' && s[i] != 'e')) return false;
  ++i;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t e = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i > e && i == s.size();
}

bool IsBooleanWord(std::string_view v) {
  // The words are compared after LowerCase, so "YES" and "True" count as well.
  std::string w = LowerCase(v);
  return w == "true" || w == "false" || w == "y" || w == "n" || w == "yes" || w == "no" || w == "\xE6\x98\xAF" ||
         w == "\xE5\x90\xA6";  // 是, 否
}

void RemoveChar(std::string& s, char c) {
  // Compacts in place: kept characters are copied down and the string is cut to their count.
  std::size_t w = 0;
  for (char ch : s)
    if (ch != c) s[w++] = ch;
  s.resize(w);
}

void ReplaceChar(std::string& s, char from, char to) {
  for (char& ch : s)
    if (ch == from) ch = to;
}

void MoveTrailingMinus(std::string& s) {
  // Only a text longer than one character without a leading minus changes: "12-" becomes "-12",
  // while "-" and "-12-" stay as they are.
  if (s.size() > 1 && s.back() == '-' && s.front() != '-') {
    s.pop_back();
    s.insert(s.begin(), '-');
  }
}

}  // namespace

const char* NumberFormatName(TNumberFormat f) {
  switch (f) {
    case nfUndefined:
      return "nfUndefined";
    case nfNethedland:
      return "nfNethedland";
    case nfBoolean:
      return "nfBoolean";
    case nfHex:
      return "nfHex";
    case nfDollar:
      return "nfDollar";
    case nfNumberInt:
      return "nfNumberInt";
    case nfNumberLong:
      return "nfNumberLong";
    case nfNormal:
      return "nfNormal";
  }
  // Reached only for a value outside the enumerators.
  return "nfUndefined";
}

bool IsPlainNumber(std::string_view s) {
  std::size_t i = 0;
  // Only "-" may lead, not "+"; "-", "." and "-." fail for lack of a digit.
  if (i < s.size() && s[i] == '-') ++i;
  std::size_t d = i;
  bool digits = false;
  while (i < s.size() && IsDigit(s[i])) ++i, digits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, digits = true;
  }
  if (!digits || i == d) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    std::size_t e = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == e) return false;
  }
  return i == s.size();
}

// Delegates, so that both constructors take the separator from a TFormatLocale.
TNumberFormatParser::TNumberFormatParser() : TNumberFormatParser(TFormatLocale::FromProcess()) {}

TNumberFormatParser::TNumberFormatParser(const TFormatLocale& locale) : DecimalSeparator_(locale.DecimalSeparator) {}

TNumberFormat TNumberFormatParser::DetectNotation(std::string_view value) const {
  std::string_view v = Unwrap(value);
  std::size_t comma = v.find(',');
  std::size_t point = v.find('.');
  const bool both = comma != std::string_view::npos && point != std::string_view::npos;
  // With both separators the one written last is the decimal point:
  // "1.234,56" is Dutch, "1,234.56" English (the comma rules below alone
  // would read the latter as 1.23456).
  if (both && v.rfind(',') > v.rfind('.')) return nfNethedland;
  // Without both separators, a trailing minus marks the nfNethedland notation: "12-" is one.
  if (!both && !v.empty() && v.back() == '-') return nfNethedland;
  if (!both && comma != std::string_view::npos) {
    std::string_view after = v.substr(comma + 1);
    std::string_view before = v.substr(0, comma);
    // With a single comma followed by three digits, the text is ambiguous. "0,125" is taken as a
    // decimal, and "1,234" only when the locale's decimal separator is a comma; otherwise it falls
    // through to the plain notation as 1234. The next line settles the other digit counts ("1,5"),
    // while "1,234,567" falls through.
    if (after.size() == 3 && (before == "0" || DecimalSeparator_ == ",")) return nfNethedland;
    if (!after.empty() && after.size() != 3 && after.find(',') == std::string_view::npos) return nfNethedland;
  }
  if (IsBooleanWord(v)) return nfBoolean;
  // A scientific text is never taken for hexadecimal, though "1E5" consists of hex digits. Only
  // upper-case letters count, so "ff" is not hexadecimal here, and a text of digits only stays
  // decimal.
  if (!IsScientific(v)) {
    bool allHex = !v.empty(), letter = false;
    for (char c : v) {
      if (!IsUpperHex(c)) allHex = false;
      if (!IsDigit(c)) letter = true;
    }
    if (allHex && letter) return nfHex;
  }
  // The prefix checks come last, so the comma rule above has already made "$1,5" nfNethedland
  // before this line sees it.
  if (v.substr(0, 1) == "$" || v.substr(0, 3) == "US$") return nfDollar;
  if (v.substr(0, 9) == "NumberInt") return nfNumberInt;
  if (v.substr(0, 10) == "NumberLong") return nfNumberLong;
  return nfNormal;
}

bool TNumberFormatParser::FitsNotation(std::string_view value, TNumberFormat notation) const {
  std::string_view v = Unwrap(value);
  switch (notation) {
    case nfNethedland:
      // Dots group and the comma is the decimal point, with no exponent: "1.234,5" and "12-" fit.
      return FitsDecimal(v, '.', ',', false);
    case nfBoolean:
      return IsBooleanWord(v);
    case nfHex: {
      // Only upper-case digits fit, as in DetectNotation; sixteen digits are the most that
      // ConvertNumber's 64-bit value can hold.
      std::size_t n = 0;
      for (char c : v) {
        if (!IsUpperHex(c)) return false;
        ++n;
      }
      return n > 0 && n <= 16;  // longer texts are decimal numbers (or overflow)
    }
    case nfDollar: {
      // For "US$1,234.50" the sign is found at index 2; a "$" anywhere else, as in "1$", does not
      // fit.
      std::size_t p = v.find('$');
      if (p == std::string_view::npos || !(p == 0 || v.substr(0, 3) == "US$")) return false;
      return FitsDecimal(Unwrap(v.substr(p + 1)), ',', '.', false);
    }
    case nfNumberInt:
    case nfNumberLong: {
      std::string_view prefix = notation == nfNumberInt ? "NumberInt(" : "NumberLong(";
      // The text between the parentheses must fit the plain notation without an exponent:
      // "NumberLong(1,234)" fits, "NumberLong(1e3)" does not.
      if (v.substr(0, prefix.size()) != prefix || v.back() != ')') return false;
      return FitsDecimal(Unwrap(v.substr(prefix.size(), v.size() - prefix.size() - 1)), ',', '.', false);
    }
    case nfNormal:
    case nfUndefined:
      // Only these two notations accept an exponent.
      return FitsDecimal(v, ',', '.', true);
  }
  return false;
}

void TNumberFormatParser::ConvertNumber(std::string_view value, TNumberFormat notation, std::string_view purpose,
                                        std::string& out) const {
  (void)purpose;
  std::string_view v = Unwrap(value);
  switch (notation) {
    case nfNethedland:
      out.assign(v);
      // The minus moves before the dots are removed, and then the decimal comma becomes a point:
      // "1.234,56-" becomes "-1234.56".
      MoveTrailingMinus(out);
      RemoveChar(out, '.');
      ReplaceChar(out, ',', '.');
      break;
    case nfBoolean: {
      std::string w = LowerCase(v);
      // Any other word, "no" or "n" included, gives "0".
      out = (w == "true" || w == "y" || w == "yes" || w == "\xE6\x98\xAF") ? "1" : "0";
      break;
    }
    case nfHex: {
      std::uint64_t n = 0;
      if (v.empty()) throw Exception("'" + std::string(v) + "' is not a valid integer value");
      for (char c : v) {
        int d = IsDigit(c)               ? c - '0'
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                         : -1;
        // A digit is rejected whenever the value so far already fills its top four bits, so the
        // shift never pushes bits out: "FF" gives "255". Lower-case digits are read here, though
        // detection and fitting accept only upper case.
        if (d < 0 || n > (UINT64_MAX >> 4)) throw Exception("'" + std::string(v) + "' is not a valid integer value");
        n = n << 4 | static_cast<std::uint64_t>(d);
      }
      out = std::to_string(n);
      break;
    }
    case nfDollar: {
      // The amount after the sign, with its grouping commas removed like any
      // plain number ("$1,234.50" -> "1234.50").
      std::size_t p = v.find('$');
      out.assign(Unwrap(p == std::string_view::npos ? v : v.substr(p + 1)));
      RemoveChar(out, ',');
      MoveTrailingMinus(out);
      break;
    }
    case nfNumberInt:
    case nfNumberLong: {
      std::string_view prefix = notation == nfNumberInt ? "NumberInt(" : "NumberLong(";
      std::size_t p = v.find(prefix);
      std::string_view rest = p == std::string_view::npos ? v : v.substr(p + prefix.size());
      if (!rest.empty() && rest.back() == ')') rest.remove_suffix(1);
      // The number inside is written as any plain one may be (grouping
      // commas, a trailing minus): "NumberInt(1,234-)" is -1234.
      out.assign(Unwrap(rest));
      RemoveChar(out, ',');
      MoveTrailingMinus(out);
      break;
    }
    case nfNormal:
    case nfUndefined:
      // Grouping commas go and a trailing minus moves: "1,234.5-" becomes "-1234.5". An exponent
      // is kept as written.
      out.assign(v);
      RemoveChar(out, ',');
      MoveTrailingMinus(out);
      break;
  }
  // Trims and unquotes the result once more, e.g. "12 -" becomes "-12 " after the minus moves and
  // then "-12".
  std::string_view final = Unwrap(out);
  // The copy is built from the view before out is assigned, so the view into out is read while it
  // is still valid; nothing is copied when nothing was trimmed.
  if (final.size() != out.size()) out = std::string(final);
}

std::string TNumberFormatParser::ConvertNumber(std::string_view value, TNumberFormat notation,
                                               std::string_view purpose) const {
  std::string out;
  ConvertNumber(value, notation, purpose, out);
  return out;
}

std::string TNumberFormatParser::ConvertColumnValue(std::string_view value, TNumberFormat& columnNotation,
                                                    std::string_view purpose) const {
  // The caller keeps columnNotation between values, and only a value arriving while it is still
  // nfUndefined sets it.
  if (columnNotation == nfUndefined) columnNotation = DetectNotation(value);
  TNumberFormat use = columnNotation;
  // A value that does not fit is converted under its own detected notation, and the column's
  // notation is kept. In a column set to nfNethedland by "1,5", "1.5" does not fit and is read as
  // plain, giving "1.5" rather than "15".
  if (!FitsNotation(value, use)) use = DetectNotation(value);
  return ConvertNumber(value, use, purpose);
}

}  // namespace velmora
