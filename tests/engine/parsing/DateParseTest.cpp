// Exact reading of date texts into fields, and the standard text writers bind.

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "engine/parsing/DB2DateFormatParser.h"
#include "engine/parsing/MsSqlDateFormatParser.h"

namespace velmora {
namespace {

// Standard is the expected StandardText in the reading test, and the expected reason text in the
// rejection test.
struct ParseCase {
  const char* Value;
  const char* Format;
  const char* Standard;
};

// A date-only result is written as yyyy-mm-dd; a date with time gets at least six fraction digits
// (up to nine when more are given); an offset follows a blank as sign, hours, colon and minutes,
// with Z and UTC giving +00:00; 12 AM reads as hour 0 and 11 PM as 23.
TEST(DateParse, ValuesReadExactlyIntoTheStandardText) {
  // A fraction is read as a decimal, so ":5" after the seconds is half a second (.500000), while
  // ".005" is 5 ms.
  const ParseCase cases[] = {
      {"2020-01-31 23:59:59", "yyyy-mm-dd hh24:mi:ss", "2020-01-31 23:59:59.000000"},
      // The fraction is zero-padded on the left: 5 ms stays 5 ms.
      {"2020-01-31 23:59:59.005", "yyyy-mm-dd hh24:mi:ss.fff", "2020-01-31 23:59:59.005000"},
      {"2020-01-31 23:59:59.5", "yyyy-mm-dd hh24:mi:ss.f", "2020-01-31 23:59:59.500000"},
      // Digits beyond six are kept up to nine; DB2's twelve only when the last three are zeros.
      {"2020-01-31 23:59:59.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff", "2020-01-31 23:59:59.1234567"},
      {"2020-12-31-23.59.59.123456789000", "yyyy-mm-dd-hh24.mi.ss.ffffff", "2020-12-31 23:59:59.123456789"},
      {"2020-12-31 23:59:59.1234567890", "yyyy-mm-dd hh24:mi:ss", "2020-12-31 23:59:59.123456789"},
      // One sign before the offset, whatever its hours.
      {"2020-01-31T23:59:59.123-05:30", "yyyy-mm-ddThh24:mi:ss.fffTZR", "2020-01-31 23:59:59.123000 -05:30"},
      {"2020-01-31 23:59:59+0530", "yyyy-mm-dd hh24:mi:ssTZR", "2020-01-31 23:59:59.000000 +05:30"},
      {"2020-01-31T23:59:59Z", "yyyy-mm-ddThh24:mi:ssZ", "2020-01-31 23:59:59.000000 +00:00"},
      {"2020-01-31 23:59:59 UTC", "yyyy-mm-dd hh24:mi:ss UTC", "2020-01-31 23:59:59.000000 +00:00"},
      {"31/12/2020", "dd/mm/yyyy", "2020-12-31"},
      {"5/1/2020", "dd/mm/yyyy", "2020-01-05"},
      {"2020-12-31", "yyyy-mm-dd", "2020-12-31"},
      {"23:59:59", "hh24:mi:ss", "23:59:59"},
      {"23:59:59:5", "hh24:mi:ss:fff", "23:59:59.500000"},
      {"12/31/20 11:59 PM", "mm/dd/yy hh:mi AM", "2020-12-31 23:59:00.000000"},
      {"12/31/20 12:05 AM", "mm/dd/yy hh:mi AM", "2020-12-31 00:05:00.000000"},
      {"Dec 31 2020 11:59:59:997PM", "mon dd yyyy hh:mi:ss:fffAM", "2020-12-31 23:59:59.997000"},
      {"Thu, 31 Dec 2020 23:59:59 +0100", "dy, dd mon yyyy hh24:mi:ss TZR", "2020-12-31 23:59:59.000000 +01:00"},
      {"Thu Dec 31 23:59:59 +0100 2020", "dy mon dd hh24:mi:ss TZR yyyy", "2020-12-31 23:59:59.000000 +01:00"},
      {"Thu Dec 31 2020 23:59:59 GMT-0800", "dy mon dd yyyy hh24:mi:ss GMTTZR", "2020-12-31 23:59:59.000000 -08:00"},
      {"05/Jan/2021:10:00:00 -0530", "dd/mon/yyyy:hh24:mi:ss TZR", "2021-01-05 10:00:00.000000 -05:30"},
      {"15 September 2021", "dd mon yyyy", "2021-09-15"},
      {"20201231235959", "yyyymmddhh24miss", "2020-12-31 23:59:59.000000"},
      {"202011", "yyyymm", "2020-11-01"},
      {"31-12-20", "dd-mm-yy", "2020-12-31"},
      {"'2020-12-31'", "yyyy-mm-dd", "2020-12-31"},
      {"2020/12/31 PM 11:59:59", "yyyy/mm/dd AM hh:mi:ss", "2020-12-31 23:59:59.000000"},
      {"ISODate(\"2020-12-31T23:59:59.123Z\")", "ISODate", "2020-12-31 23:59:59.123000 +00:00"},
      {"44196.5", "Excel DateTime", "2020-12-31 12:00:00.000000"},
      {"1609459199", "Unix Epoch", "2020-12-31 23:59:59.000000"},
      {"2459215.5", "Julian Day", "2021-01-01 00:00:00.000000"},
      // DB2 keeps the end of the day as 24:00:00.
      {"2020-12-31 24:00:00", "yyyy-mm-dd hh24:mi:ss", "2020-12-31 24:00:00.000000"},
      {"2020-02-29", "yyyy-mm-dd", "2020-02-29"},
      // Settings in a kind's own spelling, and detection.
      {"2020-12-31 23:59:59.123456", "YYYY-MM-DD HH24:MI:SS.FF6", "2020-12-31 23:59:59.123456"},
      {"2020-12-31 23:59:59.123", "yyyy-mm-dd hh:mi:ss.nnn", "2020-12-31 23:59:59.123000"},
      {"31/12/2020 23:59", "Auto Detect", "2020-12-31 23:59:00.000000"},
      {"31/12/2020 23:59", "detect per record", "2020-12-31 23:59:00.000000"},
      // A time after a date-only layout is read, not dropped.
      {"2020-12-31 10:20:30.5", "yyyy-mm-dd", "2020-12-31 10:20:30.500000"},
  };
  // The base parser takes every kind's spelling ("FF6", "nnn") and the detection settings too.
  TDateFormatParser p(TFormatLocale::English());
  for (const auto& c : cases) {
    std::string why;
    // why is filled only when reading fails, and is printed by the assertion.
    auto v = p.TryParseDate(c.Value, c.Format, &why);
    // ASSERT and not EXPECT, so an empty result is never dereferenced on the next line.
    ASSERT_TRUE(v.has_value()) << c.Value << " / " << c.Format << ": " << why;
    EXPECT_EQ(v->StandardText(), c.Standard) << c.Value << " / " << c.Format;
    // The string entry point must give the same standard text as the parsed value.
    EXPECT_EQ(p.ConvertDateText(c.Value, c.Format), c.Standard);
  }
  // A value of another layout than the column's is not read by its own
  // layout (a column would then be read day first and month first by
  // turns); nor is a value of no known layout, and no message names the
  // detection's "Cannot Detect" as a layout.
  for (const char* format : {"dd/mm/yyyy", "mm/dd/yyyy"})
    EXPECT_FALSE(p.TryParseDate(std::string(format) == "dd/mm/yyyy" ? "2020-01-02" : "25/03/2024", format)) << format;
  // One why serves both calls; the exact equality checks show that each failure replaces the text
  // instead of adding to it.
  std::string why;
  // A value of no known layout fails detection and gives the general reason, not the name of a
  // layout.
  EXPECT_FALSE(p.TryParseDate("Mar 5, 2024 1:02:03 PM", "detect per record", &why));
  EXPECT_EQ(why, "it is in none of the known date layouts");
  // "Cannot Detect" given as a format is refused with its own message instead of being tried as a
  // layout.
  EXPECT_FALSE(p.TryParseDate("2024-03-05", "Cannot Detect", &why));
  EXPECT_EQ(why, "the format \"Cannot Detect\" is no date layout");
}

// Positions count from 1: the "x" of "xyz" is the 21st character, after 19 characters of date and
// time and a blank, and "Foo" starts at the 4th.
TEST(DateParse, RejectedValuesSayWhatAndWhere) {
  const ParseCase cases[] = {
      {"31/02/2020", "dd/mm/yyyy", "day 31 is out of range for the month"},
      {"2021-02-29", "yyyy-mm-dd", "day 29 is out of range for the month"},
      {"2020-13-01", "yyyy-mm-dd", "month 13 is out of range"},
      {"2020-12-31 25:00:00", "yyyy-mm-dd hh24:mi:ss", "hour 25 is out of range"},
      {"2020-12-31 24:00:01", "yyyy-mm-dd hh24:mi:ss", "hour 24 is only valid at 24:00:00"},
      {"hello", "yyyy-mm-dd", "expected a 4-digit year at position 1"},
      {"2020-12-31 10:00:00 xyz", "yyyy-mm-dd hh24:mi:ss", "unexpected text \"xyz\" at position 21"},
      {"31 Foo 2020", "dd mon yyyy", "expected a month name at position 4"},
      {"n/a yet", "Excel Date", "expected a spreadsheet serial number"},
      {"3000000", "Excel Date", "'3000000' is not a valid date and time"},
      {"  ", "yyyy-mm-dd", "the value is empty"},
      // DB2's picoseconds have no place in any value: the value fails rather than lose them.
      {"2020-12-31-23.59.59.123456789012", "yyyy-mm-dd-hh24.mi.ss.ffffff",
       "fraction digits 10 to 12 are not zero, and only 9 are kept"},
      {"2020-12-31 23:59:59.0000000001", "yyyy-mm-dd hh24:mi:ss",
       "fraction digits 10 to 12 are not zero, and only 9 are kept"},
  };
  // Each rejection must give no value and exactly the listed reason.
  TDateFormatParser p(TFormatLocale::English());
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(p.TryParseDate(c.Value, c.Format, &why).has_value()) << c.Value;
    EXPECT_EQ(why, c.Standard) << c.Value;
  }
  // ParseDate throws EInputError, whose message puts the value and the format in front of the same
  // reason TryParseDate gives.
  try {
    p.ParseDate("31/02/2020", "dd/mm/yyyy");
    FAIL() << "no error";
  } catch (const EInputError& e) {
    EXPECT_STREQ(e.what(),
                 "Invalid date value '31/02/2020' for format 'dd/mm/yyyy': day 31 is out of range for the month");
  }
  // The conversion to text throws as well instead of returning the value unchanged.
  EXPECT_THROW(p.ConvertDateText("yesterday", "yyyy-mm-dd"), EInputError);
}

TEST(DateParse, LocaleNamesAndMarkersAreRead) {
  TFormatLocale fr;
  // Names are split into adjacent literals after an escape, because a hex escape would otherwise
  // take the following letter "c" as one more hex digit.
  fr.ShortMonthNames = {"janv.",
                        "f\xC3\xA9vr.",
                        "mars",
                        "avr.",
                        "mai",
                        "juin",
                        "juil.",
                        "ao\xC3\xBBt",
                        "sept.",
                        "oct.",
                        "nov.",
                        "d\xC3\xA9"
                        "c."};
  fr.LongMonthNames = {"janvier",
                       "f\xC3\xA9vrier",
                       "mars",
                       "avril",
                       "mai",
                       "juin",
                       "juillet",
                       "ao\xC3\xBBt",
                       "septembre",
                       "octobre",
                       "novembre",
                       "d\xC3\xA9"
                       "cembre"};
  // Empty marker texts: the AM/PM check below must still pass through the English markers.
  fr.AmText = "";
  fr.PmText = "";
  TDateFormatParser p(fr);
  // The long name is read under "mon", as "September" is in the reading test.
  auto v = p.TryParseDate("3 f\xC3\xA9vrier 2021", "dd mon yyyy");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->DateText(), "2021-02-03");
  // An empty marker of the locale never matches; English markers still do.
  v = p.TryParseDate("12/31/20 11:59 PM", "mm/dd/yy hh:mi AM");
  ASSERT_TRUE(v);
  // Hour 23 shows that the English "PM" was applied to 11.
  EXPECT_EQ(v->Hour, 23);
}

