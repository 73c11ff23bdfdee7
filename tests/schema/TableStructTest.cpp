// The table structure's own rules: its defaults, the kind's parser, date
// formats to detect, and field types guessed from text samples.

#include <gtest/gtest.h>

#include "SchemaTestSupport.h"
#include "base/Exception.h"
#include "schema/TableStruct.h"

namespace velmora {
namespace {

TEST(TableStruct, NewClearedAndKind) {
  test::EnsureSchemaTestEnvironment();
  TTableStruct s;
  EXPECT_EQ(s.WriteMode, "Replace");
  EXPECT_EQ(s.DBType, "");
  // A new structure starts with WriteMode "Replace" and no kind; "SQL Server" is stored as
  // "MsSql", and setting the same kind again keeps the parser object.
  s.SetDBType("SQL Server");
  EXPECT_EQ(s.DBType, "MsSql");
  TDateFormatParserIntf* parser = &s.DateFormatParser();
  s.SetDBType("MsSql");
  EXPECT_EQ(&s.DateFormatParser(), parser);  // the same kind keeps its parser

  s.Schema = "dbo";
  s.WriteMode = "upsert";
  s.KeyField = "ID";
  s.FieldNames = {"A"};
  s.FieldTypes["A"] = ftInteger;
  s.DateFormats.SetValue("A", "yyyy");
  // Clear empties the fields, keys and formats and restores WriteMode "Replace", but keeps the
  // kind's parser.
  s.Clear();
  EXPECT_TRUE(s.Schema.empty() && s.KeyField.empty() && s.FieldNames.empty() && s.FieldTypes.empty() &&
              s.DateFormats.Empty());
  EXPECT_EQ(s.WriteMode, "Replace");
  EXPECT_EQ(&s.DateFormatParser(), parser);
}

TEST(TableStruct, FieldTypeNamesAndAutoDetect) {
  TTableStruct s;
  s.SetFieldNames({"B", "A"});
  s.FieldTypes = {{"A", ftInteger}, {"B", ftTimeStamp}};
  // Names follow FieldNames order, B before A, rather than the map's order, and are joined by
  // CRLF.
  EXPECT_EQ(s.GetFieldTypeNames().Text(), "B=ftTimeStamp\r\nA=ftInteger");
  EXPECT_TRUE(s.IsDateTimeField("B"));
  EXPECT_FALSE(s.IsDateTimeField("A"));

  EXPECT_FALSE(s.HasAutoDetectFormats());
  s.DateFormats.SetValue("B", "yyyy-mm-dd");
  EXPECT_FALSE(s.HasAutoDetectFormats());
  // Only a format reading "Auto Detect" counts; a fixed format does not.
  s.DateFormats.SetValue("A", "Auto Detect");
  EXPECT_TRUE(s.HasAutoDetectFormats());

  // Keys are trimmed, and empty entries between commas are dropped.
  s.KeyField = " A , ,B";
  EXPECT_EQ(s.KeyFields(), (std::vector<std::string>{"A", "B"}));
}

TEST(TableStruct, ReadSourceSample) {
  TTableStruct s;
  s.SetFieldNames({"Id", "When", "Fixed"});
  s.DateFormats.SetValue("When", "AUTO DETECT");
  s.DateFormats.SetValue("Fixed", "dd.mm.yyyy");
  // The upper-case "AUTO DETECT" is detected from the samples, the empty When in row two does not
  // spoil it, and Fixed keeps its own format.
  s.ReadSourceSample({{"1", "2024-01-02 10:00:00", "x"}, {"2", "", "y"}});
  EXPECT_EQ(s.DateFormats.Value("When"), "yyyy-mm-dd hh:nn:ss");
  EXPECT_EQ(s.DateFormats.Value("Fixed"), "dd.mm.yyyy");

  s.DateFormats.SetValue("Fixed", "auto detect");
  try {
    // Fixed is the third field, at index 2, but these rows have only two columns, so the read
    // throws, naming the field, its index and the column count.
    s.ReadSourceSample({{"1", "2024-01-02"}});
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(),
                 "TTableStruct.ReadSourceSample, FieldName: Fixed FieldIndex: 2 >  Source Column Count: 2 - 1");
  }
}

TEST(TableStruct, FieldTypesFromTextSamples) {
  TTableStruct s;
  s.SetFieldNames({"Long", "Almost", "Stamp", "Date", "Int", "Float", "Mixed", "Empty"});
  std::string l256(256, 'x'), l255(255, 'x');
  // 256 characters make a memo and 255 a string; a fraction makes a timestamp; N/A is skipped for
  // numbers, but 12 beside x gives a string.
  s.ReadSourceSampleForFieldTypes({
      {l256, l255, "2024-01-02 10:00:00.123", "2024-01-02", "12", "1.5", "12", ""},
      {"a", "b", "2024-01-03 10:00:00", "2024-01-03", "N/A", "-3", "x", "N/A"},
  });
  std::map<std::string, TFieldType> expected = {{"Long", ftMemo},     {"Almost", ftString}, {"Stamp", ftTimeStamp},
                                                {"Date", ftDateTime}, {"Int", ftInteger},   {"Float", ftFloat},
                                                {"Mixed", ftString},  {"Empty", ftString}};
  EXPECT_EQ(s.FieldTypes, expected);

  TTableStruct none;
  none.SetFieldNames({"A"});
  // With no sample rows, the field stays a string.
  none.ReadSourceSampleForFieldTypes({});
  EXPECT_EQ(none.FieldType("A"), ftString);
}

TEST(TableStruct, SampleForFlatFiles) {
  TTableStruct s;
  s.SetFieldNames({"D", "N", "T"});
  // Dates get the full date-time format even though the samples hold no time; N counts as a number
  // despite its comma and N/A.
  s.ReadSourceSampleForToFile({{"2024-01-02", "1,234.5", "abc"}, {"2024-02-03", "N/A", "12"}});
  EXPECT_EQ(s.DateFormats.Text(), "D=yyyy-mm-dd hh:nn:ss");
  EXPECT_EQ(s.NumberFields, (std::vector<std::string>{"N"}));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The fallback parser used when the engine registers none.
TEST(IsoDateFormatParser, DetectsAndConvertsIsoTexts) {
  TIsoDateFormatParser p;
  // Empty and N/A samples are skipped; a bare date gets the full date-time format, a fraction adds
  // .ffffff, and hh:nn without seconds still gives the time format.
  EXPECT_EQ(p.DetectColumnFormat({{"2024-01-02"}, {""}, {"N/A"}}, 0), "yyyy-mm-dd hh:nn:ss");
  EXPECT_EQ(p.DetectColumnFormat({{"2024-01-02 10:11:12.5"}}, 0), "yyyy-mm-dd hh:nn:ss.ffffff");
  EXPECT_EQ(p.DetectColumnFormat({{"10:11"}}, 0), "hh:nn:ss");
  // Unpadded parts, a missing minute, a one-digit second, an empty or ten-digit fraction, and
  // slashes all fail detection.
  for (const char* bad : {"2024-1-02", "2024-01-02 10", "2024-01-02 10:11:1", "2024-01-02 10:11:12.", "02/01/2024",
                          "2024-01-02 10:11:12.1234567890"})
    EXPECT_EQ(p.DetectColumnFormat({{bad}}, 0), "CANNOT DETECT") << bad;
  EXPECT_EQ(p.DetectColumnFormat({{""}}, 0), "CANNOT DETECT");
  // Conversion trims blanks and turns the T separator into a space; text it cannot read throws
  // EInputError.
  EXPECT_EQ(p.ConvertDateText(" 2024-01-02T03:04:05.123 ", ""), "2024-01-02 03:04:05.123");
  EXPECT_THROW(p.ConvertDateText("yesterday", ""), EInputError);
}

}  // namespace
}  // namespace velmora
