/*
 * Turns a date format text into a token list, then reads values against it. The constructor
 * tokenises the format once and records which shape of the standard "yyyy-mm-dd[ hh24:mi:ss[.f]]"
 * form it has, if any. ReadStandard uses that shape for a fast, strict read of values already in
 * that form. Parse walks the tokens in order, moving one cursor through the trimmed value, then
 * fills missing date fields, applies AM/PM and checks ranges. TDateNames supplies the month names
 * and AM/PM texts Parse matches, built from the locale plus English.
 */
#include "engine/parsing/DateLayout.h"

#include <algorithm>

#include "base/TextUtils.h"

namespace velmora {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// ASCII only: bytes of multi-byte characters are compared unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// A letter of a name: ASCII letters and every byte of a multi-byte character.
bool IsNameByte(char c) { return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80; }

// False for an empty word, so an empty name or marker never matches. Compares ASCII letters
// without case and other bytes exactly.
bool StartsCI(std::string_view s, std::size_t pos, std::string_view word) {
  if (word.empty() || pos > s.size() || s.size() - pos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Lower(s[pos + i]) != Lower(word[i])) return false;
  return true;
}

// One-based, and counted in the trimmed and unquoted text that Parse reads.
std::string Pos(std::size_t p) { return " at position " + std::to_string(p + 1); }

// Always false, so a caller can write "return Fail(why, ...)".
bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

// Reads minDigits..maxDigits digits.
bool ReadNumber(std::string_view s, std::size_t& pos, int minDigits, int maxDigits, int& value) {
  // Stops at maxDigits, so "yyyy" on "20240115" takes 2024 and leaves "0115" for the next token.
  // With too few digits the cursor is restored and value is left untouched.
  std::size_t start = pos;
  int v = 0;
  while (pos < s.size() && IsDigit(s[pos]) && static_cast<int>(pos - start) < maxDigits) v = v * 10 + (s[pos++] - '0');
  if (static_cast<int>(pos - start) < minDigits) {
    pos = start;
    return false;
  }
  value = v;
  return true;
}

// Digits after the separator: the first nine give nanoseconds; DB2 may write
// twelve, and the last three (picoseconds) are kept apart so that a value
// whose picoseconds are not zero is found invalid instead of cut.
bool ReadFraction(std::string_view s, std::size_t& pos, TDateTimeValue& out) {
  // Worked example: "123" gives n=3 and nanos 123, scaled to 123000000, with picos 0. Ten digits
  // "1234567891" give nanos 123456789 and picos 1, scaled to 100. With no digit, nothing changes
  // and the result is false.
  std::int32_t nanos = 0;
  int picos = 0;
  int n = 0;
  while (pos < s.size() && IsDigit(s[pos]) && n < 12) {
    if (n < 9)
      nanos = nanos * 10 + (s[pos] - '0');
    else
      picos = picos * 10 + (s[pos] - '0');
    ++n;
    ++pos;
  }
  if (n == 0) return false;
  for (int k = n; k < 9; ++k) nanos *= 10;
  for (int k = n < 9 ? 9 : n; k < 12; ++k) picos *= 10;
  out.Nanosecond = nanos;
  out.Picosecond = picos;
  out.FractionDigits = n;
  return true;
}

// [+|-]hh[:][mm], or "Z". Returns false without moving when none is there.
bool ReadOffset(std::string_view s, std::size_t& pos, TDateTimeValue& out) {
  // Works on a copy of the cursor and commits only on success. Minutes and the sign are optional:
  // "+05:30" gives 330, "-0130" gives -90 (hours take two digits), and "5" gives 300.
  std::size_t p = pos;
  if (p < s.size() && (s[p] == 'Z' || s[p] == 'z')) {
    out.HasOffset = true;
    out.OffsetMinutes = 0;
    pos = p + 1;
    return true;
  }
  int sign = 1;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) sign = s[p++] == '-' ? -1 : 1;
  int h = 0, m = 0;
  if (!ReadNumber(s, p, 1, 2, h)) return false;
  if (p < s.size() && s[p] == ':') ++p;
  ReadNumber(s, p, 1, 2, m);
  out.HasOffset = true;
  out.OffsetMinutes = sign * (h * 60 + m);
  pos = p;
  return true;
}

}  // namespace

