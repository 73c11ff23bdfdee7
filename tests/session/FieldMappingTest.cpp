/*
 * Tests column mapping. TFieldMapper matches source columns to target columns, first by name and
 * then by position, and its Check refuses a bad mapping while naming the offending row. Rows are
 * also turned into and read back from their text form, which escapes separators and still reads
 * older texts. TFieldsMapStringTranslator and ApplyTo then move the rows into a table-source model
 * and a table-destination model built without a database.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "session/FieldMapper.h"
#include "session/FieldsMapStringTranslator.h"
#include "session/models/TableDestOptions.h"
#include "session/models/TableSourceOptions.h"

namespace velmora {
namespace {

using Names = std::vector<std::string>;

// Collects each row's target so a whole mapping compares as one list.
Names Targets(const TFieldMapper& m) {
  Names out;
  for (const auto& row : m.Rows) out.push_back(row.Target);
  return out;
}

TEST(FieldMapperTest, AutomaticMappingByNameThenByPosition) {
  // In the second case "c:d" would need C_D, which is absent, so it stays unmapped; other names
  // matched, so there is no positional fallback. The positional fallback is taken only when counts
  // are equal.
  struct Case {
    const char* name;
    Names source, target, expected;
  } cases[] = {
      {"same names, any case", {"id", "Name"}, {"NAME", "ID"}, {"ID", "NAME"}},
      {"point, colon and backslash read as underscore",
       {"a.b", "c:d", "e\\f"},
       {"A_B", "x", "E_F", "w"},
       {"A_B", "", "E_F"}},
      {"trimmed source names", {" ID "}, {"ID", "X"}, {"ID"}},
      {"no name matches, equal counts: by position", {"A", "B", "C"}, {"X", "Y", "Z"}, {"X", "Y", "Z"}},
      {"no name matches, one target more: unmapped", {"A", "B", "C"}, {"X", "Y", "Z", "W"}, {"", "", ""}},
      {"no target columns", {"A"}, {}, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFieldMapper m = TFieldMapper::AutoMap(c.source, c.target);
    EXPECT_EQ(Targets(m), c.expected);
    // Every automatically made row is included and uses "NULL" as its null text.
    for (const auto& row : m.Rows) {
      EXPECT_TRUE(row.Included);
      EXPECT_EQ(row.NullIf, "NULL");
    }
  }
}

TEST(FieldMapperTest, MatchedRowsGetTheProposedFormatFromTheirSampleColumn) {
  std::vector<Names> samples = {{"1", "2024-01-31"}, {"2", "2024-02-29"}};
  Names seen;
  // Called once per matched row with its target name and that column's sample values. It records
  // each call and proposes a format only for MADE.
  auto proposer = [&](const std::string& target, const Names& values) {
    seen.push_back(target + ":" + Join(values, ","));
    return target == "MADE" ? std::string("yyyy-mm-dd") : std::string();
  };
  TFieldMapper m = TFieldMapper::AutoMap({"ID", "MADE"}, {"ID", "MADE"}, samples, proposer);
  EXPECT_EQ(m.Rows[1].Format, "yyyy-mm-dd");
  // Values are taken down the sample rows in order: column 0 gives "1,2".
  EXPECT_EQ(seen, (Names{"ID:1,2", "MADE:2024-01-31,2024-02-29"}));
}

TEST(FieldMapperTest, ChecksRefuseWithTheOffendingRow) {
  // Builds a row with source "s", empty format and null text, and a false final flag.
  auto row = [](bool in, const char* target) { return TFieldMapRow{in, "s", target, "", "", false}; };
  // badRow is zero-based while the messages count from 1, so row 2 is "#3". A repeated target is
  // reported at the later row against the earlier one.
  struct Case {
    const char* name;
    std::vector<TFieldMapRow> rows;
    std::string key;
    int badRow;
    std::string message;
  } cases[] = {
      {"nothing included", {row(false, "A")}, "", 0, "please select table fields."},
      {"included without target", {row(true, "A"), row(false, ""), row(true, "")}, "", 2, "please config field #3"},
      {"same target twice, outer row first",
       {row(true, "A"), row(true, "B"), row(true, "A"), row(true, "B")},
       "",
       2,
       "field #3 should not same as field #1 please change it."},
      {"update key not targeted", {row(true, "A")}, "B", 0, "Please check Update Key: B"},
      {"update key differs in case", {row(true, "ID")}, "id", 0, "Please check Update Key: id"},
      {"fine", {row(true, "A"), row(false, "A"), row(true, "ID")}, "ID", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFieldMapper m;
    m.Rows = c.rows;
    // The first argument says mapping is on. The update key must match an included target exactly,
    // so "id" against "ID" is refused.
    auto problem = m.Check(true, c.key);
    if (c.badRow < 0) {
      // The message is streamed only when the check fails, so problem is dereferenced only when it
      // holds a value.
      EXPECT_FALSE(problem) << problem->Message;
    } else {
      ASSERT_TRUE(problem);
      EXPECT_EQ(problem->Row, c.badRow);
      EXPECT_EQ(problem->Message, c.message);
    }
  }
  TFieldMapper off;
  EXPECT_FALSE(off.Check(false));  // column mapping switched off: nothing to check
}

TEST(FieldMapperTest, MappingTextRowsOfThreeFourAndFiveFields) {
  // "-1", "True" and "1" read as included and "0" as excluded. Three-field rows leave format and
  // null text empty. A fifth field "-1" sets the last flag, "False" clears it.
  auto rows = FieldMapRowsFromText("-1;A;X|True;B;Y;dd.mm.yyyy|0;C;;;-1|1;D;Z;;False");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (TFieldMapRow{true, "A", "X", "", "", false}));
  EXPECT_EQ(rows[1], (TFieldMapRow{true, "B", "Y", "dd.mm.yyyy", "", false}));
  EXPECT_EQ(rows[2], (TFieldMapRow{false, "C", "", "", "", true}));
  EXPECT_EQ(rows[3], (TFieldMapRow{true, "D", "Z", "", "", false}));
  // Text is always written with five fields and the flags as -1 or 0.
  EXPECT_EQ(FieldMapRowsToText(rows), "-1;A;X;;0|-1;B;Y;dd.mm.yyyy;0|0;C;;;-1|-1;D;Z;;0");
  EXPECT_TRUE(FieldMapRowsFromText("").empty());
  try {
    // A two-field row throws EInputError naming the 1-based row and its text.
    FieldMapRowsFromText("-1;A;X|-1;B");
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Invalid column mapping row 2 \"-1;B\"", 0), 0u) << e.what();
  }
}

// Names holding the text's own separators (or the escape's brace) come back
// as they were; a text written before the escapes reads as it always did.
TEST(FieldMapperTest, MappingTextKeepsNamesWithSeparators) {
  // Names hold ";", "|" and braces, including a brace sequence that looks like an escape.
  std::vector<TFieldMapRow> rows = {{true, "a;b", "x|y", "dd;mm", "", false},
                                    {true, "{<sc>}", "{", "", "", true},
                                    {false, "c|;{d}", "", "", "", false}};
  std::string text = FieldMapRowsToText(rows);
  EXPECT_EQ(FieldMapRowsFromText(text), rows) << text;
  // The separators inside names are escaped, so a plain split on "|" still yields exactly three
  // rows.
  EXPECT_EQ(Split(text, "|").size(), 3u) << text;
  // Older texts: braces that are no escape stay, as do all other characters.
  auto old = FieldMapRowsFromText("-1;{A};X\\y;yyyy-mm-dd hh:nn{<br>}|0;B;;;0");
  ASSERT_EQ(old.size(), 2u);
  EXPECT_EQ(old[0], (TFieldMapRow{true, "{A}", "X\\y", "yyyy-mm-dd hh:nn{<br>}", "", false}));
}

// Source columns A, B (a date) and C; the target table T(X, D, Z).
struct ModelPair {
  TTableSourceOptions source;
  TTableDestOptions dest;
  // Source columns A, B and C, with destination columns of integer, date and string type.
  ModelPair() {
    source.OriginColumnNames = {"A", "B", "C"};
    dest.SetTableColumns({{"X", "INT", ftInteger}, {"D", "DATE", ftDate}, {"Z", "VARCHAR(5)", ftString}});
  }
};

TEST(FieldsMapStringTranslatorTest, AMappingWithAnExcludedColumnRoundTrips) {
  ModelPair m;
  TFieldsMapStringTranslator translator(m.source, m.dest);
  // A is excluded, B maps to the date column D with a date format, and C maps to the string column
  // Z with "#,##0". Z's format is dropped, so it is written back empty.
  translator.FromMappingText("0;A;;;0|-1;B;D;yyyy-mm-dd;0|-1;C;Z;#,##0;0");
  EXPECT_EQ(m.source.SelectedColumnIndexes, (std::vector<int>{1, 2}));
  EXPECT_EQ(m.source.SelectedColumnNames, (Names{"B", "C"}));
  EXPECT_EQ(m.dest.DestFieldNames, (Names{"D", "Z"}));
  EXPECT_EQ(m.dest.GetDateFormat(0), "yyyy-mm-dd");
  EXPECT_EQ(m.dest.GetDateFormat(1), "");  // a format is kept only for date and time columns
  // Each chosen column carries its own target, also after an excluded one.
  EXPECT_EQ(translator.ToMappingText(), "0;A;;;0|-1;B;D;yyyy-mm-dd;0|-1;C;Z;;0");
}

TEST(FieldMapperTest, RowsGoIntoTheModelsOnlyWhenMappingIsOn) {
  ModelPair m;
  TFieldMapper mapper = TFieldMapper::AutoMap(m.source.OriginColumnNames, {"X", "D", "Z"});
  // Row 0 (A) is excluded and row 1 (B to D) is given a date format.
  mapper.Rows[0].Included = false;
  mapper.Rows[1].Format = "dd.mm.yyyy";
  mapper.ApplyTo(m.source, m.dest, true);
  EXPECT_TRUE(m.source.MapColumns);
  EXPECT_EQ(m.source.SelectedColumnIndexes, (std::vector<int>{1, 2}));
  EXPECT_EQ(m.dest.DestFieldNames, (Names{"D", "Z"}));
  EXPECT_EQ(m.dest.GetDateFormat(0), "dd.mm.yyyy");
  // The "NULL" null text set by AutoMap reaches the destination model.
  EXPECT_EQ(m.dest.GetNullIf(1), "NULL");
  mapper.Rows[0].Included = true;
  // With mapping off only MapColumns changes; the selection keeps the earlier indexes even though
  // row 0 is now included.
  mapper.ApplyTo(m.source, m.dest, false);
  EXPECT_FALSE(m.source.MapColumns);
  EXPECT_EQ(m.source.SelectedColumnIndexes, (std::vector<int>{1, 2}));  // unchanged
}

}  // namespace
}  // namespace velmora
