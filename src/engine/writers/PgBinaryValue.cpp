/*
 * Encodes one value as a field of PostgreSQL's binary format: a 4-byte big-endian length
 * (0xFFFFFFFF for null) followed by the value's bytes in that type's binary form. PgBinaryTypeOf
 * maps a column's type OID to one of the kinds encoded here, or None. AppendPgBinaryField checks
 * the value's kind, then parses its text by strict per-type rules and appends the field. Any value
 * outside those rules returns false before anything is appended, so out is only extended on
 * success and the caller can send that value some other way.
 */
#include "engine/writers/PgBinaryValue.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

#include "base/TextUtils.h"

namespace velmora {

namespace {

// Microseconds and days from 2000-01-01, PostgreSQL's epoch for dates and times.
constexpr std::int64_t kUsPerDay = 86400LL * 1000000LL;
// DaysFromCivil(2000, 1, 1) returns 10957, so ParseDate gives 0 for "2000-01-01" and negative days
// before it.
constexpr std::int64_t kPgEpochDays = 10957;  // 2000-01-01 counted from 1970-01-01
// Longest integer or fraction part of a numeric written here; longer ones go as text.
constexpr std::size_t kNumericMaxDigits = 1000;

void Put16(std::string& out, std::uint16_t v) {
  char b[2] = {static_cast<char>(v >> 8), static_cast<char>(v)};
  out.append(b, 2);
}
void Put32(std::string& out, std::uint32_t v) {
  char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
               static_cast<char>(v)};
  out.append(b, 4);
}
// A field of fixed size: its length, then the value, big-endian, in one append.
template <typename U>
void PutField(std::string& out, U v) {
  static_assert(std::is_unsigned_v<U>);
  // The length is written as three zero bytes and sizeof(U), which is at most 8. For example, an
  // int16 of -1 becomes 00 00 00 02 FF FF.
  char b[4 + sizeof(U)] = {0, 0, 0, static_cast<char>(sizeof(U))};
  for (std::size_t k = 0; k < sizeof(U); ++k) b[4 + k] = static_cast<char>(v >> (8 * (sizeof(U) - 1 - k)));
  out.append(b, sizeof b);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of exactly n digits at s[at].
bool Digits(std::string_view s, std::size_t at, std::size_t n, int& v) {
  // The bounds check comes first, so a short string fails instead of being read past its end.
  if (at + n > s.size()) return false;
  v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (!IsDigit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
  }
  return true;
}

// "-?[0-9]+" within [lo, hi], at most 19 digits (leading zeros included;
// longer spellings go as text).
bool ParseInt(std::string_view s, std::int64_t lo, std::int64_t hi, std::int64_t& v) {
  const bool neg = !s.empty() && s[0] == '-';
  const std::size_t from = neg ? 1 : 0;
  // Rejects a lone "-", an empty string and more than 19 digits; 10^19 - 1 still fits in the
  // unsigned accumulator.
  if (s.size() == from || s.size() - from > 19) return false;
  std::uint64_t acc = 0;  // 19 digits stay below 2^64
  for (std::size_t i = from; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    acc = acc * 10 + static_cast<std::uint64_t>(s[i] - '0');
  }
  if (neg) {
    // The lowest value's magnitude is computed as -(lo + 1) + 1 so that negating INT64_MIN never
    // overflows. For int16 this is 32767 + 1 = 32768, which admits "-32768" and refuses "-32769".
    if (acc > static_cast<std::uint64_t>(-(lo + 1)) + 1) return false;
    v = static_cast<std::int64_t>(0 - acc);  // two's complement: -acc, INT64_MIN included
  } else {
    if (acc > static_cast<std::uint64_t>(hi)) return false;
    v = static_cast<std::int64_t>(acc);
  }
  return true;
}

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Counts years from March, so the leap day falls at the end of the counted year. era rounds
  // toward minus infinity for negative years.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "YYYY-MM-DD", year 0001 to 9999, a day the month has: days from 2000-01-01.
bool ParseDate(std::string_view s, std::int64_t& days) {
  int y, m, d;
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  if (!Digits(s, 0, 4, y) || !Digits(s, 5, 2, m) || !Digits(s, 8, 2, d)) return false;
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  // February gains a day in leap years. 1900 is not a leap year (divisible by 100); 2000 is
  // (divisible by 400).
  if (d > kMonthDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0)) return false;
  days = DaysFromCivil(y, m, d) - kPgEpochDays;
  return true;
}

// "HH:MM:SS" with up to six fraction digits after a point: microseconds of the day.
bool ParseTime(std::string_view s, std::int64_t& us) {
  int h, mi, se;
  if (s.size() < 8 || s[2] != ':' || s[5] != ':') return false;
  if (!Digits(s, 0, 2, h) || !Digits(s, 3, 2, mi) || !Digits(s, 6, 2, se)) return false;
  if (h > 23 || mi > 59 || se > 59) return false;
  std::int64_t frac = 0;
  if (s.size() > 8) {
    // A ninth character without fraction digits gives n = 0 and fails. Otherwise short fractions
    // are scaled up: ".5" becomes 500000 microseconds.
    const std::size_t n = s.size() - 9;
    if (s[8] != '.' || n < 1 || n > 6) return false;
    int f;
    if (!Digits(s, 9, n, f)) return false;
    frac = f;
    for (std::size_t i = n; i < 6; ++i) frac *= 10;
  }
  us = ((static_cast<std::int64_t>(h) * 60 + mi) * 60 + se) * 1000000 + frac;
  return true;
}

// "YYYY-MM-DD", optionally followed by a blank or "T" and a time as above.
bool ParseTimestamp(std::string_view s, std::int64_t& us) {
  std::int64_t days, time = 0;
  if (!ParseDate(s.substr(0, 10), days)) return false;
  // Only a blank or "T" may follow the date, and the time must run to the end of the string, so a
  // trailing zone or "Z" fails the whole value.
  if (s.size() > 10 && ((s[10] != ' ' && s[10] != 'T') || !ParseTime(s.substr(11), time))) return false;
  us = days * kUsPerDay + time;
  return true;
}

// Digits, a point, an exponent and signs only: no names ("inf", "nan"),
// which from_chars reads differently from the server.
bool PlainFloatText(std::string_view s) {
  // A leading "+" is refused outright, and the character filter turns away names such as "inf" and
  // "nan" before from_chars sees them.
  if (s.empty() || s[0] == '+') return false;
  for (char c : s)
    if (!IsDigit(c) && c != '.' && c != 'e' && c != 'E' && c != '-' && c != '+') return false;
  return true;
}

template <typename F>
bool ParseFloat(std::string_view s, F& v) {
  if (!PlainFloatText(s)) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // An out-of-range value (ec set) or leftover characters also fail the field.
  if (ec != std::errc{} || end != s.data() + s.size()) return false;
  // Subnormal values: the server's reading of them is left to it.
  return v == 0 || std::fabs(v) >= std::numeric_limits<F>::min();
}

// An integer of the column's width.
template <typename S>
bool AppendInt(std::string& out, std::string_view s) {
  std::int64_t v;
  if (!ParseInt(s, std::numeric_limits<S>::min(), std::numeric_limits<S>::max(), v)) return false;
  // Converting to the unsigned type of the same width keeps the two's complement bits, so -2 as
  // int32 is sent as FF FF FF FE.
  PutField(out, static_cast<std::make_unsigned_t<S>>(v));
  return true;
}

// A float or double as the bits of its IEEE 754 form.
template <typename F, typename Bits>
bool AppendFloat(std::string& out, std::string_view s) {
  static_assert(sizeof(F) == sizeof(Bits));
  F v;
  if (!ParseFloat(s, v)) return false;
  Bits bits;
  // memcpy copies the float's bytes unchanged into the integer, which PutField then writes most
  // significant byte first.
  std::memcpy(&bits, &v, sizeof bits);
  PutField(out, bits);
  return true;
}

// "-?[0-9]+(\.[0-9]*)?" in base-10000 groups around the point.
bool AppendNumeric(std::string& out, std::string_view s) {
  const bool neg = !s.empty() && s[0] == '-';
  std::size_t i = neg ? 1 : 0;
  const std::size_t intFrom = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  std::string_view intPart = s.substr(intFrom, i - intFrom);
  std::string_view fracPart;
  // The empty check runs before leading zeros are stripped, so "0.5" and "0" pass while ".5" and
  // "-" fail. A trailing point as in "12." leaves an empty fraction.
  if (intPart.empty()) return false;
  if (i < s.size()) {
    if (s[i] != '.') return false;
    fracPart = s.substr(i + 1);
    for (char c : fracPart)
      if (!IsDigit(c)) return false;
  }
  while (!intPart.empty() && intPart[0] == '0') intPart.remove_prefix(1);
  // The limit counts the integer digits that remain after leading zeros are stripped, so zeros in
  // front do not count against it.
  if (intPart.size() > kNumericMaxDigits || fracPart.size() > kNumericMaxDigits) return false;

  // Holds at most 250 integer groups and 250 fraction groups, which is 502 with room to spare.
  std::uint16_t groups[2 * kNumericMaxDigits / 4 + 2];
  int n = 0;
  const std::size_t intGroups = (intPart.size() + 3) / 4;
  int weight = static_cast<int>(intGroups) - 1;
  // The first group holds what is left over from whole groups of four.
  std::size_t at = 0;
  for (std::size_t g = 0; g < intGroups; ++g) {
    // Groups are aligned on the point. For "-12345.678" the integer part gives groups 1 and 2345
    // with weight 1, and the fraction "678" is padded to 6780.
    const std::size_t len = g == 0 ? intPart.size() - 4 * (intGroups - 1) : 4;
    std::uint16_t v = 0;
    for (std::size_t k = 0; k < len; ++k) v = static_cast<std::uint16_t>(v * 10 + (intPart[at + k] - '0'));
    at += len;
    groups[n++] = v;
  }
  for (std::size_t f = 0; f < fracPart.size(); f += 4) {
    std::uint16_t v = 0;
    for (std::size_t k = f; k < f + 4; ++k)
      v = static_cast<std::uint16_t>(v * 10 + (k < fracPart.size() ? fracPart[k] - '0' : 0));
    groups[n++] = v;
  }
  int first = 0;
  while (first < n && groups[first] == 0) ++first, --weight;
  while (n > first && groups[n - 1] == 0) --n;
  const int count = n - first;
  if (count == 0) weight = 0;

  // The field length is 8 header bytes plus 2 bytes per group: the "-12345.678" example gives 14,
  // with 3 groups and sign 0x4000.
  Put32(out, static_cast<std::uint32_t>(8 + 2 * count));
  Put16(out, static_cast<std::uint16_t>(count));
  Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(weight)));
  Put16(out, neg && count ? 0x4000 : 0x0000);
  // The scale is the number of fraction digits as written, trailing zeros included, so "1.50"
  // keeps scale 2 even though its trailing zero group is dropped.
  Put16(out, static_cast<std::uint16_t>(fracPart.size()));
  for (int g = first; g < n; ++g) Put16(out, groups[g]);
  return true;
}

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in hexadecimal digits of either case.
bool AppendUuid(std::string& out, std::string_view s) {
  if (s.size() != 36) return false;
  char bytes[16];
  int b = 0;
  // Dashes must sit at positions 8, 13, 18 and 23. Hex pairs start only between them, so the 32
  // digits fill exactly 16 bytes.
  for (std::size_t i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (s[i] != '-') return false;
      ++i;
      continue;
    }
    const int hi = HexDigitValue(s[i]), lo = HexDigitValue(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[b++] = static_cast<char>(hi << 4 | lo);
    i += 2;
  }
  // Nothing is appended until every character has been checked.
  Put32(out, 16);
  out.append(bytes, 16);
  return true;
}

}  // namespace

