// Formats as each kind shows them, column proposals from a sample, creation
// by name, and the format matchers.

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "base/RttiUtil.h"
#include "engine/parsing/DB2DateFormatParser.h"
#include "engine/parsing/DateFormatMatcher.h"
#include "engine/parsing/IsoTextDateFormatParser.h"
#include "engine/parsing/MsSqlDateFormatParser.h"
#include "engine/parsing/NumberParser.h"
#include "engine/parsing/ParsingClassInit.h"
#include "schema/DateFormatParserIntf.h"

namespace velmora {
namespace {

// Pairs a generic layout with the same layout as one kind spells it.
struct FormatCase {
  const char* Generic;
  const char* Kind;
};

TEST(DateFormats, EachKindSpellsTheLayoutsItsOwnWay) {
  TDB2DateFormatParser db2(TFormatLocale::English());
  // DB2 spells layouts in upper case and writes n fraction digits as FFn: six f gives FF6, and fff
  // gives FF3.
  const FormatCase db2Cases[] = {
      {"yyyy-mm-dd hh24:mi:ss.ffffff", "YYYY-MM-DD HH24:MI:SS.FF6"},
      {"yyyy-mm-dd hh24:mi:ss.fffffffff", "YYYY-MM-DD HH24:MI:SS.FF9"},
      {"mon dd yyyy hh:mi:ss:fffAM", "MON DD YYYY HH:MI:SS:FF3AM"},
      {"Excel DateTime", "EXCEL DATETIME"},
      {"ISODate", "ISODATE"},
  };
  for (const auto& c : db2Cases) EXPECT_EQ(db2.TranslateFormat(c.Generic), c.Kind);
  EXPECT_EQ(db2.DefaultFormat(), "YYYY-MM-DD HH24:MI:SS");

  TMsSqlDateFormatParser ms(TFormatLocale::English());
  // MsSql writes hh24 as hh and a three-digit fraction as nnn.
  EXPECT_EQ(ms.TranslateFormat("yyyy-mm-dd hh24:mi:ss.fff"), "yyyy-mm-dd hh:mi:ss.nnn");
  EXPECT_EQ(ms.DefaultFormat(), "yyyy-mm-dd hh:mi:ss");

  TDateFormatParser base(TFormatLocale::English());
  // The list holds "Auto Detect" followed by one entry per layout in detector order.
  ASSERT_EQ(base.FormatChoices().size(), 89u);
  EXPECT_EQ(base.FormatChoices().front(), "Auto Detect");
  EXPECT_EQ(base.FormatChoices()[1], "dd/mon/yyyy:hh24:mi:ss TZR");
  EXPECT_EQ(db2.FormatChoices().back(), "EXCEL DATETIME");
  // A kind format leads back to its layout, in any case.
  EXPECT_EQ(db2.GenericFormatOf("yyyy-mm-dd hh24:mi:ss.ff6"), "yyyy-mm-dd hh24:mi:ss.ffffff");
  EXPECT_EQ(ms.GenericFormatOf("not a format"), "not a format");
}

TEST(DateFormats, DB2SqlFormatsForTimestampFormat) {
  TDB2DateFormatParser db2(TFormatLocale::English());
  // For SQL use, zone parts (Z, TZR) are dropped, the T separator becomes a space, ISODate becomes
  // a three-digit fraction, and the spreadsheet layouts become plain date and time formats.
  const FormatCase cases[] = {
      {"yyyy-mm-ddThh24:mi:ss.fffZ", "YYYY-MM-DD HH24:MI:SS.FF3"},
      {"yyyy-mm-dd hh24:mi:ss.ffffffTZR", "YYYY-MM-DD HH24:MI:SS.FF6"},
      {"dd/mon/yyyy:hh24:mi:ss TZR", "DD/MON/YYYY:HH24:MI:SS"},
      {"ISODate", "YYYY-MM-DD HH24:MI:SS.FF3"},
      {"Excel DateTime", "YYYY-MM-DD HH24:MI:SS"},
      {"Excel Date", "YYYY-MM-DD"},
      {"Excel Time", "HH24:MI:SS"},
  };
  for (const auto& c : cases) EXPECT_EQ(db2.GetSqlFormat(c.Generic), c.Kind) << c.Generic;
  // Unlike GetSqlFormat, this keeps the T and the zone, and the name is matched in any case.
  EXPECT_EQ(db2.ToKindFormatOf("isodate"), "YYYY-MM-DDTHH24:MI:SS.FF3TZR");
}

TEST(DateFormats, ColumnProposalTakesTheLastMeaningfulValue) {
  TMsSqlDateFormatParser ms(TFormatLocale::English());
  TSampleRows rows = {{"a", "2020-01-02"}, {"b", "02/01/2020"}, {"c", ""}, {"d", "N/A"}};
  // Empty values and "N/A" are skipped, so "02/01/2020" is the last usable value; with "/" the
  // month-first layout wins.
  EXPECT_EQ(ms.DetectColumnFormat(rows, 1), "mm/dd/yyyy");
  // The raw form skips only empty values: "N/A" fits no layout.
  EXPECT_EQ(ms.DetectColumnFormatRaw(rows, 1), "Cannot Detect");
  // Dropping the "N/A" row leaves "02/01/2020" as the last non-empty value.
  rows.pop_back();
  EXPECT_EQ(ms.DetectColumnFormatRaw(rows, 1), "mm/dd/yyyy");
  // No layout, no rows, or no such column: the default.
  EXPECT_EQ(ms.DetectColumnFormat({{"free text"}}, 0), "yyyy-mm-dd hh:mi:ss");
  EXPECT_EQ(ms.DetectColumnFormat({}, 0), "yyyy-mm-dd hh:mi:ss");
  EXPECT_EQ(ms.DetectColumnFormat(rows, 5), "yyyy-mm-dd hh:mi:ss");
  // Detected layouts come back in the kind's spelling.
  TDB2DateFormatParser db2(TFormatLocale::English());
  // Six fraction digits are detected and returned in DB2 spelling.
  EXPECT_EQ(db2.DetectColumnFormat({{"2020-01-02 10:00:00.123456"}}, 0), "YYYY-MM-DD HH24:MI:SS.FF6");
  EXPECT_EQ(db2.DetectKindFormat("free text"), "YYYY-MM-DD HH24:MI:SS");
}

TEST(DateFormats, ParsersAreCreatedByNameForTheStatementBuilder) {
  // Registration must come first so that each kind name resolves to its class; an empty kind gives
  // the base parser.
  RegisterParsingClasses();
  const char* kinds[][2] = {{"DB2", "TDB2DateFormatParser"},
                            {"MsSql", "TMsSqlDateFormatParser"},
                            {"Sqlite", "TSqliteDateFormatParser"},
                            {"Postgres", "TPostgresDateFormatParser"},
                            {"", "TDateFormatParser"}};
  for (const auto& k : kinds) {
    std::unique_ptr<TDateFormatParserIntf> p = CreateDateFormatParser(k[0]);
    EXPECT_EQ(p->ClassName(), k[1]);
    EXPECT_NE(dynamic_cast<TDateFormatParser*>(p.get()), nullptr);
  }
  // The object is created from a qualified class name; turning hh24 into hh shows it is the MsSql
  // parser.
  auto p = TRttiUtil::CreateObjectByName<TDateFormatParser>("UMsSqlDateFormatParser.TMsSqlDateFormatParser");
  EXPECT_EQ(p->TranslateFormat("hh24"), "hh");
  EXPECT_EQ(CreateNumberParser()->ClassName(), "TNumberParser");
}

TEST(DateFormatMatcher, ProposesOnlyForDateColumnsOfAnEnabledMatcher) {
  TMsSqlDateFormatParser parser(TFormatLocale::English());
  TSampleRows rows = {{"31/12/2020", "x"}};
  // The first function supplies the parser, the second maps a field name to its type; only a date
  // field gets a proposal, and a string field or an unknown name gets "".
  TTableDateFormatMatcher m([&] { return &parser; },
                            [](const std::string& name) -> std::optional<TFieldType> {
                              if (name == "Born") return ftDate;
                              if (name == "Name") return ftString;
                              return std::nullopt;
                            });
  EXPECT_EQ(m.MatchFormat("Born", 0, rows), "dd/mm/yyyy");
  EXPECT_EQ(m.MatchFormat("Name", 1, rows), "");
  EXPECT_EQ(m.MatchFormat("Missing", 0, rows), "");
  EXPECT_EQ(m.GetFormatChoices().front(), "Auto Detect");

  // Without a type lookup the matcher never proposes, and with no parser it offers no choices.
  TDateFormatMatcher disabled(&parser);
  EXPECT_EQ(disabled.MatchFormat("Born", 0, rows), "");
  EXPECT_TRUE(TDateFormatMatcher().GetFormatChoices().empty());
}

TEST(FormatLocale, NamedLocalesAndTheirAbsence) {
  TFormatLocale c = TFormatLocale::FromName("C");
  // Month arrays are zero-based, so index 2 is March and index 8 is September.
  EXPECT_EQ(c.ShortMonthNames[2], "Mar");
  EXPECT_EQ(c.LongMonthNames[8], "September");
  EXPECT_EQ(c.AmText, "AM");
  EXPECT_EQ(c.DecimalSeparator, ".");
  try {
    // A locale that is not available throws, and the message names it.
    TFormatLocale::FromName("xx_NOWHERE.UTF-8");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Locale 'xx_NOWHERE.UTF-8' is not available");
  }
}

}  // namespace
}  // namespace velmora
