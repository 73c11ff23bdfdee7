/*
 * Rearranges SQL Server date texts whose layout SQL Server cannot read into layouts it reads, and
 * spells formats the way SQL Server writes them. kRows pairs each rearrangeable generic layout
 * with a TRearrange code. FillRearrangeFormats offers those layouts in table order, and
 * RearrangeCodeOf maps a detected layout back to its code, which Rearrange then reads from
 * CurrentInfo() to rewrite CurrentValue_ in place. Most cases split the value into fields rather
 * than cutting at fixed positions, and a value whose fields do not split as expected is left
 * unchanged. Normalize runs six base-class steps in a fixed order.
 */
#include "engine/parsing/MsSqlDateFormatParser.h"

#include "base/TextUtils.h"

namespace velmora {

namespace {

// Several layouts share one code when only their separator differs; for the day-first and
// two-digit-year codes, Rearrange takes that separator from the format itself.
enum TRearrange {
  raDayMonthYear,           // dd/mm/yyyy, dd.mm.yyyy, dd-mm-yyyy -> yyyy-mm-dd
  raDayMonthYearDot,        // dd.mm.yyyy. -> yyyy-mm-dd
  raYear2MonthDay,          // yy.mm.dd, yy/mm/dd -> mm-dd-20yy
  raDayMonthYear2,          // dd/mm/yy, dd.mm.yy, dd-mm-yy -> mm-dd-20yy
  raMonthDayYear2,          // mm/dd/yy, mm-dd-yy -> mm-dd-20yy
  raDottedDateTime,         // mm.dd.yyyy hh24.mi.ss -> mm/dd/yyyy hh:mi:ss
  raDayMonthYearDotTime,    // dd.mm.yyyy[.] hh24:mi:ss -> yyyy-mm-dd time
  raDayMonthYearDotHour,    // dd/mm/yyyy hh24.mi -> yyyy-mm-dd hh:mi
  raDayMonthYear2Time,      // dd-mm-yy hh24:mi -> 20yy-mm-dd time
  raUnderscoreAll,          // yyyy_mm_dd_hh24:mi:ss
  raUnderscoreDate,         // yyyy_mm_dd hh24:mi:ss
  raBlankDate,              // yyyy mm dd hh24:mi:ss
  raUnderscoreBoth,         // yyyy_mm_dd hh24_mi_ss
  raCompact,                // yyyymmddhh24miss
  raYearMonth,              // yyyymm
  raYearMonthDash,          // yyyy-mm
  raColonDate,              // yyyy:mm:dd
  raColonDateTime,          // yyyy:mm:dd hh24:mi:ss[TZR]
  raDB2Timestamp,           // yyyy-mm-dd-hh24.mi.ss.ffffff
  raMarkerInMiddle,         // yyyy/mm/dd AM hh:mi:ss
  raDayMonthYearAmPm,       // dd/mm/yyyy hh:mi:ss AM
  raMonthDayYear2Time,      // mm/dd/yy hh:mi[:ss] [AM]
  raDayMonYear2Blank,       // dd mon yy
  raDayMonYear2Dash,        // dd-mon-yy
  raDayMonYear,             // dd mon yyyy
  raDayMonYearTime,         // dd mon yyyy hh24:mi:ss:fff
  raWeekdayDayMonYear,      // dy, dd mon yyyy
  raWeekdayDayMonYearTime,  // dy, dd mon yyyy hh24:mi:ss TZR
  raWeekdayMonDayYearGmt,   // dy mon dd yyyy hh24:mi:ss GMTTZR
  raWebLog,                 // dd/mon/yyyy:hh24:mi:ss TZR
  raUtcSuffix,              // yyyy-mm-dd hh24:mi:ss UTC
  raUnixDate,               // dy mon dd hh24:mi:ss TZR yyyy
};

struct TRearrangeRow {
  const char* Format;
  TRearrange Code;
};

// RearrangeCodeOf compares a layout with these texts exactly, so a row is reached only when its
// spelling equals the generic layout passed in; the first matching row wins, and no two rows here
// share a text.
const TRearrangeRow kRows[] = {
    {"dd/mm/yyyy", raDayMonthYear},
    {"dd.mm.yyyy", raDayMonthYear},
    {"dd-mm-yyyy", raDayMonthYear},
    {"dd.mm.yyyy.", raDayMonthYearDot},
    {"yy.mm.dd", raYear2MonthDay},
    {"yy/mm/dd", raYear2MonthDay},
    {"dd/mm/yy", raDayMonthYear2},
    {"dd.mm.yy", raDayMonthYear2},
    {"dd-mm-yy", raDayMonthYear2},
    {"mm/dd/yy", raMonthDayYear2},
    {"mm-dd-yy", raMonthDayYear2},
    {"mm.dd.yyyy hh24.mi.ss", raDottedDateTime},
    {"dd.mm.yyyy hh24:mi:ss", raDayMonthYearDotTime},
    {"dd.mm.yyyy. hh24:mi:ss", raDayMonthYearDotTime},
    {"dd/mm/yyyy hh24.mi", raDayMonthYearDotHour},
    {"dd-mm-yy hh24:mi", raDayMonthYear2Time},
    {"yyyy_mm_dd_hh24:mi:ss", raUnderscoreAll},
    {"yyyy_mm_dd hh24:mi:ss", raUnderscoreDate},
    {"yyyy mm dd hh24:mi:ss", raBlankDate},
    {"yyyy_mm_dd hh24_mi_ss", raUnderscoreBoth},
    {"yyyymmddhh24miss", raCompact},
    {"yyyymm", raYearMonth},
    {"yyyy-mm", raYearMonthDash},
    {"yyyy:mm:dd", raColonDate},
    {"yyyy:mm:dd hh24:mi:ss", raColonDateTime},
    {"yyyy:mm:dd hh24:mi:ssTZR", raColonDateTime},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", raDB2Timestamp},
    {"yyyy/mm/dd AM hh:mi:ss", raMarkerInMiddle},
    {"dd/mm/yyyy hh:mi:ss AM", raDayMonthYearAmPm},
    {"mm/dd/yy hh:mi AM", raMonthDayYear2Time},
    {"mm/dd/yy hh:mi:ss AM", raMonthDayYear2Time},
    {"mm/dd/yy hh24:mi:ss", raMonthDayYear2Time},
    {"dd mon yy", raDayMonYear2Blank},
    {"dd-mon-yy", raDayMonYear2Dash},
    {"dd mon yyyy", raDayMonYear},
    {"dd mon yyyy hh24:mi:ss:fff", raDayMonYearTime},
    {"dy, dd mon yyyy", raWeekdayDayMonYear},
    {"dy, dd mon yyyy hh24:mi:ss TZR", raWeekdayDayMonYearTime},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR", raWeekdayMonDayYearGmt},
    {"dd/mon/yyyy:hh24:mi:ss TZR", raWebLog},
    {"yyyy-mm-dd hh24:mi:ss UTC", raUtcSuffix},
    {"dy mon dd hh24:mi:ss TZR yyyy", raUnixDate},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// 1-based substring that never throws: out-of-range parts are empty.
std::string Copy(const std::string& s, std::size_t pos1, std::size_t len = std::string::npos) {
  // A zero position and a position past the end both give an empty string; a length reaching
  // beyond the end is cut there by substr, e.g. Copy("2021", 3, 5) is "21".
  if (pos1 == 0 || pos1 > s.size()) return {};
  return s.substr(pos1 - 1, len);
}

// The date part (before the first blank) and the rest (after it, trimmed).
void SplitDateTime(const std::string& v, std::string& date, std::string& time) {
  // Only the first blank or tab splits: "05/01/2021 10:30 AM" gives date "05/01/2021" and time
  // "10:30 AM".
  std::size_t p = v.find_first_of(" \t");
  if (p == std::string::npos) {
    date = v;
    time.clear();
  } else {
    date = v.substr(0, p);
    time = Trim(std::string_view(v).substr(p + 1));
  }
}

// Exactly three fields at the separator (a fourth, empty one is allowed for
// "dd.mm.yyyy."). The fields are split rather than taken at fixed positions
// so that a day or month written with one digit still lands in its place.
bool Split3(const std::string& s, char sep, std::string& a, std::string& b, std::string& c) {
  std::vector<std::string> parts = Split(s, std::string(1, sep));
  if (parts.size() == 4 && parts[3].empty()) parts.pop_back();
  if (parts.size() != 3) return false;
  // An empty field, as in "05//2021", fails the split, and Rearrange then leaves the value as it
  // was.
  for (const auto& p : parts)
    if (p.empty()) return false;
  a = parts[0], b = parts[1], c = parts[2];
  return true;
}

// Runs of blanks count as one separator, and leading or trailing blanks give no empty token: "  05
// Jan 21 " yields three tokens.
std::vector<std::string> SplitBlanks(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    std::size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Only the first n matches change, counted from the left, so the date separators can be rewritten
// apart from a later one of the same character.
void ReplaceFirstN(std::string& s, char from, char to, int n) {
  for (std::size_t i = 0; i < s.size() && n > 0; ++i)
    if (s[i] == from) s[i] = to, --n;
}

void ReplaceChars(std::string& s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
}

// A date without a time gets no trailing blank.
std::string WithTime(std::string date, const std::string& time) { return time.empty() ? date : date + " " + time; }

}  // namespace

// Every 'f' is replaced, not only those of a fraction: "dd.mm.yyyy hh24:mi:ss.fff" becomes
// "dd.mm.yyyy hh:mi:ss.nnn".
std::string TMsSqlDateFormatParser::TranslateFormat(std::string_view format) const {
  std::string f = ReplaceAll(format, "hh24", "hh");
  ReplaceChars(f, 'f', 'n');
  return f;
}

void TMsSqlDateFormatParser::FillRearrangeFormats(std::vector<std::string>& formats) const {
  // Appends, so any entries already in formats stay in front of the rows.
  for (const auto& row : kRows) formats.emplace_back(row.Format);
}

int TMsSqlDateFormatParser::RearrangeCodeOf(std::string_view generic) const {
  for (const auto& row : kRows)
    if (generic == row.Format) return row.Code;
  // -1 for a layout that no row has.
  return -1;
}

void TMsSqlDateFormatParser::Rearrange() {
  std::string& v = CurrentValue_;
  std::string date, time, a, b, c;
  // A code outside TRearrange, such as -1, matches no case and leaves the value unchanged.
  switch (static_cast<TRearrange>(CurrentInfo().RearrangeCode)) {
    case raDayMonthYear:
    case raDayMonthYearDot: {
      // A time after the date is kept (fixed positions would drop it).
      SplitDateTime(v, date, time);
      // The separator is the format's third character, '/' in "dd/mm/yyyy" or '.' in
      // "dd.mm.yyyy."; "5.1.2021 10:00" then becomes "2021-1-5 10:00".
      char sep = CurrentFormat_[2];
      if (Split3(date, sep, a, b, c)) v = WithTime(c + "-" + b + "-" + a, time);
      break;
    }
    case raYear2MonthDay:
      SplitDateTime(v, date, time);
      // "21.01.05" gives a=21, b=01, c=05 and so "01-05-2021", month first; the century is always
      // taken as 20.
      if (Split3(date, CurrentFormat_[2], a, b, c)) v = WithTime(b + "-" + c + "-20" + a, time);
      break;
    case raDayMonthYear2:
      SplitDateTime(v, date, time);
      // "05/01/21" becomes "01-05-2021": day and month swap into month-first order.
      if (Split3(date, CurrentFormat_[2], a, b, c)) v = WithTime(b + "-" + a + "-20" + c, time);
      break;
    case raMonthDayYear2:
      SplitDateTime(v, date, time);
      // "01/05/21" keeps its order and only gains the century: "01-05-2021".
      if (Split3(date, CurrentFormat_[2], a, b, c)) v = WithTime(a + "-" + b + "-20" + c, time);
      break;
    case raDottedDateTime:
      SplitDateTime(v, date, time);
      // Dots become slashes in the date and colons in the time: "01.05.2021 10.30.00" becomes
      // "01/05/2021 10:30:00".
      ReplaceChars(date, '.', '/');
      ReplaceChars(time, '.', ':');
      v = date + " " + time;
      break;
    case raDayMonthYearDotTime:
      SplitDateTime(v, date, time);
      // The trailing dot of "dd.mm.yyyy." is absorbed by Split3: "05.01.2021. 10:00:00" becomes
      // "2021-01-05 10:00:00".
      if (Split3(date, '.', a, b, c)) v = c + "-" + b + "-" + a + " " + time;
      break;
    case raDayMonthYearDotHour:
      SplitDateTime(v, date, time);
      // Only the first dot of the time, the one between hour and minute, becomes a colon:
      // "05/01/2021 10.30" gives "2021-01-05 10:30".
      ReplaceFirstN(time, '.', ':', 1);
      if (Split3(date, '/', a, b, c)) v = c + "-" + b + "-" + a + " " + time;
      break;
    case raDayMonthYear2Time:
      SplitDateTime(v, date, time);
      // "05-01-21 10:30" becomes "2021-01-05 10:30".
      if (Split3(date, '-', a, b, c)) v = "20" + c + "-" + b + "-" + a + " " + time;
      break;
    case raUnderscoreAll:
      // The first two underscores separate the date parts and the third one the time:
      // "2021_01_05_10:00:00" becomes "2021-01-05 10:00:00".
      ReplaceFirstN(v, '_', '-', 2);
      ReplaceFirstN(v, '_', ' ', 1);
      break;
    case raUnderscoreDate:
      ReplaceFirstN(v, '_', '-', 2);
      break;
    case raBlankDate:
      // Only the two blanks inside the date change, and the blank before the time stays: "2021 01
      // 05 10:00:00" becomes "2021-01-05 10:00:00".
      ReplaceFirstN(v, ' ', '-', 2);
      break;
    case raUnderscoreBoth:
      // Once the two date underscores are gone, the next two are the time's: "2021_01_05 10_30_00"
      // becomes "2021-01-05 10:30:00".
      ReplaceFirstN(v, '_', '-', 2);
      ReplaceFirstN(v, '_', ':', 2);
      break;
    case raCompact:
      // The parts are cut at fixed positions: "20210105103000" becomes "2021-01-05 10:30:00". A
      // shorter text gets empty parts from Copy instead of an error.
      v = Copy(v, 1, 4) + "-" + Copy(v, 5, 2) + "-" + Copy(v, 7, 2) + " " + Copy(v, 9, 2) + ":" + Copy(v, 11, 2) + ":" +
          Copy(v, 13, 2);
      break;
    case raYearMonth:
      // The first day of the month is supplied: "202101" becomes "2021-01-01".
      v = Copy(v, 1, 4) + "-" + Copy(v, 5, 2) + "-01";
      break;
    case raYearMonthDash:
      // "2021-01" becomes "2021-01-01".
      v += "-01";
      break;
    case raColonDate:
      // Every colon changes, and this layout has no time part: "2021:01:05" becomes "2021-01-05".
      ReplaceChars(v, ':', '-');
      break;
    case raColonDateTime:
      SplitDateTime(v, date, time);
      // Only the date's colons change, so the time keeps its own.
      ReplaceChars(date, ':', '-');
      v = date + " " + time;
      break;
    case raDB2Timestamp:
      // Position 11 holds the dash before the hour, and characters 12 to 19 are the time:
      // "2021-01-05-10.30.00.123456" becomes "2021-01-05 10:30:00.123456", keeping the dot before
      // the fraction. A text of 20 characters or fewer is left as it is.
      if (v.size() > 20) {
        std::string t = Copy(v, 12, 8);
        ReplaceChars(t, '.', ':');
        v = Copy(v, 1, 10) + " " + t + Copy(v, 20);
      }
      break;
    case raMarkerInMiddle:
      // The marker is the word between the first and the second blank. In "2021/01/05 PM 10:30:00"
      // it is "PM", which is replaced by a blank and appended after the time.
      if (v.size() >= 21) {
        std::size_t p1 = v.find(' ');
        std::size_t p2 = p1 == std::string::npos ? p1 : v.find(' ', p1 + 1);
        if (p2 != std::string::npos && p2 > p1 + 1) {
          std::string marker = v.substr(p1 + 1, p2 - p1 - 1);
          v = ReplaceAll(v, marker, " ") + " " + marker;
        }
      }
      break;
    case raDayMonthYearAmPm:
      SplitDateTime(v, date, time);
      // "05/01/2021 10:30:00 PM" becomes "2021-01-05 10:30:00 PM"; the marker stays in the time
      // part.
      if (Split3(date, '/', a, b, c)) v = c + "-" + b + "-" + a + " " + time;
      break;
    case raMonthDayYear2Time:
      SplitDateTime(v, date, time);
      // "01/05/21 10:30 PM" becomes "2021-01-05 10:30 PM".
      if (Split3(date, '/', a, b, c)) v = "20" + c + "-" + a + "-" + b + " " + time;
      break;
    case raDayMonYear2Blank: {
      auto t = SplitBlanks(v);
      // "05 Jan 21" becomes "2021-Jan-05"; a value with any other number of words stays unchanged.
      if (t.size() == 3) v = "20" + t[2] + "-" + t[1] + "-" + t[0];
      break;
    }
    case raDayMonYear2Dash:
      // Trimming first keeps surrounding blanks out of the day and the year: " 05-Jan-21" becomes
      // "2021-Jan-05".
      if (Split3(Trim(v), '-', a, b, c)) v = "20" + c + "-" + b + "-" + a;
      break;
    case raDayMonYear: {
      auto t = SplitBlanks(v);
      if (t.size() == 3) v = t[2] + "-" + t[1] + "-" + t[0];
      break;
    }
    case raDayMonYearTime: {
      auto t = SplitBlanks(v);
      // "05 Jan 2021 10:30:00:123" becomes "2021-Jan-05 10:30:00:123".
      if (t.size() == 4) v = t[2] + "-" + t[1] + "-" + t[0] + " " + t[3];
      break;
    }
    case raWeekdayDayMonYear:
    case raWeekdayDayMonYearTime: {
      // The weekday stays in front, the comma is dropped, and every word after the year is carried
      // over: "Tue, 05 Jan 2021 10:00:00 +0100" becomes "Tue 2021-Jan-05 10:00:00 +0100". Without
      // a comma, or with fewer than three words after it, the value stays unchanged.
      std::size_t comma = v.find(',');
      if (comma == std::string::npos) break;
      auto t = SplitBlanks(Trim(std::string_view(v).substr(comma + 1)));
      if (t.size() < 3) break;
      std::string out = v.substr(0, comma) + " " + t[2] + "-" + t[1] + "-" + t[0];
      for (std::size_t i = 3; i < t.size(); ++i) out += " " + t[i];
      v = out;
      break;
    }
    case raWeekdayMonDayYearGmt: {
      auto t = SplitBlanks(v);
      if (t.size() < 5) break;
      // The tokens are weekday, month, day and year, then the rest with "GMT" removed: "Tue Jan 05
      // 2021 10:00:00 GMT+0100" becomes "Tue 2021-Jan-05 10:00:00 +0100". Trim drops the blank
      // that a bare "GMT" token would leave.
      std::string out = t[0] + " " + t[3] + "-" + t[1] + "-" + t[2];
      for (std::size_t i = 4; i < t.size(); ++i) out += " " + ReplaceAll(t[i], "GMT", "");
      v = Trim(out);
      break;
    }
    case raWebLog: {
      // "05/Jan/2021:10:00:00 +0100": day first, so the date is turned round
      // to year-month-day; left as "05/1/2021" SQL Server would read May 1.
      std::size_t colon = v.find(':');
      if (colon == std::string::npos) break;
      if (Split3(v.substr(0, colon), '/', a, b, c)) {
        v = c + "-" + b + "-" + a + " " + v.substr(colon + 1);
      } else {
        // When the part before the colon does not split in three at '/', only the colon joining
        // date and time becomes a blank.
        v[colon] = ' ';
      }
      break;
    }
    case raUtcSuffix:
      // Every "UTC" is removed, wherever it stands.
      v = ReplaceAll(v, "UTC", "");
      break;
    case raUnixDate: {
      // "Tue Jan 05 10:00:00 +0100 2021": split at blanks, so that an offset
      // of any width ("+01:00") still leaves the time whole.
      auto t = SplitBlanks(v);
      if (t.size() < 5) break;
      // The year is the last token and the time the fourth, so the example becomes "Tue
      // 2021-Jan-05 10:00:00".
      v = t[0] + " " + t.back() + "-" + t[1] + "-" + t[2] + " " + t[3];
      break;
    }
  }
}

void TMsSqlDateFormatParser::Normalize() {
  // The six steps run in this order on every call.
  StepMonthNames();
  StepMonthNumber();
  StepAmPm();
  StepIsoDate();
  StepTimeZone();
  StepWeekday();
}

}  // namespace velmora
