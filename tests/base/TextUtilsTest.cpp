/*
 * Table-driven tests of the string helpers: splitting and cutting at separators, counts that treat
 * a UTF-8 sequence as one character, quoting, list-to-text encoding, and strict integer parsing.
 * Each failure message names its input, so the failing row can be found.
 */
#include <gtest/gtest.h>

#include "base/TextUtils.h"

namespace velmora {
namespace {

using List = std::vector<std::string>;

TEST(TextUtils, Split) {
  struct Case {
    const char* text;
    const char* sep;
    List expected;
  };
  const Case cases[] = {
      {"a||b", "|", {"a", "", "b"}},
      {"", "|", {""}},
      {"  a| b \r\n", "|", {"a", " b"}},  // the whole text is trimmed, the parts are not
      {"a|", "|", {"a", ""}},
      {"a::b::c", "::", {"a", "b", "c"}},
      {"abc", "|", {"abc"}},
      {"a|b", "", {"a|b"}},
  };
  // Split trims the whole text first and keeps empty parts. Empty input gives one empty part, and
  // an empty separator returns the text as a single part.
  for (const Case& c : cases) EXPECT_EQ(Split(c.text, c.sep), c.expected) << '"' << c.text << '"';
  List reused = {"old"};
  // The overload with an output list replaces the list's contents rather than appending to them.
  Split("x", ",", reused);
  EXPECT_EQ(reused, List{"x"});
}

TEST(TextUtils, CuttingAtSeparators) {
  EXPECT_EQ(BeforeFirst("schema.table.col", "."), "schema");
  EXPECT_EQ(AfterFirst("schema.table.col", "."), "table.col");
  // When the separator is absent, BeforeFirst and AfterFirst both give an empty string. Between
  // needs both delimiters.
  EXPECT_EQ(BeforeFirst("none", "."), "");
  EXPECT_EQ(AfterFirst("none", "."), "");
  EXPECT_EQ(Between("f(12,3)", "(", ")"), "12,3");
  EXPECT_EQ(Between("f(12", "(", ")"), "");
}

TEST(TextUtils, CharacterCountsNeverSplitAMultiByteCharacter) {
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  EXPECT_EQ(PadLeft("1234", 3, '0'), "1234");
  EXPECT_EQ(PadLeft("ä", 3, ' '), "  ä");
  // Counts are in characters: "Straße" has 6 characters in 7 bytes, so taking 2 from the right
  // gives "ße" (3 bytes) and dropping 2 leaves "Stra".
  EXPECT_EQ(RightChars("Straße", 2), "ße");
  EXPECT_EQ(RightChars("ab", 5), "ab");
  EXPECT_EQ(DropRight("Straße", 2), "Stra");
  EXPECT_EQ(DropRight("ab", 5), "");
  EXPECT_EQ(Abbreviate("0123456789", 10, 2, 2), "0123456789");
  // Text longer than the limit keeps the given numbers of leading and trailing characters around
  // three blanks, six dots and three blanks. "0123456789X" has 11 characters, more than 10, so it
  // keeps "01" and "89X".
  EXPECT_EQ(Abbreviate("0123456789X", 10, 2, 3), "01   ......   89X");
  EXPECT_EQ(Abbreviate("äöüäöüäöüäöü", 10, 1, 1), "ä   ......   ü");
}

TEST(TextUtils, SmallTransforms) {
  // CR and LF each become one blank, so CRLF gives two blanks.
  EXPECT_EQ(OneLine("a\r\nb\nc\r"), "a  b c ");
  EXPECT_EQ(DropTrailing("path/", '/'), "path");
  EXPECT_EQ(DropTrailing("path", '/'), "path");
  EXPECT_EQ(DropTrailing("", '/'), "");
  EXPECT_EQ(BytesToHex(std::string("\x00\x1f\xab\xff", 4)), "001FABFF");
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_TRUE(SameText("MsSql", "MSSQL"));
  EXPECT_FALSE(SameText("MsSql", "MsSq"));
  EXPECT_TRUE(ContainsText("Microsoft SQL Server", "sql server"));
  // Inserted text is not scanned again, so doubling every quote ends after one pass.
  EXPECT_EQ(ReplaceAll("a''b''", "'", "''"), "a''''b''''");
}

TEST(TextUtils, Dequote) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"\"abc\"", "abc"}, {"\"a\"\"b\"", "a\"b"}, {"\"abc", "abc"},
      {"abc\"", "abc"},   {"abc", "abc"},         {"a\"\"b", "a\"\"b"},
      {"\"", ""},         {"\"\"", ""},           {"\"\"\"\"", "\""},
  };
  // An opening or closing quote is dropped, and doubled quotes are halved only when the text opens
  // with the quote. a""b, without an opening quote, is kept as it is.
  for (const Case& c : cases) EXPECT_EQ(Dequote(c.text, '"'), c.expected) << c.text;
  // With [ as the quote, only the opening bracket goes; ] is not treated as its partner.
  EXPECT_EQ(Dequote("[name]", '['), "name]");
}

TEST(TextUtils, ListToTextRoundTrips) {
  const List lists[] = {
      {},
      {""},
      {"", ""},
      {"a", "b"},
      {"with blank", "with,comma", "with\"quote", "tab\there", "x"},
      {"", "a", ""},
      {"SCHEMA.T1=dbo.T1", "S.\"odd name\"=dbo.odd"},
  };
  // TextToList reverses ListToText exactly, including empty items and the empty list. Items with
  // blanks are quoted, and inner quotes are doubled.
  for (const List& l : lists) EXPECT_EQ(TextToList(ListToText(l)), l) << ListToText(l);
  EXPECT_EQ(ListToText({"a b", "c"}), "\"a b\",c");
  EXPECT_EQ(ListToText({"say \"hi\""}), "\"say \"\"hi\"\"\"");
}

TEST(TextUtils, TextToListSplitsAtBlanksOutsideQuotes) {
  // Outside quotes, both commas and runs of blanks separate items. A comma after a comma or at the
  // end yields an empty item, and an unclosed quote runs to the end of the text.
  EXPECT_EQ(TextToList("a b,c"), (List{"a", "b", "c"}));
  EXPECT_EQ(TextToList("  a ,  b  "), (List{"a", "b"}));
  EXPECT_EQ(TextToList("\"a b\" c"), (List{"a b", "c"}));
  EXPECT_EQ(TextToList("a,,b"), (List{"a", "", "b"}));
  EXPECT_EQ(TextToList("a,"), (List{"a", ""}));
  EXPECT_EQ(TextToList("\"unclosed"), (List{"unclosed"}));
  EXPECT_EQ(TextToList(""), List{});
}

// Accepted input has an optional sign, a 0x or $ hex prefix, and must fit in long long. Leading
// blanks, exponents, a bare prefix and one past the maximum fail. v is compared only on success.
TEST(TextUtils, TryParseInteger) {
  struct Case {
    const char* text;
    bool ok;
    long long value;
  };
  const Case cases[] = {
      {"42", true, 42},
      {"-7", true, -7},
      {"+3", true, 3},
      {"0x1F", true, 31},
      {"0XfF", true, 255},
      {"$10", true, 16},
      {"", false, 0},
      {"0x", false, 0},
      {"12a", false, 0},
      {" 1", false, 0},
      {"9223372036854775807", true, 9223372036854775807LL},
      {"9223372036854775808", false, 0},
      {"-9223372036854775808", true, -9223372036854775807LL - 1},
      {"1e3", false, 0},
  };
  for (const Case& c : cases) {
    long long v = -1;
    EXPECT_EQ(TryParseInteger(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace velmora
