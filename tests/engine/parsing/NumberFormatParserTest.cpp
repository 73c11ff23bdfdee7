// Number notations: detection, conversion to plain decimal text, and the
// per-column path that detects again when a value is not in the column's notation.

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "engine/parsing/NumberParser.h"

namespace velmora {
namespace {

TFormatLocale CommaLocale() {
  TFormatLocale l;
  l.DecimalSeparator = ",";
  return l;
}

struct NumberCase {
  const char* Value;
  TNumberFormat Notation;
  const char* Plain;
};

TEST(NumberFormatParser, NotationsAndTheirPlainTexts) {
  const NumberCase cases[] = {
      {"1.234,56", nfNethedland, "1234.56"},
      {"1,234", nfNormal, "1234"},  // three digits after the comma, not "0,": grouping
      {"0,123", nfNethedland, "0.123"},
      {"12,5-", nfNethedland, "-12.5"},
      {"12,5", nfNethedland, "12.5"},
      {"yes", nfBoolean, "1"},
      {"FALSE", nfBoolean, "0"},
      {"\xE6\x98\xAF", nfBoolean, "1"},  // 是
      {"\xE5\x90\xA6", nfBoolean, "0"},  // 否
      {"1F", nfHex, "31"},
      {"FFFFFFFFFFFFFFFF", nfHex, "18446744073709551615"},
      {"123", nfNormal, "123"},
      {"$ 1234", nfDollar, "1234"},
      {"US$99.50", nfDollar, "99.50"},
      {"NumberLong(42)", nfNumberLong, "42"},
      {"NumberInt(-7)", nfNumberInt, "-7"},
      {"-12345.678901234567890123", nfNormal, "-12345.678901234567890123"},
      {"'1,234.5'", nfNormal, "1234.5"},
      {" 42 ", nfNormal, "42"},
  };
  TNumberFormatParser p(TFormatLocale::English());
  for (const auto& c : cases) {
    EXPECT_EQ(p.DetectNotation(c.Value), c.Notation) << c.Value;
    EXPECT_EQ(p.ConvertNumber(c.Value, c.Notation, "DB"), c.Plain) << c.Value;
    EXPECT_EQ(p.ConvertNumber(c.Value, c.Notation, "SQL"), c.Plain) << c.Value;
  }
}

// Values the plain rules misread, and how they read now.
TEST(NumberFormatParser, ExponentsAndMixedSeparatorsAreNotMisread) {
  const NumberCase cases[] = {
      // Only digits and A-F, but a decimal exponent: not hexadecimal 0x1E5 = 485.
      {"1E5", nfNormal, "1E5"},
      {"2E10", nfNormal, "2E10"},
      {"1E", nfHex, "30"},
      // English grouping with a decimal point was taken for a Dutch number: 1.2345.
      {"1,234.5", nfNormal, "1234.5"},
      {"1,234.5-", nfNormal, "-1234.5"},
      // A point before the comma is Dutch grouping (was 1.234567).
      {"1.234,567", nfNethedland, "1234.567"},
      // A dollar amount keeps no grouping commas.
      {"$1,234.50", nfDollar, "1234.50"},
      // Nor does a wrapped number, and its trailing minus moves to the front
      // as in every other notation (was "425-" and "1,234,567": no numbers).
      {"NumberInt(425-)", nfNumberInt, "-425"},
      {"NumberLong(1,234,567)", nfNumberLong, "1234567"},
  };
  TNumberFormatParser p(TFormatLocale::English());
  for (const auto& c : cases) {
    EXPECT_EQ(p.DetectNotation(c.Value), c.Notation) << c.Value;
    EXPECT_EQ(p.ConvertNumber(c.Value, c.Notation, "DB"), c.Plain) << c.Value;
  }
  // Control characters around the inner number are blanks, as around a value.
  const std::string nul("NumberInt(425-\0)", 16);
  EXPECT_EQ(p.DetectNotation(nul), nfNumberInt);
  EXPECT_EQ(p.ConvertNumber(nul, nfNumberInt, "DB"), "-425");
}

TEST(NumberFormatParser, LocaleDecimalCommaReadsThreeDigitFractions) {
  TNumberFormatParser p(CommaLocale());
  EXPECT_EQ(p.DetectNotation("1,234"), nfNethedland);
  // The bound text uses "." whatever the locale: ODBC reads it that way.
  EXPECT_EQ(p.ConvertNumber("1,234", nfNethedland, "DB"), "1.234");
  EXPECT_EQ(p.ConvertNumber("1234.5", nfNormal, "DB"), "1234.5");
}

TEST(NumberFormatParser, ColumnNotationIsDetectedAgainForAValueNotWrittenInIt) {
  TNumberFormatParser p(TFormatLocale::English());
  struct Step {
    const char* Value;
    const char* Plain;
  };
  // The column starts Dutch; a later "12.5" is not Dutch (one digit after
  // the point) and must not lose its point to become 125.
  TNumberFormat column = nfUndefined;
  for (const Step& s : {Step{"1,5", "1.5"}, Step{"1.234,5", "1234.5"}, Step{"12.5", "12.5"}, Step{"7", "7"}})
    EXPECT_EQ(p.ConvertColumnValue(s.Value, column, "DB"), s.Plain) << s.Value;
  EXPECT_EQ(column, nfNethedland);

  // A yes/no column with a stray number: "1" was read as false.
  column = nfUndefined;
  EXPECT_EQ(p.ConvertColumnValue("yes", column, "DB"), "1");
  EXPECT_EQ(p.ConvertColumnValue("1", column, "DB"), "1");
  EXPECT_EQ(p.ConvertColumnValue("0", column, "DB"), "0");

  // A plain column keeps "1,5" as one and a half, not fifteen.
  column = nfUndefined;
  EXPECT_EQ(p.ConvertColumnValue("1234.5", column, "DB"), "1234.5");
  EXPECT_EQ(p.ConvertColumnValue("1,5", column, "DB"), "1.5");
  EXPECT_EQ(column, nfNormal);
}

TEST(NumberFormatParser, RejectedTexts) {
  TNumberFormatParser p(TFormatLocale::English());
  try {
    p.ConvertNumber("1FFFFFFFFFFFFFFFF", nfHex, "DB");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "'1FFFFFFFFFFFFFFFF' is not a valid integer value");
  }

