// Spreadsheet serial numbers, Unix epoch seconds and Julian day numbers: texts
// that parse as floating point but are no number of days ("nan", "inf") are
// not dates.

#include <gtest/gtest.h>

#include <string>

#include "engine/parsing/DateFormatParser.h"
#include "engine/parsing/IsoTextDateFormatParser.h"

namespace velmora {
namespace {

TEST(DateSpecialNumbers, NotANumberAndInfinityAreNoDates) {
  const char* values[] = {"nan", "NaN", "inf", "-inf", "infinity", "nan(1)"};
  const char* settings[] = {"Excel Date", "Excel DateTime", "Excel Time", "Unix Epoch", "Julian Day"};
  TSqliteDateFormatParser parser(TFormatLocale::English());
  for (const char* setting : settings) {
    for (const char* value : values) {
      SCOPED_TRACE(std::string(setting) + " / " + value);
      std::string why;
      EXPECT_FALSE(parser.TryParseDate(value, setting, &why).has_value());
      EXPECT_FALSE(why.empty());
      // Rewriting for the server leaves a text that is no number as it is.
      EXPECT_EQ(parser.NormalizeDateText(value, setting), value);
    }
    const char* real = std::string(setting) == "Julian Day" ? "2459215.5" : "45000";
    EXPECT_TRUE(parser.TryParseDate(real, setting).has_value()) << setting;
  }
  EXPECT_FALSE(ExcelSerialToDateTime("nan", ".").has_value());
  EXPECT_FALSE(ExcelSerialToDateTime("inf", ".").has_value());
}

}  // namespace
}  // namespace velmora
