// Sessions read back what was saved: which table pairs run, and the settings
// of a file whose main section is found by name.

#include <gtest/gtest.h>

#include "SessionTestSupport.h"
#include "base/Exception.h"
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

// The type and the models come from one main section, and the type keys must
// agree with each other and name a kind of conversion: otherwise the models
// made for the type would not be the ones the file describes (a stray
// "[Convert]" beside a garbled type once loaded N-to-N models under a
// one-to-one type, and comparing the session with its saved copy threw).
TEST_F(SessionSaveReloadTest, TypeAndModelsComeFromOneSectionOrTheFileIsRefusedByKey) {
  const std::string known = " (TableToTable, QueryToTable, TableSetToTable or TableSetToTableSet)";
  struct Case {
    const char* name;
    std::string text;
    std::string type;   // the loaded type, or empty when refused
    std::string error;  // the message after "Invalid value ", "<file>" standing for the path
  };
  const Case cases[] = {
      {"garbled.uld",
       "[Convert]\nConvertType=QueryToTable[Load]\nDestType=Table\n[Load]\nConvertType=TableSetToTab\n"
       "SourceType=TableSet\nDestType=TableSet\nSelectedItems=A\n",
       "",
       "\"TableSetToTab\" of key \"ConvertType\" in section [Load] of file \"<file>\": not a kind of conversion" +
           known},
      {"garbled2.ula",
       "[Load]\nConvertType=T\x9f\x96leSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n[Convert]\n"
       "ConvertType=TableToTable\n",
       "",
       "\"T\x9f\x96leSetToTableSet\" of key \"ConvertType\" in section [Load] of file \"<file>\": not a kind of "
       "conversion" +
           known},
      {"parts.uld", "[Load]\nConvertType=QueryToTable\nSourceType=TableSet\n", "",
       "\"TableSet\" of key \"SourceType\" in section [Load] of file \"<file>\": does not agree with ConvertType "
       "\"QueryToTable\", which makes it \"Query\""},
      {"ext.ula", "[Load]\nSourceType=Query\n", "",
       "\"Query\" of key \"SourceType\" in section [Load] of file \"<file>\": does not agree with the extension "
       "\".ula\" (TableSetToTableSet), which makes it \"TableSet\""},
      {"made.uld", "[Load]\nSourceType=Tab\nDestType=Table\n", "",
       "\"Tab\" of key \"SourceType\" in section [Load] of file \"<file>\": with DestType \"Table\" it makes no kind "
       "of conversion" +
           known},
      // The file's own ConvertType decides the missing parts, not the extension.
      {"query.uld", "[Load]\nConvertType=QueryToTable\nSql=select 1\n", "QueryToTable", ""},
      // "[ Load ]" is the main section even though the text search finds "[unload]" first.
      {"spaced.uld",
       "[Unload]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\n"
       "[ Load ]\nConvertType=TableToTable\nSourceTable=A\nDestTable=B\n",
       "TableToTable", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Dir.File(c.name);
    WriteFile(path, c.text);
    if (!c.error.empty()) {
      std::string expected = "Invalid value " + c.error;
      expected.replace(expected.find("<file>"), 6, path);
      try {
        Factory.LoadSession(path);
        ADD_FAILURE() << "loaded";
      } catch (const EInputError& e) {
        EXPECT_EQ(std::string(e.what()), expected);
      }
      continue;
    }
    auto session = Factory.LoadSession(path);
    EXPECT_EQ(session->ConvertTypeOptions().ConvertType, c.type);
    EXPECT_EQ(session->SectionName, "Load");
    std::string copy = Dir.File(std::string("copy-") + c.name);
    session->WriteModels(copy);
    EXPECT_TRUE(Factory.LoadSession(copy)->Equals(*session));
  }
  // A file that names no type and has no session extension is refused too.
  std::string ini = Dir.File("bare.ini");
  WriteFile(ini, "[Load]\nSourceTable=A\n");
  try {
    Factory.LoadSession(ini);
    ADD_FAILURE() << "loaded";
  } catch (const EInputError& e) {
    EXPECT_EQ(std::string(e.what()), "Session file \"" + ini +
                                         "\" does not say what kind of conversion it holds: section [Load] has no key "
                                         "\"ConvertType\", and \".ini\" is not the extension of a session file");
  }
}

// A session loaded from an older main section and saved to its own file
// reads back what was saved: the type it was completed to files it under
// "Load", which the loader then prefers.
TEST_F(SessionSaveReloadTest, ASessionOfAnOlderSectionSavedToItsFileReadsBackTheSave) {
  std::string path = Dir.File("old.uld");
  WriteFile(path, "[Unload]\nSourceType=Table\nDestType=Table\nSourceTable=A\nDestTable=B\n");
  auto session = Factory.LoadSession(path);
  dynamic_cast<TTableDestOptions&>(session->DestSetOptions().Dest()).SetTable("C");
  session->SaveToFile(path);
  auto back = Factory.LoadSession(path);
  EXPECT_EQ(dynamic_cast<TTableDestOptions&>(back->DestSetOptions().Dest()).Table(), "C");
  EXPECT_TRUE(back->Equals(*session));
  EXPECT_FALSE(session->IsChanged());
}

}  // namespace
}  // namespace velmora
