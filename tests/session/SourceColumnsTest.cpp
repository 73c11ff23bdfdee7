/*
 * Checks how a table source's chosen columns, and a session's table and column maps, are written
 * to a session file and read back. Chosen columns are kept twice, as positions and as names.
 * Positions are held from zero in memory and written from one. ResolveSelection checks the saved
 * positions against the saved names and the table's current columns, and DropInvalidSelection
 * clears the whole choice when a position falls outside the table. Table maps keep only their
 * selected entries when read, and column maps must come back unchanged through the file, while the
 * older comma-split form is still read.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "session/models/ItemMapColumnOptions.h"
#include "session/models/ItemMapItem.h"
#include "session/models/TableSourceOptions.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

using Names = std::vector<std::string>;

TEST(SourceColumnsTest, ChosenColumnsAreSavedByPositionFromOneAndByName) {
  test::ScopedTempDir dir;
  std::string path = dir.File("c.uld");
  TTableSourceOptions source;
  // Column 2 is chosen before column 0 and the order is kept, so the file holds "3|1": each
  // position plus one, with the names in the same order.
  source.ChooseColumn(2, "C");
  source.ChooseColumn(0, "A");
  {
    // The block ends the file object's life before ReadFile opens the path, so the test relies on
    // the save being on disk by then.
    TMyIniFile file(path);
    source.SaveToFile(file, "Load");
  }
  std::string text = test::ReadFile(path);
  EXPECT_NE(text.find("Columns=3|1\n"), std::string::npos);
  EXPECT_NE(text.find("SelectedColumnNames=C|A\n"), std::string::npos);
  TTableSourceOptions loaded;
  loaded.LoadFromFile(TMyIniFile(path), "Load");
  EXPECT_TRUE(loaded.Equals(source));
}

TEST(SourceColumnsTest, AColumnNumberThatIsNotOneIsRefused) {
  test::ScopedTempDir dir;
  std::string path = dir.File("c.uld");
  // Written positions count from one, so "0" is refused; "2" would stand for the second column.
  test::WriteFile(path, "[Load]\nColumns=2|0\n");
  TTableSourceOptions source;
  try {
    source.LoadFromFile(TMyIniFile(path), "Load");
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_NE(std::string(e.what()).find("\"0\" is not a column number"), std::string::npos) << e.what();
  }
}

TEST(SourceColumnsTest, SavedPositionsAreCheckedAgainstSavedNames) {
  // In "a column was inserted", saved position 2 now falls on "B" in {A, NEW, B, C}, and the
  // message gives it from one as column 3, so the stale choice is refused instead of quietly
  // moving.
  struct Case {
    const char* name;
    Names columns;          // the source table now
    std::vector<int> idx;   // saved positions
    Names names;            // saved names
    std::vector<int> want;  // resolved positions; empty: refused
    std::string message;    // part of the refusal
  } cases[] = {
      {"unchanged table", {"A", "B", "C"}, {2, 0}, {"C", "A"}, {2, 0}, ""},
      {"older file without names", {"A", "B", "C"}, {2, 0}, {}, {2, 0}, ""},
      {"a column was inserted",
       {"A", "NEW", "B", "C"},
       {2, 0},
       {"C", "A"},
       {},
       "column 3 is \"B\", the session chose \"C\""},
      {"names without positions are found by name", {"A", "B", "C"}, {}, {"C", "B"}, {2, 1}, ""},
      {"a named column is gone", {"A", "B"}, {}, {"C"}, {}, "The chosen column \"C\" is not a column of"},
      {"counts disagree", {"A", "B", "C"}, {0, 1}, {"A"}, {}, "2 positions were saved for 1 names (A)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTableSourceOptions source;
    source.SetSchema("S");
    source.SetItemName("T");
    // OriginColumnNames plays the table's columns as they are now; the saved positions and names
    // are checked against it.
    source.OriginColumnNames = c.columns;
    source.SelectedColumnIndexes = c.idx;
    source.SelectedColumnNames = c.names;
    if (c.message.empty()) {
      source.ResolveSelection();
      EXPECT_EQ(source.SelectedColumnIndexes, c.want);
    } else {
      try {
        source.ResolveSelection();
        ADD_FAILURE() << "not refused";
      } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        // Each refusal also names the table as schema.item, here "S.T".
        EXPECT_NE(std::string(e.what()).find("Table: S.T"), std::string::npos) << e.what();
      }
    }
  }
}

TEST(SourceColumnsTest, APositionBeyondTheLastColumnDropsTheWholeChoice) {
  TTableSourceOptions source;
  source.OriginColumnNames = {"A", "B"};
  source.ChooseColumn(0, "A");
  // Position 2 is beyond the last index 1 of {A, B}, so both indexes and names are cleared, the
  // valid choice of A with them.
  source.ChooseColumn(2, "C");
  source.DropInvalidSelection();
  EXPECT_TRUE(source.SelectedColumnIndexes.empty());
  EXPECT_TRUE(source.SelectedColumnNames.empty());
}

TEST(TableMapsTest, OnlySelectedEntriesAreReadAndOlderSeparatorsToo) {
  // The flag 0 entry is dropped on reading; -1 marks a selected entry.
  EXPECT_EQ(TableMapsFromText("-1;A;X|0;B;Y", "here"), (std::vector<TItemMapItem>{{true, "A", "X"}}));
  // '#' is the older separator, and flag 1 also counts as selected.
  EXPECT_EQ(TableMapsFromText("-1#A#X|1#B#To Be Created", "here"),
            (std::vector<TItemMapItem>{{true, "A", "X"}, {true, "B", "To Be Created"}}));
  EXPECT_TRUE(TableMapsFromText("", "here").empty());
  // Writing keeps unselected entries, with flag 0.
  EXPECT_EQ(TableMapsToText({{true, "A", "X"}, {false, "B", "Y"}}), "-1;A;X|0;B;Y");
  EXPECT_THROW(TableMapsFromText("-1;A", "in section [Load]"), EInputError);
}

TEST(TableMapsTest, ColumnMapsWithCommasBlanksAndQuotesSurviveTheFile) {
  test::ScopedTempDir dir;
  std::string path = dir.File("m.ula");
  std::vector<TItemMapItem> items{{true, "ORDERS", "O"}};
  TTableItemMapDestColumnOptions out;
  out.SetItems(&items);
  // Values holding a comma, a key with a blank and quotes are the forms the file must not change.
  out.FieldsMaps = {{"ORDERS", "-1;ID;ID;;0"}, {"A B", "-1;X,Y;\"Q\";;0"}};
  {
    TMyIniFile file(path);
    out.SaveToFile(file, "Load");
  }
  std::vector<TItemMapItem> readItems;
  TTableItemMapDestColumnOptions in;
  in.SetItems(&readItems);
  in.LoadFromFile(TMyIniFile(path), "Load");
  EXPECT_TRUE(in.Equals(out));
  // Loading the column options also fills the item list given to SetItems.
  EXPECT_EQ(readItems, items);
  // A file of the older form: quotes removed, split at commas.
  test::WriteFile(path, "[Load]\nFieldsMaps=A=-1;ID;ID;;0,\"B C=-1;X;Y;;0\"\n");
  in.LoadFromFile(TMyIniFile(path), "Load");
  EXPECT_EQ(in.FieldsMaps,
            (std::vector<std::pair<std::string, std::string>>{{"A", "-1;ID;ID;;0"}, {"B C", "-1;X;Y;;0"}}));
}

}  // namespace
}  // namespace velmora
