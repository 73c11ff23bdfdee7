/*
 * Tests the convert-type option model and two settings readers. FromConvertType splits a name such
 * as "TableSetToTable" into source and destination types and classifies the pair as one-to-one,
 * N-to-one or N-to-N. The tests also cover case-sensitive equality, Clone filling in missing
 * parts, and finding the session section in a file. Row-window and miscellaneous settings are read
 * from a session file written into a temporary directory. A bad row count must raise an
 * EInputError that names its value, key, section and file.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "session/models/ConvertMiscOptions.h"
#include "session/models/ConvertRowsSelectOptions.h"
#include "session/models/ConvertTypeOptions.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

// One table row: the name passed to FromConvertType, the expected source and destination halves,
// and the three expected classification flags.
struct TypeCase {
  const char* name;
  const char* source;
  const char* dest;
  bool oneToOne, nToOne, nToN;
};

TEST(ConvertTypeOptionsTest, SplitsTheTypeNameAndClassifiesIt) {
  // "TableToTableSet" expects all three flags false, so it falls in no class. "Nonsense" yields
  // empty halves yet still reads as one-to-one.
  const TypeCase cases[] = {
      {"TableToTable", "Table", "Table", true, false, false},
      {"QueryToTable", "Query", "Table", true, false, false},
      {"TableSetToTable", "TableSet", "Table", false, true, false},
      {"TableSetToTableSet", "TableSet", "TableSet", false, false, true},
      {"TableToTableSet", "Table", "TableSet", false, false, false},
      {"Nonsense", "", "", true, false, false},
  };
  for (const auto& c : cases) {
    // All cases share the assertions below, so the trace tags any failure with the case name.
    SCOPED_TRACE(c.name);
    auto t = TConvertTypeOptions::FromConvertType(c.name);
    EXPECT_EQ(t->SourceType, c.source);
    EXPECT_EQ(t->DestType, c.dest);
    EXPECT_EQ(t->IsOneToOne(), c.oneToOne);
    EXPECT_EQ(t->IsNToOne(), c.nToOne);
    EXPECT_EQ(t->IsNToN(), c.nToN);
  }
  EXPECT_EQ(TConvertTypeOptions::ItemTypeOf("TableSet"), "Table");
  EXPECT_EQ(TConvertTypeOptions::PluralNounOf("TableSet"), "tables");
}

TEST(ConvertTypeOptionsTest, EqualityIsCaseSensitiveAndCloneFillsMissingParts) {
  auto a = TConvertTypeOptions::FromConvertType("TableToTable");
  // Only the first letter's case differs. SourceType is then set to "Table" by hand, so the pair
  // differs only in ConvertType's case, and Equals must still report them different.
  auto b = TConvertTypeOptions::FromConvertType("tableToTable");
  b->SourceType = "Table";
  EXPECT_FALSE(a->Equals(*b));
  TConvertTypeOptions partial;
  partial.ConvertType = "TableSetToTable";
  // The original has only ConvertType set; the clone must derive SourceType "TableSet" and
  // DestType "Table" from it.
  auto clone = partial.Clone();
  EXPECT_EQ(clone->SourceType, "TableSet");
  EXPECT_EQ(clone->DestType, "Table");
  // SourceStoreType is never set here, so the description ends with an empty value.
  EXPECT_EQ(a->Describe(), "ConvertType: TableToTable, SourceType: Table, DestType: Table, SourceStoreType: ");
}

TEST(ConvertTypeOptionsTest, MainSectionIsFoundAnywhereInTheText) {
  test::ScopedTempDir dir;
  // Each case is the file text and the section expected. Matching ignores case ("[UNLOAD]" gives
  // "Unload"), "[Export]\n[Import]" gives "Import", and a file with none of the known sections
  // gives "".
  struct Case {
    const char* text;
    const char* section;
  } cases[] = {
      {"[Convert]\nSql=select '[load]'\n", "Load"},  // a plain substring search, even inside a value
      {"[UNLOAD]\nConvertType=TableToTable\n", "Unload"},
      {"[Export]\n[Import]\n", "Import"},
      {"[Other]\nx=1\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The same path is rewritten for every case, so each lookup sees only that case's text.
    std::string path = dir.File("s.uld");
    test::WriteFile(path, c.text);
    EXPECT_EQ(TConvertTypeOptions::GetSessionSection(path), c.section);
  }
  // A file that does not exist yields an empty section rather than an exception.
  EXPECT_EQ(TConvertTypeOptions::GetSessionSection(dir.File("missing.uld")), "");
}

TEST(ConvertTypeOptionsTest, FromSessionFileNeedsBothParts) {
  test::ScopedTempDir dir;
  std::string path = dir.File("a.uls");
  test::WriteFile(path, "[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\n");
  // With ConvertType, SourceType and DestType all present, a model is returned.
  auto t = TConvertTypeOptions::FromSessionFile(path);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->ConvertType, "TableSetToTable");
  // Without DestType the result is empty, and so is a file whose section is not one of the known
  // ones.
  test::WriteFile(path, "[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\n");
  EXPECT_FALSE(TConvertTypeOptions::FromSessionFile(path));
  test::WriteFile(path, "[Other]\nConvertType=TableSetToTable\n");
  EXPECT_FALSE(TConvertTypeOptions::FromSessionFile(path));
}

TEST(RunSettingsTest, MissingKeysReadAsDefaultsAndCountsAre64Bit) {
  test::ScopedTempDir dir;
  std::string path = dir.File("s.uld");
  // 5000000000 is above 2147483647, the largest 32-bit int, so LoadRows only matches if it holds a
  // 64-bit value.
  test::WriteFile(path, "[Load]\nLoadRowsType=Part\nLoadRows=5000000000\n");
  TMyIniFile file(path);
  TConvertRowsSelectOptions rows;
  rows.LoadFromFile(file, "Load");
  EXPECT_EQ(rows.LoadRows, 5000000000LL);
  EXPECT_EQ(rows.SkipRows, 0);
  EXPECT_TRUE(rows.IsPart());
  TConvertMiscOptions misc;
  // Set to 7 before loading. The file has no ErrorsToAllow key, yet the value becomes 50, so a
  // missing key resets the field to the default instead of keeping it.
  misc.ErrorsToAllow = 7;
  misc.LoadFromFile(file, "Load");
  EXPECT_EQ(misc.ErrorsToAllow, 50);
}

TEST(RunSettingsTest, ARowCountThatIsNotANumberIsRefusedWithKeyAndFile) {
  test::ScopedTempDir dir;
  std::string path = dir.File("s.uld");
  // Each pair is a key line and the tail the error message must end with.
  const char* cases[][2] = {{"SkipRows=ten", "not a whole number"}, {"SkipRows=-3", "must not be negative"}};
  for (auto& c : cases) {
    test::WriteFile(path, std::string("[Load]\n") + c[0] + "\n");
    TMyIniFile file(path);
    TConvertRowsSelectOptions rows;
    try {
      rows.LoadFromFile(file, "Load");
      // Reached only if LoadFromFile did not throw.
      ADD_FAILURE() << c[0];
    } catch (const EInputError& e) {
      // substr(9) drops the nine characters of "SkipRows=", leaving the raw value, e.g. "ten" or
      // "-3".
      std::string value = std::string(c[0]).substr(9);
      EXPECT_EQ(
          std::string(e.what()),
          "Invalid value \"" + value + "\" of key \"SkipRows\" in section [Load] of file \"" + path + "\": " + c[1]);
    }
  }
}

}  // namespace
}  // namespace velmora
