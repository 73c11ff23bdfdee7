/*
 * Checks a parsed date and time field by field and writes its fixed texts into stack buffers with
 * small digit writers, so each text costs a single append. IsValid reports the first field out of
 * range through Fail. The text methods build on PutDate, PutTime and PutFraction, and the
 * timestamp form fills in 1900-01-01 for a missing date and midnight for a missing time.
 * DaysFromCivil and CivilFromDays convert between civil dates and day counts from 1970-01-01,
 * which WithoutHour24 uses to roll 24:00:00 into the next day.
 */
#include "engine/parsing/DateTimeValue.h"

#include <cstdint>

namespace velmora {

namespace {

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not because it divides by 100 but not by
// 400.
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The fixed texts are put into a buffer and appended whole: they are written
// once per value of a date column.
char* Put2(char* p, int v) {
  *p++ = static_cast<char>('0' + v / 10 % 10);
  *p++ = static_cast<char>('0' + v % 10);
  return p;
}

// Writes the last four decimal digits of v, so a year below 1000 keeps its leading zeros (42
// becomes "0042"), and returns the position after them.
char* Put4(char* p, int v) {
  *p++ = static_cast<char>('0' + v / 1000 % 10);
  *p++ = static_cast<char>('0' + v / 100 % 10);
  return Put2(p, v % 100);
}

// Cuts the fraction rather than rounding it: 123456789 ns with 3 digits gives ".123"; zero or
// fewer digits write nothing, and more than nine are capped at nine.
char* PutFraction(char* p, std::int32_t nanos, int digits) {
  if (digits <= 0) return p;
  if (digits > 9) digits = 9;
  // Nine digits with the zeros on the left (5 ms is ".005", never ".5"), then cut.
  char buf[9];
  // A negative nanosecond count is written as zeros.
  auto v = static_cast<std::uint32_t>(nanos < 0 ? 0 : nanos);
  for (int i = 8; i >= 0; --i, v /= 10) buf[i] = static_cast<char>('0' + v % 10);
  *p++ = '.';
  for (int i = 0; i < digits; ++i) *p++ = buf[i];
  return p;
}

char* PutDate(char* p, int year, int month, int day) {
  p = Put4(p, year);
  *p++ = '-';
  p = Put2(p, month);
  *p++ = '-';
  return Put2(p, day);
}

// Eight characters "hh:mm:ss", then the fraction; with nine digits the whole is 18 characters.
char* PutTime(char* p, int hour, int minute, int second, std::int32_t nanos, int fractionDigits) {
  p = Put2(p, hour);
  *p++ = ':';
  p = Put2(p, minute);
  *p++ = ':';
  p = Put2(p, second);
  return PutFraction(p, nanos, fractionDigits);
}

// Room for a date, a blank and a time with nine fraction digits.
constexpr std::size_t kTextRoom = 10 + 1 + 8 + 1 + 9;

void AppendDate(std::string& s, int year, int month, int day) {
  char buf[kTextRoom];
  s.append(buf, static_cast<std::size_t>(PutDate(buf, year, month, day) - buf));
}

void AppendTime(std::string& s, int hour, int minute, int second, std::int32_t nanos, int fractionDigits) {
  char buf[kTextRoom];
  s.append(buf, static_cast<std::size_t>(PutTime(buf, hour, minute, second, nanos, fractionDigits) - buf));
}

// Stores the reason only when the caller asked for one and always returns false, so each check
// reads as return Fail(...).
bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

}  // namespace

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1..12 gives 0, so any day check against it fails.
  if (month < 1 || month > 12) return 0;
  // 2023-02 gives 28 and 2024-02 gives 29.
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Howard Hinnant's days_from_civil / civil_from_days.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Counts years from March, so the leap day falls at the end of the year; 2024-02-10 is computed
  // in year 2023.
  y -= m <= 2;
  // 400-year eras of 146097 days; the negative branch makes the division floor for years before 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day within the March-based year: March 1 gives 0, and (153*m+2)/5 adds up the 30- and 31-day
  // months before it.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The offset shifts the origin so that 1970-01-01 returns 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil; for example, 0 gives 1970-01-01 and 19723 gives 2024-01-01.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February count in the civil year after their March-based year.
  year = static_cast<int>(y + (month <= 2));
}