TPgBinaryType PgBinaryTypeOf(unsigned typeOid) {
  switch (typeOid) {
    case 16:
      return TPgBinaryType::Bool;
    case 17:
      return TPgBinaryType::Bytea;
    case 20:
      return TPgBinaryType::Int8;
    case 21:
      return TPgBinaryType::Int2;
    case 23:
      return TPgBinaryType::Int4;
    case 25:    // text
    case 1042:  // character(n)
    case 1043:  // character varying(n)
      return TPgBinaryType::Text;
    case 700:
      return TPgBinaryType::Float4;
    case 701:
      return TPgBinaryType::Float8;
    case 1082:
      return TPgBinaryType::Date;
    case 1083:
      return TPgBinaryType::Time;
    case 1114:
      return TPgBinaryType::Timestamp;
    case 1700:
      return TPgBinaryType::Numeric;
    case 2950:
      return TPgBinaryType::Uuid;
    default:
      return TPgBinaryType::None;
  }
}

std::optional<std::string_view> AppendPgRawFieldLength(std::string& out, TPgBinaryType type, const TDataValue& value) {
  const bool raw =
      (type == TPgBinaryType::Text && value.IsText()) || (type == TPgBinaryType::Bytea && value.IsBytes());
  // Refused when the value's kind does not match the column (text into text, bytes into bytea), or
  // when it is longer than a signed 32-bit length can state, since the top value of the unsigned
  // form marks null.
  if (!raw || value.Size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
  Put32(out, static_cast<std::uint32_t>(value.Size()));
  return value.Data();
}

bool AppendPgBinaryField(std::string& out, TPgBinaryType type, const TDataValue& value) {
  if (value.IsNull()) {
    Put32(out, 0xFFFFFFFFu);
    return true;
  }
  const std::string_view s = value.Data();
  if (type == TPgBinaryType::Bytea) {
    // bytea takes only byte values, and every other type takes only text values parsed from their
    // spelling.
    if (!value.IsBytes()) return false;
  } else if (!value.IsText()) {
    return false;
  }
  std::int64_t i;
  switch (type) {
    case TPgBinaryType::None:
      return false;
    case TPgBinaryType::Bytea:
    case TPgBinaryType::Text:
      // Writes only the length and returns the data view; the bytes themselves are appended on the
      // next line.
      if (!AppendPgRawFieldLength(out, type, value)) return false;
      out.append(s);
      return true;
    case TPgBinaryType::Bool: {
      // Only the exact lower-case spellings "t", "true", "1", "f", "false" and "0" are accepted.
      const bool t = s == "t" || s == "true" || s == "1";
      if (!t && s != "f" && s != "false" && s != "0") return false;
      PutField(out, static_cast<std::uint8_t>(t ? 1 : 0));
      return true;
    }
    case TPgBinaryType::Int2:
      return AppendInt<std::int16_t>(out, s);
    case TPgBinaryType::Int4:
      return AppendInt<std::int32_t>(out, s);
    case TPgBinaryType::Int8:
      return AppendInt<std::int64_t>(out, s);
    case TPgBinaryType::Float4:
      return AppendFloat<float, std::uint32_t>(out, s);
    case TPgBinaryType::Float8:
      return AppendFloat<double, std::uint64_t>(out, s);
    case TPgBinaryType::Numeric:
      return AppendNumeric(out, s);
    case TPgBinaryType::Date:
      if (!ParseDate(s, i)) return false;
      // Day counts for years 1 to 9999 fit in 32 bits; days before 2000 go out as their two's
      // complement bits.
      PutField(out, static_cast<std::uint32_t>(i));
      return true;
    case TPgBinaryType::Time:
      if (!ParseTime(s, i)) return false;
      PutField(out, static_cast<std::uint64_t>(i));
      return true;
    case TPgBinaryType::Timestamp:
      if (!ParseTimestamp(s, i)) return false;
      PutField(out, static_cast<std::uint64_t>(i));
      return true;
    case TPgBinaryType::Uuid:
      return AppendUuid(out, s);
  }
  return false;
}

}  // namespace velmora
