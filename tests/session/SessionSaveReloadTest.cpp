// Sessions read back what was saved: which table pairs run, and the settings
// of a file whose main section is found by name.

#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "session/models/ItemMapOptions.h"
#include "session/models/QuerySourceOptions.h"
#include "session/models/TableDestOptions.h"

namespace velmora {
namespace {

using test::WriteFile;

class SessionSaveReloadTest : public test::SessionTest {};

TEST_F(SessionSaveReloadTest, SelectedPairsSurviveSaveAndReload) {
  struct Case {
    const char* tableMaps;  // nullptr: no "TableMaps" key
    int items;
  };
  const Case cases[] = {
      {"0;A;A|0;B;B", 0},  // every pair left out: the session copies nothing
      {"-1;A;X|0;B;Y", 1},
      {nullptr, 2},  // no pairs stored: every chosen table, named alike
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tableMaps ? c.tableMaps : "(none)");
    std::string path = Dir.File("s.ula");
    std::string text =
        "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSelectedItems=A,B\n";
    if (c.tableMaps) text += std::string("TableMaps=") + c.tableMaps + "\n";
    WriteFile(path, text);
    auto session = Factory.LoadSession(path);
    EXPECT_EQ(session->ItemCount(), c.items);

    std::string copy = Dir.File("copy.ula");
    session->WriteModels(copy);
    auto back = Factory.LoadSession(copy);
    EXPECT_EQ(back->ItemCount(), c.items);
    EXPECT_TRUE(back->Equals(*session));
  }
}

// A file without the type's own main section is read from the main section it
// has, even when a value names another one ("select [Import] ...").
TEST_F(SessionSaveReloadTest, MainSectionNamedInsideAValueDoesNotHideTheRealOne) {
  // The extension names another type: the file's own must win.
  std::string path = Dir.File("q.uld");
  WriteFile(path,
            "[Convert]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
            "Sql=select [Import] from t\nDestTable=T\n");
  auto session = Factory.LoadSession(path);
  EXPECT_EQ(session->ConvertTypeOptions().ConvertType, "QueryToTable");
  auto& query = dynamic_cast<TQuerySourceOptions&>(session->SourceSetOptions().Source());
  EXPECT_EQ(query.Sql(), "select [Import] from t");
  EXPECT_EQ(dynamic_cast<TTableDestOptions&>(session->DestSetOptions().Dest()).Table(), "T");
}

// Without "ConvertType" the type is made of the parts the file names, whatever
// the extension: the models were made for those parts, and a save keeps them.
TEST_F(SessionSaveReloadTest, TypeWithoutConvertTypeComesFromTheNamedParts) {
  for (const char* name : {"s.ini", "s.uld"}) {
    SCOPED_TRACE(name);
    std::string path = Dir.File(name);
    WriteFile(path, "[Unload]\nSourceType=TableSet\nDestType=TableSet\nSelectedItems=A,B\n");
    auto session = Factory.LoadSession(path);
    EXPECT_EQ(session->ConvertTypeOptions().ConvertType, "TableSetToTableSet");
    EXPECT_EQ(session->ItemCount(), 2);
    std::string copy = Dir.File(std::string("copy-") + name);
    session->WriteModels(copy);
    auto back = Factory.LoadSession(copy);
    EXPECT_TRUE(back->Equals(*session));
    EXPECT_EQ(back->ItemCount(), 2);
  }
}

// An update key is read only with the load types that use it, as it is saved.
TEST_F(SessionSaveReloadTest, UpdateKeyOnlyWithTheLoadTypesThatUseIt) {
  struct Case {
    const char* loadType;
    const char* key;
  } cases[] = {{"Append", ""}, {"1", ""}, {"Upsert", "ID"}, {"2", "ID"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loadType);
    std::string path = Dir.File("t.uld");
    WriteFile(path, std::string("[Load]\nConvertType=TableToTable\nSourceTable=A\nDestTable=B\nLoadType=") +
                        c.loadType + "\nUpdateKey=ID\n");
    auto session = Factory.LoadSession(path);
    auto& dest = dynamic_cast<TTableDestOptions&>(session->DestSetOptions().Dest());
    EXPECT_EQ(dest.TableOptions().UpdateKey, c.key);
    std::string copy = Dir.File("copy.uld");
    session->WriteModels(copy);
    EXPECT_TRUE(Factory.LoadSession(copy)->Equals(*session));
  }
}

// A main section header that the text search does not see ("[ Load ]") still
// gives the type, so that the models fit it.
TEST_F(SessionSaveReloadTest, TypeComesFromTheHeaderTheIniReaderSees) {
  std::string path = Dir.File("spaced.ula");
  WriteFile(path, "[ Load ]\nSourceType=Table\nDestType=Table\nSourceTable=A\nDestTable=B\n");
  auto session = Factory.LoadSession(path);
  EXPECT_EQ(session->ConvertTypeOptions().ConvertType, "TableToTable");
  EXPECT_EQ(session->ItemCount(), 1);
  std::string copy = Dir.File("copy.ula");
  session->WriteModels(copy);
  EXPECT_TRUE(Factory.LoadSession(copy)->Equals(*session));
}

}  // namespace
}  // namespace velmora