// Date fields are checked only with HasDate and time fields only with HasTime; the fraction, the
// picoseconds and the offset are checked in every case.
bool TDateTimeValue::IsValid(std::string* why) const {
  if (HasDate) {
    if (Year < 1 || Year > 9999) return Fail(why, "year " + std::to_string(Year) + " is out of range");
    if (Month < 1 || Month > 12) return Fail(why, "month " + std::to_string(Month) + " is out of range");
    if (Day < 1 || Day > DaysInMonth(Year, Month))
      return Fail(why, "day " + std::to_string(Day) + " is out of range for the month");
  }
  if (HasTime) {
    // Hour 24 passes here and is then limited to exactly 24:00:00 with a zero fraction.
    if (Hour < 0 || Hour > 24) return Fail(why, "hour " + std::to_string(Hour) + " is out of range");
    if (Minute < 0 || Minute > 59) return Fail(why, "minute " + std::to_string(Minute) + " is out of range");
    if (Second < 0 || Second > 59) return Fail(why, "second " + std::to_string(Second) + " is out of range");
    if (Hour == 24 && (Minute != 0 || Second != 0 || Nanosecond != 0))
      return Fail(why, "hour 24 is only valid at 24:00:00");
  }
  if (Nanosecond < 0 || Nanosecond > 999999999) return Fail(why, "fraction is out of range");
  if (Picosecond != 0) return Fail(why, "fraction digits 10 to 12 are not zero, and only 9 are kept");
  // The offset is bounded at ±1440 minutes, that is ±24 hours.
  if (HasOffset && (OffsetMinutes < -24 * 60 || OffsetMinutes > 24 * 60))
    return Fail(why, "time zone offset is out of range");
  return true;
}

std::string TDateTimeValue::DateText() const {
  std::string s;
  AppendDate(s, Year, Month, Day);
  return s;
}

std::string TDateTimeValue::TimeText(int fractionDigits) const {
  std::string s;
  s.reserve(18);
  AppendTime(s, Hour, Minute, Second, Nanosecond, fractionDigits);
  return s;
}

std::string TDateTimeValue::OffsetText() const {
  char buf[6];
  int m = OffsetMinutes;
  buf[0] = m < 0 ? '-' : '+';
  // Uses the absolute value so that both parts come out without a sign: -330 gives hours 5 and
  // minutes 30.
  if (m < 0) m = -m;
  Put2(buf + 1, m / 60);
  buf[3] = ':';
  Put2(buf + 4, m % 60);
  return std::string(buf, sizeof buf);
}

// Date, blank and time share one buffer of kTextRoom bytes; PutFraction's cap at nine digits keeps
// the text within it.
void TDateTimeValue::AppendTimestampText(std::string& s, int fractionDigits) const {
  char buf[kTextRoom];
  char* p = HasDate ? PutDate(buf, Year, Month, Day) : PutDate(buf, 1900, 1, 1);
  *p++ = ' ';
  p = HasTime ? PutTime(p, Hour, Minute, Second, Nanosecond, fractionDigits) : PutTime(p, 0, 0, 0, 0, fractionDigits);
  s.append(buf, static_cast<std::size_t>(p - buf));
  if (HasOffset) {
    s += ' ';
    s += OffsetText();
  }
}

std::string TDateTimeValue::TimestampText(int fractionDigits) const {
  // Written in one string: this runs once per value of a date column.
  std::string s;
  s.reserve(34);
  AppendTimestampText(s, fractionDigits);
  return s;
}

void TDateTimeValue::AppendStandardText(std::string& s) const {
  // At least six and at most nine digits: a 3-digit source is written with 6, a 7-digit one with
  // 7, a 12-digit one with 9.
  const int digits = FractionDigits > 6 ? (FractionDigits > 9 ? 9 : FractionDigits) : 6;
  if (HasDate && HasTime) {
    AppendTimestampText(s, digits);
    return;
  }
  if (HasDate) {
    AppendDate(s, Year, Month, Day);
  } else {
    // DB2's TIME has no fraction (whether its string form may carry one is
    // unconfirmed), so a time alone gets digits only when it had them.
    AppendTime(s, Hour, Minute, Second, Nanosecond, FractionDigits > 0 ? digits : 0);
  }
  if (HasOffset) {
    s += ' ';
    s += OffsetText();
  }
}

std::string TDateTimeValue::StandardText() const {
  std::string s;
  s.reserve(34);
  AppendStandardText(s);
  return s;
}

// A value with neither a date nor a time yields only its offset text, or an empty string.
std::string TDateTimeValue::IsoText() const {
  std::string s;
  if (HasDate) s = DateText();
  if (HasTime) {
    if (!s.empty()) s += ' ';
    s += TimeText(FractionDigits > 9 ? 9 : FractionDigits);
  }
  if (HasOffset) s += OffsetText();
  return s;
}

TDateTimeValue TDateTimeValue::WithoutHour24() const {
  if (!HasTime || Hour != 24) return *this;
  TDateTimeValue v = *this;
  v.Hour = 0;
  // Goes through the day count, so month and year ends carry over: 2023-12-31 24:00 becomes
  // 2024-01-01 00:00. Without a date, only the hour changes.
  if (v.HasDate) CivilFromDays(DaysFromCivil(Year, Month, Day) + 1, v.Year, v.Month, v.Day);
  return v;
}

}  // namespace velmora
