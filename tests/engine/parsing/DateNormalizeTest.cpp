// NormalizeDateText: values rewritten for each kind's server, per format.

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "engine/parsing/DB2DateFormatParser.h"
#include "engine/parsing/IsoTextDateFormatParser.h"
#include "engine/parsing/MsSqlDateFormatParser.h"

namespace velmora {
namespace {

// One row of a table-driven normalize test: Format is the layout setting passed on each call,
// Value is the raw text, and Expected is the exact text NormalizeDateText must return.
struct NormCase {
  const char* Format;
  const char* Value;
  const char* Expected;
};

// A locale whose names differ from English, to see the translation work.
TFormatLocale GermanLocale() {
  // The fields are set one by one instead of starting from English(), so the month names, AM/PM
  // texts and decimal separator all differ from the English ones the other tests use.
  TFormatLocale l;
  // These replace AM/PM when reading; the MsSql locale test expects a value ending in the PmText
  // to come out with an English "PM".
  l.AmText = "vorm.";
  l.PmText = "nachm.";
  // Twelve entries, January first; the entry at index 2 is the one the locale tests read back as
  // month 3, in short form here and in long form below.
  l.ShortMonthNames = {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  l.LongMonthNames = {"Januar", "Februar", "M\xC3\xA4rz", "April",   "Mai",      "Juni",
                      "Juli",   "August",  "September",   "Oktober", "November", "Dezember"};
  // A comma separator is what lets "44196,5" be read as a serial number with half a day.
  l.DecimalSeparator = ",";
  return l;
}

// The expected texts show the target shapes: four-digit-year date layouts become yyyy-mm-dd, some
// two-digit-year layouts become mm-dd-yyyy with the century added (21 becomes 2021), month names
// become unpadded month numbers ("Mar" becomes 3) while the day keeps its padding, and time-zone
// offsets are dropped.
TEST(MsSqlDateNormalize, RearrangesLayoutsSqlServerCannotRead) {
  // The AM-first row keeps blanks where the marker stood and puts "PM" at the end; the "UTC" row
  // keeps the blank before the dropped word; the empty format with the empty value gives the empty
  // text.
  const NormCase cases[] = {
      {"dd/mm/yyyy", "05/11/2020", "2020-11-05"},
      {"dd.mm.yyyy", "05.11.2020", "2020-11-05"},
      {"dd-mm-yyyy", "05-11-2020", "2020-11-05"},
      {"dd.mm.yyyy.", "15.03.2021.", "2021-03-15"},
      {"yy.mm.dd", "21.03.15", "03-15-2021"},
      {"yy/mm/dd", "21/03/15", "03-15-2021"},
      {"dd/mm/yy", "15/03/21", "03-15-2021"},
      {"dd-mm-yy", "15-03-21", "03-15-2021"},
      {"mm/dd/yy", "03/15/21", "03-15-2021"},
      {"mm-dd-yy", "03-15-21", "03-15-2021"},
      {"mm.dd.yyyy hh24.mi.ss", "03.15.2021 10.20.30", "03/15/2021 10:20:30"},
      {"dd.mm.yyyy hh24:mi:ss", "15.03.2021 10:20:30", "2021-03-15 10:20:30"},
      {"dd.mm.yyyy. hh24:mi:ss", "15.03.2021. 10:20:30", "2021-03-15 10:20:30"},
      {"dd/mm/yyyy hh24.mi", "15/03/2021 10.20", "2021-03-15 10:20"},
      {"dd-mm-yy hh24:mi", "15-03-21 10:20", "2021-03-15 10:20"},
      {"yyyy_mm_dd_hh24:mi:ss", "2021_03_15_10:20:30", "2021-03-15 10:20:30"},
      {"yyyy_mm_dd hh24:mi:ss", "2021_03_15 10:20:30", "2021-03-15 10:20:30"},
      {"yyyy mm dd hh24:mi:ss", "2021 03 15 10:20:30", "2021-03-15 10:20:30"},
      {"yyyy_mm_dd hh24_mi_ss", "2021_03_15 10_20_30", "2021-03-15 10:20:30"},
      {"yyyymmddhh24miss", "20210315102030", "2021-03-15 10:20:30"},
      {"yyyymm", "202011", "2020-11-01"},
      {"yyyy-mm", "2021-03", "2021-03-01"},
      {"yyyy:mm:dd", "2021:03:15", "2021-03-15"},
      {"yyyy:mm:dd hh24:mi:ss", "2021:03:15 10:20:30", "2021-03-15 10:20:30"},
      {"yyyy:mm:dd hh24:mi:ssTZR", "2021:03:15 10:20:30+05:30", "2021-03-15 10:20:30"},
      {"yyyy-mm-dd-hh24.mi.ss.ffffff", "2021-03-15-10.20.30.123456", "2021-03-15 10:20:30.123456"},
      {"yyyy-mm-dd-hh24.mi.ss.ffffff", "2021-03-15-10.20.30", "2021-03-15-10.20.30"},  // too short: as it is
      {"yyyy/mm/dd AM hh:mi:ss", "2021/03/15 PM 10:20:30", "2021/03/15   10:20:30 PM"},
      {"dd/mm/yyyy hh:mi:ss AM", "15/03/2021 10:20:30 PM", "2021-03-15 10:20:30 PM"},
      {"mm/dd/yy hh:mi AM", "03/15/21 10:20 PM", "2021-03-15 10:20 PM"},
      {"mm/dd/yy hh24:mi:ss", "03/15/21 22:20:30", "2021-03-15 22:20:30"},
      {"dd mon yy", "15 Mar 21", "2021-3-15"},
      {"dd-mon-yy", "05-Jan-21", "2021-1-05"},
      {"dd-mon-yy", "05-JAN-21", "2021-1-05"},
      {"dd mon yyyy", "15 Mar 2021", "2021-3-15"},
      {"dd mon yyyy hh24:mi:ss:fff", "15 Mar 2021 10:20:30:123", "2021-3-15 10:20:30:123"},
      {"dy, dd mon yyyy", "Mon, 15 Mar 2021", "2021-3-15"},
      {"dy, dd mon yyyy hh24:mi:ss TZR", "Mon, 15 Mar 2021 10:20:30 +0100", "2021-3-15 10:20:30"},
      {"dy mon dd yyyy hh24:mi:ss GMTTZR", "Mon Mar 15 2021 10:20:30 GMT+0100", "2021-3-15 10:20:30"},
      {"yyyy-mm-dd hh24:mi:ss UTC", "2021-03-15 10:20:30 UTC", "2021-03-15 10:20:30 "},
      // Layouts SQL Server reads as they are.
      {"yyyy-mm-dd hh24:mi:ss", "2021-03-15 10:20:30", "2021-03-15 10:20:30"},
      {"yyyy-mm-ddThh24:mi:ssTZR", "2021-03-15T10:20:30+05:30", "2021-03-15T10:20:30"},
      {"ISODate", "ISODate(\"2021-03-15T10:20:30.123Z\")", "2021-03-15T10:20:30.123Z"},
      // Settings in SQL Server's own spelling name the same layouts.
      {"yyyy-mm-dd hh:mi:ss.nnn", "2021-03-15 10:20:30.123", "2021-03-15 10:20:30.123"},
      {"", "", ""},
  };
  // One parser serves every row, because the layout is passed with each call; on a mismatch the
  // format name is printed to locate the row.
  TMsSqlDateFormatParser p(TFormatLocale::English());
  for (const auto& c : cases) EXPECT_EQ(p.NormalizeDateText(c.Value, c.Format), c.Expected) << c.Format;
}

// Faults of the fixed-position rearrangement and of the time-zone step, and
// the repaired results.
TEST(MsSqlDateNormalize, UnpaddedFieldsAndOffsetFreeTimesKeepTheirMeaning) {
  // The outputs are built from fields split at the separators and not cut at fixed offsets, so a
  // one-digit day or month keeps its digit unpadded ("5/11/2020" becomes "2020-11-5") and still
  // lands in the day slot.
  const NormCase cases[] = {
      // Fixed positions made "020-1/-5/" of this; split fields keep the date.
      {"dd/mm/yyyy", "5/11/2020", "2020-11-5"},
      // Left unchanged, SQL Server (month first) would have stored May 11.
      {"dd-mm-yyyy", "5-11-2020", "2020-11-5"},
      {"dd/mm/yy", "5/3/21", "3-5-2021"},
      // A time after a date-only layout is kept instead of being cut off.
      {"dd/mm/yyyy", "05/11/2020 10:00", "2020-11-05 10:00"},
      // Day first: left as "05/1/2021" SQL Server would read May 1.
      {"dd/mon/yyyy:hh24:mi:ss TZR", "05/Jan/2021:10:00:00 +0100", "2021-1-05 10:00:00 "},
      // Split at blanks: an offset with a colon no longer shifts the time.
      {"dy mon dd hh24:mi:ss TZR yyyy", "Tue Jan 05 10:00:00 +0100 2021", "2021-1-05 10:00:00"},
      {"dy mon dd hh24:mi:ss TZR yyyy", "Tue Jan 05 10:00:00 +01:00 2021", "2021-1-05 10:00:00"},
      // Only a signed offset is taken off; the bare pattern took "20:30".
      {"yyyy-mm-dd hh24:mi:ssTZR", "2021-03-15 10:20:30", "2021-03-15 10:20:30"},
      {"yyyy-mm-dd hh24:mi:ssTZR", "2021-03-15 10:20:30-05:30", "2021-03-15 10:20:30"},
  };
  // Same parser kind and locale as the layout table, so only the value shapes differ between the
  // two tests.
  TMsSqlDateFormatParser p(TFormatLocale::English());
  // The value, not the format, is printed on failure, because several rows share one format.
  for (const auto& c : cases) EXPECT_EQ(p.NormalizeDateText(c.Value, c.Format), c.Expected) << c.Value;
}

// The locale's own month names and PM text must come out as month numbers and English markers,
// whichever of the short or long names the value uses.
TEST(MsSqlDateNormalize, LocaleMonthNamesAndMarkersBecomeEnglish) {
  TMsSqlDateFormatParser p(GermanLocale());
  EXPECT_EQ(p.NormalizeDateText("15-M\xC3\xA4r-21", "dd-mon-yy"), "2021-3-15");
  EXPECT_EQ(p.NormalizeDateText("15 M\xC3\xA4rz 2021", "dd mon yyyy"), "2021-3-15");
  EXPECT_EQ(p.NormalizeDateText("15/03/2021 10:20:30 nachm.", "dd/mm/yyyy hh:mi:ss AM"), "2021-03-15 10:20:30 PM");
}

// With "Detect Per Record", in either letter case, each value picks its own layout: 31/12/2020 can
// only be day first (31 is no month), so it is rearranged, while 12/31/2020 can only be month
// first and comes back unchanged.
TEST(MsSqlDateNormalize, DetectPerRecordRearrangesEachValueByItsOwnLayout) {
  TMsSqlDateFormatParser p(TFormatLocale::English());
  EXPECT_EQ(p.NormalizeDateText("31/12/2020", "Detect Per Record"), "2020-12-31");
  // CurrentFormat is state the last detection set, so it is checked right after the call that set
  // it; the next value replaces it.
  EXPECT_EQ(p.CurrentFormat(), "dd/mm/yyyy");
  EXPECT_EQ(p.NormalizeDateText("12/31/2020", "detect per record"), "12/31/2020");
  EXPECT_EQ(p.CurrentFormat(), "mm/dd/yyyy");
}

// DB2 drops the separating T, the closing Z, signed offsets and the ISODate wrapper, but keeps
// day-first layouts; a month name keeps its place and is only lower-cased ("Jan" becomes "jan").
TEST(DB2DateNormalize, DropsOffsetsTheSeparatingTAndTheClosingZ) {
  // The upper-case row is DB2's own spelling of a layout (FF3 for three fraction digits) and must
  // give the same text as the lower-case one.
  const NormCase cases[] = {
      {"yyyy-mm-ddThh24:mi:ss.fffZ", "2021-03-15T10:20:30.123Z", "2021-03-15 10:20:30.123"},
      {"YYYY-MM-DDTHH24:MI:SS.FF3Z", "2021-03-15T10:20:30.123Z", "2021-03-15 10:20:30.123"},
      {"ISODate", "ISODate(\"2021-03-15T10:20:30.123Z\")", "2021-03-15 10:20:30.123"},
      {"yyyy-mm-dd hh24:mi:ssTZR", "2021-03-15 10:20:30+05:30", "2021-03-15 10:20:30"},
      {"yyyy-mm-dd hh24:mi:ss.ffffffTZR", "2021-03-15 10:20:30.123456-05:30", "2021-03-15 10:20:30.123456"},
      // DB2 keeps day-first layouts as they are; TIMESTAMP_FORMAT reads them.
      {"dd/mm/yyyy", "05/11/2020", "05/11/2020"},
      {"dd-mon-yy", "05-Jan-21", "05-jan-21"},
  };
  // Each row again names its own format, so one parser serves the table.
  TDB2DateFormatParser p(TFormatLocale::English());
  for (const auto& c : cases) EXPECT_EQ(p.NormalizeDateText(c.Value, c.Format), c.Expected) << c.Format;
}

// Serial numbers count days: 44196 is 2020-12-31, so day 1 is 1899-12-31; the fraction is the time
// of day, so .5 gives 12:00:00 and 0.75 of a day gives 18:00:00.
TEST(DateNormalize, SpreadsheetSerialNumbersBecomeDateTexts) {
  const NormCase cases[] = {
      {"Excel Date", "44196", "2020-12-31"},
      {"Excel DateTime", "44196.5", "2020-12-31 12:00:00"},
      {"Excel Time", "0.75", "18:00:00"},
      {"Excel Date", "1", "1899-12-31"},
      // Not a number: passes for the server to refuse (read as 0 it would
      // silently have become 1899-12-30).
      {"Excel Date", "n/a yet", "n/a yet"},
  };
  // Serial formats are handled by the base parser, so no server kind is needed here.
  TDateFormatParser p(TFormatLocale::English());
  for (const auto& c : cases) EXPECT_EQ(p.NormalizeDateText(c.Value, c.Format), c.Expected) << c.Value;

  // The locale's decimal separator is used for the fraction: "44196,5" gives the same result as
  // "44196.5" with English.
  TDateFormatParser comma(GermanLocale());
  EXPECT_EQ(comma.NormalizeDateText("44196,5", "Excel DateTime"), "2020-12-31 12:00:00");

  // A number out of range throws instead of passing through like non-numeric text: 3000000 days
  // from 1899 lands around the year 10100, and the message quotes the value.
  try {
    p.NormalizeDateText("3000000", "Excel Date");
    // Reached only when the call returned instead of throwing.
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "'3000000' is not a valid date and time");
  }
}

// The Postgres parser writes ISO text but, unlike the MsSql and DB2 parsers, keeps the offset,
// writing it right after the fraction ("-05:30"); month names become zero-padded numbers, and a
// text that fits no layout is returned unchanged.
TEST(IsoTextDateNormalize, KnownLayoutsBecomeIsoText) {
  TPostgresDateFormatParser pg(TFormatLocale::English());
  EXPECT_EQ(pg.NormalizeDateText("31/12/2020 23:59:59", "dd/mm/yyyy hh24:mi:ss"), "2020-12-31 23:59:59");
  EXPECT_EQ(pg.NormalizeDateText("2020-12-31T23:59:59.005-05:30", "yyyy-mm-ddThh24:mi:ss.fffTZR"),
            "2020-12-31 23:59:59.005-05:30");
  EXPECT_EQ(pg.NormalizeDateText("05-Jan-21", "dd-mon-yy"), "2021-01-05");
  EXPECT_EQ(pg.NormalizeDateText("not a date", "dd/mm/yyyy"), "not a date");

  // The SQLite parser tells the number kinds apart by the value alone: from these samples a
  // ten-digit integer is epoch seconds, 2459215.5 a Julian day and a five-digit integer a
  // spreadsheet serial.
  TSqliteDateFormatParser lite(TFormatLocale::English());
  EXPECT_EQ(lite.DetectFormat("1609459199"), "Unix Epoch");
  EXPECT_EQ(lite.DetectFormat("2459215.5"), "Julian Day");
  EXPECT_EQ(lite.DetectFormat("44196"), "Excel Date");
  // 1609459199 seconds is one second before 2021-01-01 00:00:00 UTC; Julian days begin at noon, so
  // the .5 of 2459215.5 is the following midnight.
  EXPECT_EQ(lite.NormalizeDateText("1609459199", "Unix Epoch"), "2020-12-31 23:59:59");
  EXPECT_EQ(lite.NormalizeDateText("2459215.5", "Julian Day"), "2021-01-01 00:00:00");
  // "Julian Day" is the last entry of the SQLite parser's choices.
  EXPECT_EQ(lite.FormatChoices().back(), "Julian Day");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Every kind format of every parser against texts cut short or odd: the
// rearrangements take fields at positions and separators, and none of them
// may read past a text or throw anything but the serial-number range error.
TEST(DateNormalize, EveryFormatSurvivesShortAndOddValues) {
  // Empty text, lone separators, prefixes of real layouts cut off early, a 20-digit number, a
  // 1000-character text and a repeated marker: shapes meant to push field splitting past the end
  // of the value.
  const std::string odd[] = {"",
                             " ",
                             "T",
                             "Z",
                             "-",
                             "/",
                             "1",
                             "12",
                             "2020",
                             "2020-",
                             "20201",
                             "1/2",
                             "1//",
                             "ISODate(\"",
                             "ISODate(\"2020\")",
                             "Mon,",
                             "Mon, 5",
                             "a b c d e f g",
                             "2020-01-01T",
                             "+05:30",
                             "99999999999999999999",
                             "0.",
                             "45000.",
                             "12:",
                             "_ _ _",
                             ": : :",
                             std::string(1000, 'x'),
                             "\xC3\xA4\xC3",
                             "PM PM PM PM PM PM PM"};
  // One parser of each kind, all used through the base pointer, so each kind is run with its own
  // FormatChoices list.
  TDateFormatParser base(TFormatLocale::English());
  TDB2DateFormatParser db2(TFormatLocale::English());
  TMsSqlDateFormatParser ms(TFormatLocale::English());
  TSqliteDateFormatParser lite(TFormatLocale::English());
  for (TDateFormatParser* p : std::initializer_list<TDateFormatParser*>{&base, &db2, &ms, &lite}) {
    for (const auto& choice : p->FormatChoices()) {
      for (const auto& v : odd) {
        // Only Exception is caught, and its message must be the range error; any other exception
        // type leaves the test and fails it.
        try {
          p->NormalizeDateText(v, choice);
        } catch (const Exception& e) {
          EXPECT_NE(std::string(e.what()).find("is not a valid date and time"), std::string::npos) << e.what();
        }
        // The result of TryParseDate is ignored: only that it returns without throwing or reading
        // out of bounds is checked.
        std::string why;
        p->TryParseDate(v, choice, &why);
      }
    }
  }
}

}  // namespace
}  // namespace velmora
