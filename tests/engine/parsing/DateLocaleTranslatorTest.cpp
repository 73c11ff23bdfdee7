// Month names and AM/PM markers of a pinned locale made English.

#include <gtest/gtest.h>

#include "engine/parsing/DateLocaleTranslator.h"

namespace velmora {
namespace {

TFormatLocale Dutch() {
  TFormatLocale l;
  l.ShortMonthNames = {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"};
  l.LongMonthNames = {"januari", "februari", "maart",     "april",   "mei",      "juni",
                      "juli",    "augustus", "september", "oktober", "november", "december"};
  l.AmText = "";  // no 12-hour clock
  l.PmText = "";
  return l;
}

TEST(DateLocaleTranslator, MonthNamesToNumbers) {
  TDateLocaleTranslator nl(Dutch());
  EXPECT_TRUE(nl.ContainsMonthName("15-mrt-21"));
  EXPECT_EQ(nl.MonthNamesToEnglish("15-mrt-21"), "15-mar-21");
  EXPECT_EQ(nl.MonthNameToNumber("15-mrt-21"), "15-3-21");
  EXPECT_EQ(nl.MonthNameToNumber("15 maart 2021"), "15 3 2021");
  // English names are read too, and the value is lower-cased on the way.
  EXPECT_EQ(nl.MonthNameToNumber("15 March 2021 T"), "15 3 2021 t");

  TDateLocaleTranslator en;
  EXPECT_EQ(en.MonthNameToNumber("05-Mar-21"), "05-3-21");
  // Without whole names "March" used to keep its tail ("3ch").
  EXPECT_EQ(en.MonthNameToNumber("05 March 2021"), "05 3 2021");
  EXPECT_EQ(en.MonthNameToNumber("no month here"), "no month here");
}

TEST(DateLocaleTranslator, AmPmMarkers) {
  TFormatLocale de;
  de.AmText = "vorm.";
  de.PmText = "nachm.";
  TDateLocaleTranslator t(de);
  EXPECT_TRUE(t.ContainsAmPm("10:20 nachm."));
  EXPECT_EQ(t.AmPmToEnglish("10:20 nachm."), "10:20 PM");
  // An empty marker never matches (it would be "found" in every value).
  TDateLocaleTranslator nl(Dutch());
  EXPECT_FALSE(nl.ContainsAmPm("10:20"));
  EXPECT_EQ(nl.AmPmToEnglish("10:20"), "10:20");
}

}  // namespace
}  // namespace velmora