  TNumberParser np(TFormatLocale::English());
  EXPECT_EQ(np.DetectFormat("1.234,56"), "nfNethedland");
  EXPECT_EQ(np.DetectFormat("ABC"), "nfHex");
  EXPECT_EQ(np.DetectFormat("abc"), "");  // hexadecimal is upper case only
  EXPECT_EQ(np.DetectFormat("twelve"), "");
  EXPECT_EQ(np.ConvertNumber("1.234,56", "nfNethedland"), "1234.56");
  try {
    np.ConvertNumber("12.5", "nfNethedland");
    FAIL() << "no error";
  } catch (const EInputError& e) {
    EXPECT_STREQ(e.what(), "'12.5' is not a number in notation nfNethedland");
  }
  EXPECT_THROW(np.ConvertNumber("5", "nfRoman"), EInputError);
}

// The plain notation by name: a bare database number passes as it is, every
// other text as the notation converts it; a name asked for again after another
// one is looked up again.
TEST(NumberFormatParser, PlainNotationByNameGivesWhatTheNotationGives) {
  TNumberParser np(TFormatLocale::English());
  const TNumberFormatParser& p = np.Parser();
  for (const char* text : {"0", "-7", "123", "45.60", "-0.5", "007", "1,234.5", "12-", " 12 ", "'3.5'", "+4", "1e5",
                           "2.5E-3", "5.", ".5", "-", "1.2.3", "", "12a", "--1"}) {
    SCOPED_TRACE(text);
    if (p.FitsNotation(text, nfNormal)) {
      EXPECT_EQ(np.ConvertNumber(text, "nfNormal"), p.ConvertNumber(text, nfNormal, "DB"));
    } else {
      EXPECT_THROW(np.ConvertNumber(text, "nfNormal"), EInputError);
    }
    // The writers skip the conversion only where it would give the text back.
    if (np.ConvertsToItself(text, "nfNormal")) {
      EXPECT_EQ(np.ConvertNumber(text, "nfNormal"), text);
    }
  }
  for (const char* text : {"0", "-7", "45.60", "007"}) EXPECT_TRUE(np.ConvertsToItself(text, "nfNormal")) << text;
  for (const char* text : {"+4", "1e5", "1,234.5", " 12 ", "5.", ".5"})
    EXPECT_FALSE(np.ConvertsToItself(text, "nfNormal")) << text;
  EXPECT_FALSE(np.ConvertsToItself("1.234", "nfNethedland")) << "1234 in that notation";
  EXPECT_EQ(np.ConvertNumber("1.234,5", "nfNethedland"), "1234.5");
  EXPECT_EQ(np.ConvertNumber("1.234", "nfNethedland"), "1234") << "not the plain notation's 1.234";
  EXPECT_EQ(np.ConvertNumber("1.234", "nfNormal"), "1.234");
}

TEST(NumberFormatParser, PlainNumberTexts) {
  for (const char* ok : {"0", "-1", "1.5", ".5", "5.", "1E5", "-2.5e-3", "123456789012345678901234567890"})
    EXPECT_TRUE(IsPlainNumber(ok)) << ok;
  for (const char* bad : {"", "-", ".", "1,5", "1e", "+1", "1 ", "0x1F", "1.2.3"})
    EXPECT_FALSE(IsPlainNumber(bad)) << bad;
}

}  // namespace
}  // namespace velmora