// add lower-cases and trims each name and keeps only the first month a name is given. Locale names
// therefore win over English ones, and names such as "may" that repeat are stored once.
TDateNames::TDateNames(const TFormatLocale& locale) {
  static const char* kEnShort[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                     "jul", "aug", "sep", "oct", "nov", "dec"};
  static const char* kEnLong[12] = {"january", "february", "march",     "april",   "may",      "june",
                                    "july",    "august",   "september", "october", "november", "december"};
  auto add = [this](const std::string& name, int month) {
    std::string n = LowerCase(Trim(name));
    if (n.empty()) return;
    for (const auto& m : Months)
      if (m.first == n) return;
    Months.emplace_back(n, month);
  };
  for (int i = 0; i < 12; ++i) {
    add(locale.LongMonthNames[i], i + 1);
    add(kEnLong[i], i + 1);
    add(locale.ShortMonthNames[i], i + 1);
    add(kEnShort[i], i + 1);
    add(std::string(kEnLong[i]).substr(0, 4), i + 1);  // "sept" and the like
  }
  // Longest first, so that "june" is not read as "jun" followed by "e".
  std::stable_sort(Months.begin(), Months.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  // The locale texts come first, then the English forms. An empty locale text is skipped.
  for (const std::string& t : {LowerCase(Trim(locale.AmText)), std::string("am"), std::string("a.m.")})
    if (!t.empty()) AmTexts.push_back(t);
  for (const std::string& t : {LowerCase(Trim(locale.PmText)), std::string("pm"), std::string("p.m.")})
    if (!t.empty()) PmTexts.push_back(t);
}

// The order of the tests matters. "yyyy" is tried before "yy" and "hh24" before "hh", and "mm" is
// tried before "mi". Letter codes ignore case, but a bare "T" or "Z" counts only in upper case.
// Any other byte becomes a literal.
TDateLayout::TDateLayout(std::string_view f) {
  std::size_t i = 0;
  auto push = [this](TTokenKind k) { Tokens_.push_back(TToken{k, 0, {}}); };
  while (i < f.size()) {
    char c = f[i];
    if (StartsCI(f, i, "yyyy")) {
      push(tkYear4), i += 4, HasDate_ = true;
    } else if (StartsCI(f, i, "yy")) {
      push(tkYear2), i += 2, HasDate_ = true;
    } else if (StartsCI(f, i, "mon")) {
      push(tkMonthName), i += 3, HasDate_ = true;
    } else if (StartsCI(f, i, "mm")) {
      push(tkMonth), i += 2, HasDate_ = true;
    } else if (StartsCI(f, i, "mi")) {
      push(tkMinute), i += 2, HasTime_ = true;
    } else if (StartsCI(f, i, "dd")) {
      push(tkDay), i += 2, HasDate_ = true;
    } else if (StartsCI(f, i, "dy")) {
      push(tkWeekday), i += 2;
    } else if (StartsCI(f, i, "hh24")) {
      push(tkHour24), i += 4, HasTime_ = true;
    } else if (StartsCI(f, i, "hh")) {
      push(tkHour12), i += 2, HasTime_ = true;
    } else if (StartsCI(f, i, "ss")) {
      push(tkSecond), i += 2, HasTime_ = true;
    } else if (StartsCI(f, i, "ff") && i + 2 < f.size() && IsDigit(f[i + 2])) {
      // FF6 and the like (the upper-case form of six "f").
      push(tkFraction), i += 2;
      while (i < f.size() && IsDigit(f[i])) ++i;
    } else if (c == 'f' || c == 'F' || c == 'n') {
      // A run of "f" (or "n", the fraction letter of SQL Server's formats).
      push(tkFraction);
      while (i < f.size() && f[i] == c) ++i;
    } else if (StartsCI(f, i, "am") || StartsCI(f, i, "pm")) {
      push(tkAmPm), i += 2, HasAmPm_ = true;
    } else if (StartsCI(f, i, "tzr")) {
      push(tkOffset), i += 3, HasOffset_ = true;
    } else if (StartsCI(f, i, "gmt") || StartsCI(f, i, "utc")) {
      Tokens_.push_back(TToken{tkUtcWord, 0, UpperCase(f.substr(i, 3))});
      i += 3;
    } else if (c == 'Z') {
      Tokens_.push_back(TToken{tkUtcWord, 0, "Z"});
      ++i;
    } else if (c == 'T') {
      push(tkDateTimeSep), ++i;
    } else if (IsSpace(c)) {
      push(tkSpace);
      while (i < f.size() && IsSpace(f[i])) ++i;
    } else if (c == '.') {
      push(tkAnyPunct), ++i;
    } else {
      Tokens_.push_back(TToken{tkLiteral, c, {}});
      ++i;
    }
  }
  // Computed once here so that ReadStandard does not look at the tokens again.
  IsoShape_ = ShapeOf(Tokens_);
}

// Matches exactly 5 tokens ("yyyy-mm-dd"), 11 tokens (plus a blank or "T" and "hh24:mi:ss"), or 13
// tokens (plus "." and a fraction). For example, "yyyy-mm-dd hh24:mi:ss.ffffff" is
// DateTimeFraction. Anything else is None.
TDateLayout::TIsoShape TDateLayout::ShapeOf(const std::vector<TToken>& tokens) {
  auto is = [&tokens](std::size_t at, TTokenKind kind, char literal = 0) {
    return at < tokens.size() && tokens[at].Kind == kind && (kind != tkLiteral || tokens[at].Literal == literal);
  };
  const bool date = is(0, tkYear4) && is(1, tkLiteral, '-') && is(2, tkMonth) && is(3, tkLiteral, '-') && is(4, tkDay);
  if (!date) return TIsoShape::None;
  if (tokens.size() == 5) return TIsoShape::Date;
  const bool time = (is(5, tkSpace) || is(5, tkDateTimeSep)) && is(6, tkHour24) && is(7, tkLiteral, ':') &&
                    is(8, tkMinute) && is(9, tkLiteral, ':') && is(10, tkSecond);
  if (!time) return TIsoShape::None;
  if (tokens.size() == 11) return TIsoShape::DateTime;
  if (tokens.size() == 13 && is(11, tkAnyPunct) && is(12, tkFraction)) return TIsoShape::DateTimeFraction;
  return TIsoShape::None;
}

// Strict: no trimming, exactly two digits for each field but the year, and only a blank between
// date and time, even when the layout used "T". out changes only on success.
bool TDateLayout::ReadStandard(std::string_view s, TIsoShape shape, TDateTimeValue& out) {
  if (shape == TIsoShape::None) return false;
  TDateTimeValue v;
  std::size_t pos = 0;
  auto two = [&](int& value) { return ReadNumber(s, pos, 2, 2, value); };
  auto separator = [&](char c) { return pos < s.size() && s[pos++] == c; };
  if (!ReadNumber(s, pos, 4, 4, v.Year) || !separator('-') || !two(v.Month) || !separator('-') || !two(v.Day))
    return false;
  v.HasDate = true;
  if (pos < s.size()) {
    if (!separator(' ') || !two(v.Hour) || !separator(':') || !two(v.Minute) || !separator(':') || !two(v.Second))
      return false;
    v.HasTime = true;
    // Up to nine fraction digits: more are not the standard form.
    if (pos < s.size() && (!separator('.') || !ReadFraction(s, pos, v) || v.FractionDigits > 9)) return false;
  }
  if (pos != s.size()) return false;
  // A layout with a time needs one in the text, and one with a fraction a fraction.
  if (!v.HasTime ? shape != TIsoShape::Date : shape == TIsoShape::DateTimeFraction && v.FractionDigits == 0)
    return false;
  if (!v.IsValid()) return false;
  out = v;
  return true;
}

bool TDateLayout::Parse(std::string_view value, const TDateNames& names, TDateTimeValue& out, std::string* why) const {
  // Trim and one level of enclosing quotes, as detection does.
  std::size_t b = 0, e = value.size();
  while (b < e && static_cast<unsigned char>(value[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(value[e - 1]) <= ' ') --e;
  // Strips only one pair, and only when the same quote opens and closes.
  if (e - b >= 2 && (value[b] == '"' || value[b] == '\'') && value[e - 1] == value[b]) ++b, --e;
  const std::string_view s = value.substr(b, e - b);
  if (Tokens_.empty()) return Fail(why, "the format has no date or time fields");

  TDateTimeValue v;
  // The saw* flags choose the defaults below, and am/pm feed the 12-hour conversion after the
  // loop.
  bool pm = false, am = false, sawDay = false, sawMonth = false, sawYear = false;
  std::size_t pos = 0;
  for (std::size_t t = 0; t < Tokens_.size(); ++t) {
    const TToken& tok = Tokens_[t];
    switch (tok.Kind) {
      case tkYear4:
        if (!ReadNumber(s, pos, 4, 4, v.Year)) return Fail(why, "expected a 4-digit year" + Pos(pos));
        sawYear = true;
        break;
      case tkYear2:
        // Two-digit years are taken as 20yy, the rule the rearranged texts use.
        if (!ReadNumber(s, pos, 2, 2, v.Year)) return Fail(why, "expected a 2-digit year" + Pos(pos));
        // "24" becomes 2024 and "99" becomes 2099. There is never a 19yy.
        v.Year += 2000;
        sawYear = true;
        break;
      case tkMonth:
        if (!ReadNumber(s, pos, 1, 2, v.Month)) return Fail(why, "expected a month" + Pos(pos));
        sawMonth = true;
        break;
      case tkMonthName: {
        // A "mon" field also accepts a month number.
        if (pos < s.size() && IsDigit(s[pos])) {
          if (!ReadNumber(s, pos, 1, 2, v.Month)) return Fail(why, "expected a month" + Pos(pos));
          sawMonth = true;
          break;
        }
        bool found = false;
        for (const auto& m : names.Months) {
          // Names are tried longest first, so "Sept" matches "sept" before "sep". A name ending in
          // an ASCII letter must not run into another letter, so "mar" is not taken from a longer
          // word.
          if (StartsCI(s, pos, m.first) && !(pos + m.first.size() < s.size() && IsNameByte(s[pos + m.first.size()]) &&
                                             IsAsciiLetter(m.first.back()))) {
            v.Month = m.second;
            pos += m.first.size();
            found = true;
            break;
          }
        }
        if (!found) return Fail(why, "expected a month name" + Pos(pos));
        sawMonth = true;
        break;
      }
      case tkDay:
        if (!ReadNumber(s, pos, 1, 2, v.Day)) return Fail(why, "expected a day" + Pos(pos));
        sawDay = true;
        break;
      case tkWeekday: {
        // Any run of letter bytes is skipped. The word is not checked against real weekday names.
        std::size_t start = pos;
        while (pos < s.size() && IsNameByte(s[pos])) ++pos;
        if (pos == start) return Fail(why, "expected a weekday name" + Pos(pos));
        break;
      }
      case tkHour24:
      case tkHour12:
        // The 12-hour and 24-hour tokens read alike. The AM/PM step after the loop makes the
        // difference.
        if (!ReadNumber(s, pos, 1, 2, v.Hour)) return Fail(why, "expected an hour" + Pos(pos));
        v.HasTime = true;
        break;
      case tkMinute:
        if (!ReadNumber(s, pos, 1, 2, v.Minute)) return Fail(why, "expected minutes" + Pos(pos));
        v.HasTime = true;
        break;
      case tkSecond: {
        if (!ReadNumber(s, pos, 1, 2, v.Second)) return Fail(why, "expected seconds" + Pos(pos));
        v.HasTime = true;
        // A fraction the layout does not name is still read, unless the
        // layout itself goes on with a separator and a fraction.
        bool layoutFraction = t + 2 < Tokens_.size() && Tokens_[t + 2].Kind == tkFraction;
        if (!layoutFraction && pos + 1 < s.size() && s[pos] == '.' && IsDigit(s[pos + 1])) {
          ++pos;
          ReadFraction(s, pos, v);
        }
        break;
      }
      case tkFraction:
        if (!ReadFraction(s, pos, v)) return Fail(why, "expected fraction digits" + Pos(pos));
        break;
      case tkAmPm: {
        std::size_t p = pos;
        bool matched = false;
        // AM texts are tried before PM texts, each in the order TDateNames holds them.
        for (const auto& a : names.AmTexts)
          if (StartsCI(s, p, a)) {
            pos = p + a.size(), am = true, matched = true;
            break;
          }
        if (!matched)
          for (const auto& a : names.PmTexts)
            if (StartsCI(s, p, a)) {
              pos = p + a.size(), pm = true, matched = true;
              break;
            }
        // The marker may be missing (the layouts allow an empty one), but not wrong.
        if (!matched && p < s.size() && IsNameByte(s[p])) return Fail(why, "expected AM or PM" + Pos(p));
        break;
      }
      case tkOffset: {
        std::size_t p = pos;
        while (p < s.size() && IsSpace(s[p])) ++p;
        // Blanks are consumed only when an offset follows them. Other text after them makes the
        // offset read fail.
        if (p >= s.size()) break;  // no offset written: a plain local time
        if (!ReadOffset(s, p, v)) return Fail(why, "expected a time zone offset" + Pos(p));
        pos = p;
        break;
      }
      case tkUtcWord:
        if (!StartsCI(s, pos, tok.Word)) return Fail(why, "expected \"" + tok.Word + "\"" + Pos(pos));
        pos += tok.Word.size();
        // A written GMT, UTC or Z always means offset zero.
        v.HasOffset = true;
        v.OffsetMinutes = 0;
        break;
      case tkDateTimeSep:
      case tkSpace: {
        // A blank and "T" stand for each other between date and time.
        std::size_t start = pos;
        while (pos < s.size() && IsSpace(s[pos])) ++pos;
        // Needs at least one blank, or a single "T" when there is no blank. So "yyyy-mm-dd hh24"
        // reads "2024-01-05T10" too.
        if (pos == start) {
          if (pos < s.size() && (s[pos] == 'T' || s[pos] == 't')) {
            ++pos;
          } else {
            return Fail(why, std::string(tok.Kind == tkSpace ? "expected a blank" : "expected \"T\"") + Pos(pos));
          }
        }
        break;
      }
      case tkAnyPunct:
        // Any one byte that is not a digit, blank or letter. A "." in the layout thus matches "/",
        // "-" or ":".
        if (pos >= s.size() || IsDigit(s[pos]) || IsSpace(s[pos]) || IsNameByte(s[pos]))
          return Fail(why, "expected a separator" + Pos(pos));
        ++pos;
        break;
      case tkLiteral:
        if (pos >= s.size() || Lower(s[pos]) != Lower(tok.Literal))
          return Fail(why, std::string("expected \"") + tok.Literal + "\"" + Pos(pos));
        ++pos;
        break;
    }
  }
  // A date layout followed by a time: read "hh:mi[:ss[.f]]" and an offset.
  if (pos < s.size() && HasDate_ && !HasTime_) {
    std::size_t p = pos;
    while (p < s.size() && IsSpace(s[p])) ++p;
    if (p == pos && p < s.size() && (s[p] == 'T' || s[p] == 't')) ++p;
    if (p > pos && ReadNumber(s, p, 1, 2, v.Hour) && p < s.size() && s[p] == ':' &&
        (++p, ReadNumber(s, p, 1, 2, v.Minute))) {
      v.HasTime = true;
      if (p < s.size() && s[p] == ':' && (++p, ReadNumber(s, p, 1, 2, v.Second))) {
        if (p + 1 < s.size() && s[p] == '.' && IsDigit(s[p + 1])) ++p, ReadFraction(s, p, v);
      }
      std::size_t q = p;
      while (q < s.size() && IsSpace(s[q])) ++q;
      if (q < s.size() && ReadOffset(s, q, v)) p = q;
      pos = p;
    }
  }
  while (pos < s.size() && IsSpace(s[pos])) ++pos;
  // Trailing blanks are allowed. Any other leftover text fails, and the message quotes it.
  if (pos < s.size()) return Fail(why, "unexpected text \"" + std::string(s.substr(pos)) + "\"" + Pos(pos));

  if (HasDate_) {
    v.HasDate = true;
    // A missing year becomes 1900, and a missing month or day becomes 1. So "yyyy-mm" on "2024-03"
    // gives 2024-03-01.
    if (!sawYear) v.Year = 1900;
    if (!sawMonth) v.Month = 1;
    if (!sawDay) v.Day = 1;  // "yyyymm", "yyyy-mm": the first of the month
  }
  // Only hours up to 12 are shifted: "1 PM" becomes 13, "12 AM" becomes 0, "12 PM" stays 12, and
  // "13 PM" is left as 13.
  if (v.HasTime && (am || pm) && v.Hour <= 12) {
    if (pm && v.Hour < 12) v.Hour += 12;
    if (am && v.Hour == 12) v.Hour = 0;
  }
  std::string reason;
  // The range check's reason becomes why. out is written only when every step has passed.
  if (!v.IsValid(&reason)) return Fail(why, reason);
  out = v;
  return true;
}

}  // namespace velmora
