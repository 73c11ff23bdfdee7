// Layout detection: every row of the table is reachable with a value of its
// own layout, the order settles ambiguous values, and the table's quirks stay.

#include <gtest/gtest.h>

#include "engine/parsing/DateFormatDetector.h"

namespace velmora {
namespace {

struct DetectCase {
  const char* Value;
  const char* Layout;
};

// One value per layout, in table order.
const DetectCase kEveryLayout[] = {
    {"05/Jan/2021:10:00:00 +0100", "dd/mon/yyyy:hh24:mi:ss TZR"},
    {"Jan 5 2021 10:00AM", "mon dd yyyy hh:miAM"},
    {"12/31/2020", "mm/dd/yyyy"},
    {"2020.12.31", "yyyy.mm.dd"},
    {"31/12/2020", "dd/mm/yyyy"},
    {"31.12.2020", "dd.mm.yyyy"},
    {"31-12-2020", "dd-mm-yyyy"},
    {"31 Dec 2020", "dd mon yyyy"},
    {"Dec 31, 2020", "mon dd, yyyy"},
    {"23:59:59", "hh24:mi:ss"},
    {"Dec 31 2020 11:59:59:997PM", "mon dd yyyy hh:mi:ss:fffAM"},
    {"12-31-2020", "mm-dd-yyyy"},
    {"2020/12/31", "yyyy/mm/dd"},
    {"20201231", "yyyymmdd"},
    {"20201231235959", "yyyymmddhh24miss"},
    {"31 Dec 2020 23:59:59:997", "dd mon yyyy hh24:mi:ss:fff"},
    {"23:59:59:997", "hh24:mi:ss:fff"},
    {"11:59:59 PM", "hh24:mi:ss AM"},
    {"2020-01-31 23:59:59", "yyyy-mm-dd hh24:mi:ss"},
    {"2020-01-31 23:59", "yyyy-mm-dd hh24:mi"},
    {"20200131 23:59:59", "yyyymmdd hh24:mi:ss"},
    {"2020-01-31 23:59:59.1", "yyyy-mm-dd hh24:mi:ss.f"},
    {"2020-01-31 23:59:59.12", "yyyy-mm-dd hh24:mi:ss.ff"},
    {"2020-01-31 23:59:59.123", "yyyy-mm-dd hh24:mi:ss.fff"},
    {"2020-01-31T23:59:59.123", "yyyy-mm-ddThh24:mi:ss.fff"},
    {"2020.01.31 23:59:59.123", "yyyy.mm.dd hh24:mi:ss.fff"},
    {"2020 01 31 23:59:59", "yyyy mm dd hh24:mi:ss"},
    {"12/31/20", "mm/dd/yy"},
    {"20.12.31", "yy.mm.dd"},
    {"31/12/20", "dd/mm/yy"},
    {"31.12.45", "dd.mm.yy"},  // "31.12.20" would read as yy.mm.dd, an earlier row
    {"31-12-20", "dd-mm-yy"},
    {"31 Dec 20", "dd mon yy"},
    {"Dec 31, 20", "mon dd, yy"},
    {"12-31-20", "mm-dd-yy"},
    {"45/12/31", "yy/mm/dd"},  // "20/12/31" fits dd/mm/yy first
    {"201231", "yymmdd"},
    {"202012", "yyyymm"},  // month "20" rules out yymmdd
    {"2020-12", "yyyy-mm"},
    {"12/31/20 11:59:59 PM", "mm/dd/yy hh:mi:ss AM"},
    {"2020-12-31", "yyyy-mm-dd"},
    {"31/12/2020 23:59:59", "dd/mm/yyyy hh24:mi:ss"},
    {"12.31.2020 23.59.59", "mm.dd.yyyy hh24.mi.ss"},
    {"2020/12/31 23:59", "yyyy/mm/dd hh24:mi"},
    {"31/12/2020 23:59", "dd/mm/yyyy hh24:mi"},
    {"31-Dec-20", "dd-mon-yy"},
    {"2020/12/31 PM 11:59:59", "yyyy/mm/dd AM hh:mi:ss"},
    {"2020-12-31 PM 11:59:59", "yyyy-mm-dd AM hh:mi:ss"},
    {"2020-12-31-23.59.59.123456", "yyyy-mm-dd-hh24.mi.ss.ffffff"},
    {"2020-12-31 23:59:59.123456", "yyyy-mm-dd hh24:mi:ss.ffffff"},
    {"2020-12-31 23:59:59.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff"},
    {"2020-12-31 23:59:59.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff"},
    {"2020-12-31 23:59:59.1234567 +05:30", "yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
    {"2020-12-31 23:59:59.123456+05:30", "yyyy-mm-dd hh24:mi:ss.ffffffTZR"},
    {"Thu, 31 Dec 2020", "dy, dd mon yyyy"},
    {"Thu, 31 Dec 2020 23:59:59 +0100", "dy, dd mon yyyy hh24:mi:ss TZR"},
    {"Thu Dec 31 2020 23:59:59 GMT+0100", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
    {"Thu Dec 31 23:59:59 +0100 2020", "dy mon dd hh24:mi:ss TZR yyyy"},
    {"ISODate(\"2020-12-31T23:59:59.123Z\")", "ISODate"},
    {"2020-12-31 23:59:59+05:30", "yyyy-mm-dd hh24:mi:ssTZR"},
    {"2020-12-31 23:59:59Z", "yyyy-mm-dd hh24:mi:ssZ"},
    {"2020-12-31T23:59:59Z", "yyyy-mm-ddThh24:mi:ssZ"},
    {"2020-12-31T23:59:59.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
    {"2020-12-31T23:59:59.123456Z", "yyyy-mm-ddThh24:mi:ss.ffffffZ"},
    {"2020-12-31T23:59:59.123456", "yyyy-mm-ddThh24:mi:ss.ffffff"},
    {"2020-12-31T23:59:59", "yyyy-mm-ddThh24:mi:ss"},
    {"2020-12-31T23:59:59+05:30", "yyyy-mm-ddThh24:mi:ssTZR"},
    {"2020-12-31T23:59:59.123+05:30", "yyyy-mm-ddThh24:mi:ss.fffTZR"},
    {"31.12.2020.", "dd.mm.yyyy."},
    {"31.12.2020. 23:59:59", "dd.mm.yyyy. hh24:mi:ss"},
    {"31.12.2020 23:59:59", "dd.mm.yyyy hh24:mi:ss"},
    {"2020/12/31 23:59:59", "yyyy/mm/dd hh24:mi:ss"},
    {"12/31/20 23:59:59", "mm/dd/yy hh24:mi:ss"},
    {"20-12-31 23:59", "dd-mm-yy hh24:mi"},
    {"12/31/2020 11:59:59 PM", "mm/dd/yyyy hh:mi:ss AM"},
    {"31/12/2020 11:59:59 PM", "dd/mm/yyyy hh:mi:ss AM"},
    {"12/31/20 11:59 PM", "mm/dd/yy hh:mi AM"},
    {"31/12/2020 23.59", "dd/mm/yyyy hh24.mi"},
    {"2020_12_31_23:59:59", "yyyy_mm_dd_hh24:mi:ss"},
    {"2020_12_31 23:59:59", "yyyy_mm_dd hh24:mi:ss"},
    {"2020_12_31 23_59_59", "yyyy_mm_dd hh24_mi_ss"},
    {"2020:12:31", "yyyy:mm:dd"},
    {"2020:12:31 23:59:59", "yyyy:mm:dd hh24:mi:ss"},
    {"2020:12:31 23:59:59+05:30", "yyyy:mm:dd hh24:mi:ssTZR"},
    {"2020-12-31 23:59:59 UTC", "yyyy-mm-dd hh24:mi:ss UTC"},
    {"0.75", "Excel Time"},
    {"44196", "Excel Date"},
    {"44196.5", "Excel DateTime"},
};

TEST(DateFormatDetector, EveryLayoutIsDetectedFromAValueOfItsOwn) {
  TDateFormatDetector d;
  const auto& names = TDateFormatDetector::LayoutNames();
  ASSERT_EQ(names.size(), 88u);
  ASSERT_EQ(std::size(kEveryLayout), 88u);
  for (std::size_t i = 0; i < std::size(kEveryLayout); ++i) {
    EXPECT_EQ(d.Detect(kEveryLayout[i].Value), kEveryLayout[i].Layout) << kEveryLayout[i].Value;
    // The sample list follows the table, so a row that moved would show here.
    EXPECT_EQ(names[i], kEveryLayout[i].Layout) << "row " << i + 1;
  }
}

TEST(DateFormatDetector, OrderSettlesValuesThatFitSeveralLayouts) {
  TDateFormatDetector d;
  const DetectCase cases[] = {
      {"01/02/2020", "mm/dd/yyyy"},  // "/": month first wins
      {"31/01/2020", "dd/mm/yyyy"},  // only day first fits
      {"01-02-2020", "dd-mm-yyyy"},  // "-": day first wins
      {"01/02/20", "mm/dd/yy"},      {"01-02-20", "dd-mm-yy"},
      {"19991231", "yyyymmdd"},       // 8 digits from 19/20 with month and day
      {"21991231", "Cannot Detect"},  // 8 digits from 21: no layout, too long for a serial
      {"990101", "yymmdd"},           // yymmdd before yyyymm
      {"200012", "yymmdd"},           // fits both: month 00 and day 12 read as yymmdd
      {"202013", "Cannot Detect"},    // six digits, no month: neither yyyymm nor a serial
      {"12345", "Excel Date"},       {"123456.5", "Cannot Detect"},  // six digits: beyond the serial layouts
      {"0.5", "Excel Time"},         {"Hello world", "Cannot Detect"},
      {"", "Cannot Detect"},
  };
  for (const auto& c : cases) EXPECT_EQ(d.Detect(c.Value), c.Layout) << c.Value;
}

TEST(DateFormatDetector, ValueIsTrimmedUpperCasedAndUnquotedFirst) {
  TDateFormatDetector d;
  EXPECT_EQ(d.Detect("'2020-01-31 23:59:59'"), "yyyy-mm-dd hh24:mi:ss");
  EXPECT_EQ(d.Detect("\"2020-01-31\""), "yyyy-mm-dd");
  EXPECT_EQ(d.Detect("\"'2020-01-31'\""), "yyyy-mm-dd");
  EXPECT_EQ(d.Detect("  2020-01-31t23:59:59.123z  "), "yyyy-mm-ddThh24:mi:ss.fffZ");
  EXPECT_EQ(d.Detect("isodate(\"2020-01-31\")"), "ISODate");
}

TEST(DateFormatDetector, TableQuirksAreKept) {
  TDateFormatDetector d;
  // "|" inside a character class is a literal: "|5" passes as a day.
  EXPECT_EQ(d.Detect("|5/12/2020"), "dd/mm/yyyy");
  // Row 26 matches any character between its date fields.
  EXPECT_EQ(d.Detect("2020x01x31 23:59:59.123"), "yyyy.mm.dd hh24:mi:ss.fff");
  // Row 74 is named day-first but its expression reads the year first.
  EXPECT_EQ(d.Detect("99-12-31 23:59"), "dd-mm-yy hh24:mi");
  EXPECT_EQ(d.Detect("31-12-99 23:59"), "Cannot Detect");
}

TEST(DateFormatDetector, SpreadsheetLayoutsAreTriedOnTheRawValueLast) {
  TDateFormatDetector d;
  // Upper-casing cannot matter for digits, but the raw pass keeps its order:
  // DateTime, then Date, then Time.
  EXPECT_EQ(d.DetectIndex("44196.25"), TDateFormatDetector::LayoutIndex("Excel DateTime"));
  EXPECT_EQ(TDateFormatDetector::LayoutIndex("no such layout"), -1);
}

}  // namespace
}  // namespace velmora
