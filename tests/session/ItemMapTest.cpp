/*
 * Checks how a session turns its chosen source items and item map into one prepared item at a
 * time, and what it records about them. PrepareItem(i) selects the i-th item. It updates the
 * destination options in place: the writer flags, the target table, and the pending table
 * creation. The last test points XDG_DATA_HOME at a test folder and reads back the diagnostic copy
 * of the session's settings.
 */
#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "base/Exception.h"
#include "session/models/QuerySourceOptions.h"
#include "session/models/TableDestOptions.h"
#include "session/models/TableSourceOptions.h"

namespace velmora {
namespace {

class ItemMapTest : public test::SessionTest {};

TEST_F(ItemMapTest, SimilarTablesShareOneWriterFromTheFirstToTheLastItem) {
  auto s = NewSession("TableSetToTable");
  auto& set = dynamic_cast<TNItemSourceSetOptions&>(s->SourceSetOptions());
  auto& choice = dynamic_cast<TSchemaChoiceOptions&>(set.Choice());
  choice.SchemaOptions().Schema = "HIST";
  choice.ItemsOptions().Items = {"S2019", "S2020", "S2021"};
  ASSERT_EQ(s->ItemCount(), 3);
  TDestOptions& dest = s->DestSetOptions().Dest();
  // Only the first of the three items has FirstItem set, and only the third has LastItem; the
  // middle item has neither.
  const bool first[] = {true, false, false}, last[] = {false, false, true};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    s->PrepareItem(i);
    EXPECT_EQ(s->CurrentSourceItemName(), choice.GetItem(i));
    // KeepWriter stays true for every item, the last one included, because all three tables go
    // into the same target.
    EXPECT_TRUE(dest.KeepWriter);
    EXPECT_EQ(dest.FirstItem, first[i]);
    EXPECT_EQ(dest.LastItem, last[i]);
  }
}

TEST_F(ItemMapTest, OnlySelectedPairsRunAndToBeCreatedTakesTheSourceName) {
  auto s = NewSession("TableSetToTableSet");
  auto& choice =
      dynamic_cast<TSchemaChoiceOptions&>(dynamic_cast<TNItemSourceSetOptions&>(s->SourceSetOptions()).Choice());
  choice.ItemsOptions().Items = {"A", "B", "C"};
  auto& container =
      dynamic_cast<TSchemaContainOptions&>(dynamic_cast<TNItemDestSetOptions&>(s->DestSetOptions()).Container());
  container.TableNames = {"X"};  // what the target schema holds
  auto& map = dynamic_cast<TNToNItemMapOptions&>(s->ItemMapOptions());
  // The unselected B→Y pair is not counted, so ItemCount is 2 and index 1 is C. The "to be
  // created" target takes the source name C.
  map.Items = {{true, "A", "X"}, {false, "B", "Y"}, {true, "C", "to be created"}};
  auto& columns = dynamic_cast<TTableItemMapDestColumnOptions&>(map.DestColumns());
  auto& dest = dynamic_cast<TTableDestOptions&>(s->DestSetOptions().Dest());
  ASSERT_EQ(s->ItemCount(), 2);

  s->PrepareItem(0);
  EXPECT_EQ(s->CurrentSourceItemName(), "A");
  EXPECT_EQ(dest.Table(), "X");
  EXPECT_FALSE(columns.IsNewTable);
  EXPECT_TRUE(dest.ItemPrepared);

  s->PrepareItem(1);
  EXPECT_EQ(s->CurrentSourceItemName(), "C");
  EXPECT_EQ(dest.Table(), "C");
  EXPECT_TRUE(columns.IsNewTable);
  EXPECT_EQ(columns.PendingCreate().SourceTable, "C");
  // Index 2 lies past the two selected pairs, so preparing it throws.
  EXPECT_THROW(s->PrepareItem(2), Exception);
}

TEST_F(ItemMapTest, TheDiagnosticCopyOfARunGoesToTheDataFolder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Keeps the old value, so the variable can be restored or unset once the test ends.
  std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", Dir.File("data").c_str(), 1);
  auto s = NewSession("QueryToTable");
  dynamic_cast<TQuerySourceOptions&>(s->SourceSetOptions().Source()).SetSql("select 1\nfrom t");
  s->WriteDiagnosticCopy();
  std::string text = test::ReadFile(Dir.File("data") + "/Quillbay/Velmora/recent.ulq");
  EXPECT_NE(text.find("ConvertType=QueryToTable"), std::string::npos);
  // The line feed in the SQL is written as {<lf>}, so the value stays on one line of the session
  // text.
  EXPECT_NE(text.find("Sql=select 1{<lf>}from t"), std::string::npos);
  if (old) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace velmora