// The writers are called on a value set field by field, without parsing.
TEST(DateTimeValue, TextsAndTheEndOfTheDay) {
  TDateTimeValue v;
  v.HasDate = v.HasTime = true;
  v.Year = 999, v.Month = 12, v.Day = 31, v.Hour = 24;
  // Hour 24 is kept as written, and the year is padded to four digits.
  EXPECT_EQ(v.TimestampText(3), "0999-12-31 24:00:00.000");
  // WithoutHour24 moves the value to 00:00 of the next day, here across the year (0999-12-31
  // becomes 1000-01-01).
  EXPECT_EQ(v.WithoutHour24().TimestampText(0), "1000-01-01 00:00:00");
  // 5000000 ns is 5 ms, and -330 minutes is -05:30.
  v.Hour = 7, v.Nanosecond = 5000000, v.FractionDigits = 3, v.HasOffset = true, v.OffsetMinutes = -330;
  // With no argument six fraction digits are written and the offset follows a blank; IsoText uses
  // the value's three FractionDigits and no blank.
  EXPECT_EQ(v.TimestampText(), "0999-12-31 07:00:00.005000 -05:30");
  EXPECT_EQ(v.IsoText(), "0999-12-31 07:00:00.005-05:30");
  // Without a date, TimestampText puts 1900-01-01 in front of the time.
  v.HasDate = false;
  EXPECT_EQ(v.TimestampText(0), "1900-01-01 07:00:00 -05:30");
}

}  // namespace
}  // namespace velmora
