/*
 * Checks that session files written by SaveToFile and read by Factory.LoadSession give back the
 * same session for each of the four conversion types. It also checks that hand-written files using
 * current, older or malformed keys either load as expected or are refused with an error that names
 * the problem. FillSession finds the models a session carries through dynamic_cast and sets each
 * to a non-default value, so one filler serves every type. Further tests cover what a save keeps
 * or changes: the .bak copy, text that no model writes, file mode, stale keys, query line breaks
 * and the recent-files list of each type.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "SessionTestSupport.h"
#include "base/Exception.h"
#include "base/SettingsStore.h"
#include "session/RecentFilesList.h"
#include "session/models/QuerySourceOptions.h"
#include "session/models/TableDestOptions.h"
#include "session/models/TableSourceOptions.h"

namespace velmora {
namespace {

using test::ReadFile;
using test::WriteFile;

// Uses SessionTest's Dir, Factory and NewSession unchanged; the tests write their files under Dir.
class SessionFileTest : public test::SessionTest {};

// Fills every saved setting of a session with something other than its default.
void FillSession(TConvertSession& s) {
  // Read once to choose between the N-to-N container and map models and the single table
  // destination further down.
  const auto& type = s.ConvertTypeOptions();
  TSourceOptions& source = s.SourceSetOptions().Source();
  source.MapColumns = true;
  // Columns are chosen with index 2 before index 0, out of ascending order, so the saved selection
  // is not a sorted one.
  source.ChooseColumn(2, "C");
  source.ChooseColumn(0, "A");
  // Each dynamic_cast gives null for the other source kind, so a table source gets a schema and
  // name, a query source gets SQL, and neither gets both.
  if (auto* table = dynamic_cast<TTableSourceOptions*>(&source)) {
    table->SetSchema("SALES");
    table->SetItemName("ORDERS");
    table->SchemaOptions().ShowViews = true;
  }
  // Holds all three line breaks (CR LF, LF and a lone CR), which the file stores as three
  // different markers.
  if (auto* query = dynamic_cast<TQuerySourceOptions*>(&source)) query->SetSql("select a,\r\n b\n from t\r where 1=1");
  // Only set sessions have a schema choice. "ORDER LINES" holds a space and "A,B" holds a comma,
  // and both must come back as single items of the three-item list.
  if (auto* set = dynamic_cast<TNItemSourceSetOptions*>(&s.SourceSetOptions())) {
    auto& choice = dynamic_cast<TSchemaChoiceOptions&>(set->Choice());
    choice.SchemaOptions().Schema = "SALES";
    choice.ItemsOptions().Items = {"ORDERS", "ORDER LINES", "A,B"};
  }
  // N-to-N sessions fill the schema container and the per-table maps. The else branch casts to
  // TTableDestOptions, which throws std::bad_cast for any other destination.
  if (type.IsNToN()) {
    auto& set = dynamic_cast<TNItemDestSetOptions&>(s.DestSetOptions());
    auto& container = dynamic_cast<TSchemaContainOptions&>(set.Container());
    container.SchemaOptions().Schema = "dbo";
    container.BatchOptions().LoadType = "Append";
    auto& map = dynamic_cast<TNToNItemMapOptions&>(s.ItemMapOptions());
    // Both "ORDER LINES" and "A,B" are mapped, so the map keeps names with spaces and commas. The
    // FieldsMaps values are kept as opaque strings, keyed by source table.
    map.Items = {{true, "ORDERS", "ORDERS_COPY"}, {true, "ORDER LINES", "To Be Created"}, {true, "A,B", "AB"}};
    auto& columns = dynamic_cast<TTableItemMapDestColumnOptions&>(map.DestColumns());
    columns.FieldsMaps = {{"ORDERS", "-1;ID;ID;;0|0;NOTE;;;0"}, {"A,B", "-1;X,Y;XY;;0"}};
  } else {
    auto& dest = dynamic_cast<TTableDestOptions&>(s.DestSetOptions().Dest());
    dest.SetSchema("dbo");
    dest.SetTable("ORDERS_COPY");
    // Upsert with an update key, a SQL file and an encoding gives every single-table destination
    // setting a non-default value.
    dest.TableOptions().LoadType = "Upsert";
    dest.TableOptions().UpdateKey = "ID";
    dest.TableOptions().SaveToSqlFile = "/tmp/out.sql";
    dest.TableOptions().SqlToSqlEncoding = "UTF-8";
    dest.SetTableColumns({{"ID", "INT", ftInteger}, {"MADE", "DATETIME", ftDateTime}});
    // Destination items are added by column name in the reverse of the column order set above.
    dest.AddDestItem({"MADE", "yyyy-mm-dd", "", false});
    dest.AddDestItem({"ID", "", "N/A", false});
  }
  s.RowsSelectOptions().LoadRowsType = "Part";
  // 3000000000 is beyond the 32-bit int range, so the round trip checks that LoadRows is held as a
  // 64-bit value.
  s.RowsSelectOptions().LoadRows = 3000000000LL;
  s.RowsSelectOptions().SkipRows = 10;
  // Zero here lets the test below set 3 and see a difference. SavingKeepsABackup looks for
  // "ErrorsToAllow=0" in the saved text.
  s.MiscOptions().ErrorsToAllow = 0;
  // A path with a space checks that the value is stored unquoted and read back whole.
  s.MiscOptions().LogFile = "/var/log/velmora run.log";
}

// For each type, checks the default extension and the "Load" section, then save and reload,
// equality both ways, a clean IsChanged, and finally that one changed setting breaks equality.
TEST_F(SessionFileTest, EverySessionTypeSavesAndReloadsEqual) {
  const std::pair<const char*, const char*> types[] = {
      {"TableToTable", "uld"}, {"QueryToTable", "ulq"}, {"TableSetToTable", "uls"}, {"TableSetToTableSet", "ula"}};
  for (const auto& [type, ext] : types) {
    SCOPED_TRACE(type);
    auto session = NewSession(type);
    EXPECT_EQ(session->DefaultExt, ext);
    EXPECT_EQ(session->SectionName, "Load");
    FillSession(*session);
    std::string path = Dir.File(std::string("s.") + ext);
    session->SaveToFile(path);
    auto loaded = Factory.LoadSession(path);
    EXPECT_EQ(loaded->ConvertTypeOptions().ConvertType, type);
    // Compared in both directions, so a comparison that looks only at the left side's settings
    // cannot pass alone.
    EXPECT_TRUE(loaded->Equals(*session));
    EXPECT_TRUE(session->Equals(*loaded));
    EXPECT_FALSE(loaded->IsChanged());
    // One setting changed is seen.
    loaded->MiscOptions().ErrorsToAllow = 3;
    EXPECT_FALSE(loaded->Equals(*session));
    EXPECT_TRUE(loaded->IsChanged());
  }
}

// Sessions of different types compare unequal even with every setting at its default. A session
// that was never saved counts as changed.
TEST_F(SessionFileTest, SessionsOfDifferentTypesAreNotEqual) {
  auto a = NewSession("TableToTable");
  auto b = NewSession("QueryToTable");
  EXPECT_FALSE(a->Equals(*b));
  EXPECT_TRUE(NewSession("TableToTable")->IsChanged());  // never saved
}

// CR LF line ends and the current keys. Columns=4|2 loads as indexes {3, 1}, so the file holds
// 1-based numbers. LoadType=2 reads as "Update". DestFields entries split on '|' into
// name;type;format;NULL marker, so D gets "yyyy-mm-dd" and B gets the marker "NULL".
TEST_F(SessionFileTest, HandWrittenTableSessionLoadsWithTheDocumentedKeys) {
  std::string path = Dir.File("hand.uld");
  WriteFile(path,
            "[Load]\r\n"
            "ConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\nSourceStoreType=\r\n"
            "Columns=4|2\r\nSelectedColumnNames=D|B\r\nMapColumns=1\r\n"
            "SourceSchema=SALES\r\nShowViews=0\r\nSourceTable=ORDERS\r\n"
            "DestSchema=dbo\r\nDestTable=T\r\nLoadType=2\r\nUpdateKey=ID\r\n"
            "SaveToSqlFile=\r\nSqlToSqlEncoding=\r\n"
            "DestFields=D;DATETIME;yyyy-mm-dd;|B;VARCHAR(10);;NULL\r\n"
            "LoadRowsType=Part\r\nLoadRows=5\r\nSkipRows=10\r\n"
            "ErrorsToAllow=3\r\nLogFile=/tmp/run.log\r\n");
  auto s = Factory.LoadSession(path);
  auto& source = dynamic_cast<TTableSourceOptions&>(s->SourceSetOptions().Source());
  EXPECT_EQ(source.SelectedColumnIndexes, (std::vector<int>{3, 1}));
  EXPECT_EQ(source.SelectedColumnNames, (std::vector<std::string>{"D", "B"}));
  EXPECT_TRUE(source.MapColumns);
  EXPECT_EQ(source.Schema(), "SALES");
  EXPECT_EQ(source.Table(), "ORDERS");
  auto& dest = dynamic_cast<TTableDestOptions&>(s->DestSetOptions().Dest());
  EXPECT_EQ(dest.Schema(), "dbo");
  EXPECT_EQ(dest.Table(), "T");
  EXPECT_EQ(dest.TableOptions().LoadType, "Update");
  EXPECT_EQ(dest.TableOptions().UpdateKey, "ID");
  EXPECT_EQ(dest.DestFieldNames, (std::vector<std::string>{"D", "B"}));
  EXPECT_EQ(dest.GetDateFormat(0), "yyyy-mm-dd");
  EXPECT_EQ(dest.GetNullIf(1), "NULL");
  EXPECT_EQ(s->RowsSelectOptions().SkipRows, 10);
  EXPECT_EQ(s->MiscOptions().ErrorsToAllow, 3);
  // A TableToTable session always counts as one item.
  EXPECT_EQ(s->ItemCount(), 1);
}

// SourceSchema is present but empty, so the older key Schema=S1 is used instead. Older Fields
// entries split on ',' rather than ';'.
TEST_F(SessionFileTest, OlderKeyNamesAreReadWhenTheCurrentOnesAreEmpty) {
  std::string path = Dir.File("old.uld");
  WriteFile(path,
            "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
            "Schema=S1\nTable=T1\nSourceSchema=\nFields=A,INT,,-|B,DATE,,\n");
  auto s = Factory.LoadSession(path);
  auto& source = dynamic_cast<TTableSourceOptions&>(s->SourceSetOptions().Source());
  auto& dest = dynamic_cast<TTableDestOptions&>(s->DestSetOptions().Dest());
  EXPECT_EQ(source.Schema(), "S1");
  EXPECT_EQ(source.Table(), "T1");
  EXPECT_EQ(dest.Schema(), "S1");  // both sides fall back to the one "Schema"
  EXPECT_EQ(dest.Table(), "T1");
  EXPECT_EQ(dest.DestFieldNames, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(dest.GetNullIf(0), "-");  // three parts: name, type, NULL marker
  EXPECT_EQ(dest.GetDateFormat(0), "");
  EXPECT_EQ(dest.TableOptions().LoadType, "Append");  // no "LoadType": 0
}

// "A;INT" has two parts, fewer than a destination entry needs. rfind(..., 0) == 0 checks that the
// message begins with the model name and the faulty entry.
TEST_F(SessionFileTest, ADestinationEntryOfTwoPartsStopsLoading) {
  std::string path = Dir.File("bad.uld");
  WriteFile(path, "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nDestFields=A;INT|B\n");
  try {
    Factory.LoadSession(path);
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("TTableDestOptions.LoadFromFile, Parse Fields Error.\r\nEntry \"A;INT\"", 0),
              0u)
        << e.what();
  }
}

// ID appears three times. GetDateFormat(2) gives "dd.mm.yyyy", which comes from index 1, the first
// ID entry. GetNullIf(1) gives "N/A", which comes from index 2, although index 1 has no marker of
// its own.
TEST_F(SessionFileTest, ATargetColumnNamedTwiceSavesAndReloadsAsItself) {
  // Formats and NULL markers go by column name: the first entry of each wins.
  std::string path = Dir.File("twice.uld");
  WriteFile(path,
            "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nDestTable=T\n"
            "DestFields=D;DATE;yyyy-mm-dd;|ID;INT;dd.mm.yyyy;|ID;INT;;N/A|ID;INT;;-\n");
  auto s = Factory.LoadSession(path);
  auto& dest = dynamic_cast<TTableDestOptions&>(s->DestSetOptions().Dest());
  EXPECT_EQ(dest.DestFieldNames, (std::vector<std::string>{"D", "ID", "ID", "ID"}));
  EXPECT_EQ(dest.GetDateFormat(2), "dd.mm.yyyy");
  EXPECT_EQ(dest.GetNullIf(1), "N/A");
  // Saving and reloading keeps all four entries, duplicates included, so the reloaded copy equals
  // the loaded one.
  std::string copy = Dir.File("twice-copy.uld");
  s->SaveToFile(copy);
  EXPECT_TRUE(Factory.LoadSession(copy)->Equals(*s));
}

// In the .uls file, the quoted "SALES 2021" keeps its space and gives three items. The single
// source then points at the first of them.
TEST_F(SessionFileTest, HandWrittenSetSessionsLoad) {
  std::string uls = Dir.File("similar.uls");
  WriteFile(uls,
            "[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\n"
            "SourceSchema=HIST\nSelectedItems=SALES_2019,SALES_2020,\"SALES 2021\"\nDestTable=SALES\n");
  auto n1 = Factory.LoadSession(uls);
  auto& set = dynamic_cast<TNItemSourceSetOptions&>(n1->SourceSetOptions());
  EXPECT_EQ(set.SetType(), "SetTypeNTo1");
  EXPECT_EQ(set.Choice().GetItems(), (std::vector<std::string>{"SALES_2019", "SALES_2020", "SALES 2021"}));
  EXPECT_EQ(n1->ItemCount(), 3);
  EXPECT_EQ(set.Source().GetItemName(), "SALES_2019");  // pointed at the first item

  // In the .ula file, TableMaps entries are flag;source;target. B's entry has flag 0 and is left
  // out, so Items[1] is C.
  std::string ula = Dir.File("all.ula");
  WriteFile(ula,
            "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
            "SourceSchema=SALES\nTables=A,B,C\nDestSchema=dbo\nLoadType=0\n"
            "TableMaps=-1;A;X|0;B;Y|-1;C;To Be Created\nFieldsMaps=A=-1;ID;ID\n");
  auto nn = Factory.LoadSession(ula);
  auto& map = dynamic_cast<TNToNItemMapOptions&>(nn->ItemMapOptions());
  ASSERT_EQ(map.Items.size(), 2u);  // B is not selected
  EXPECT_EQ(map.Items[1], (TItemMapItem{true, "C", "To Be Created"}));
  EXPECT_EQ(map.GetItemCount(), 2);
  auto& container =
      dynamic_cast<TSchemaContainOptions&>(dynamic_cast<TNItemDestSetOptions&>(nn->DestSetOptions()).Container());
  EXPECT_EQ(container.LoadType(), "Replace");  // the schema dialog's older numbering: 0 is Replace
  EXPECT_EQ(dynamic_cast<TTableItemMapDestColumnOptions&>(map.DestColumns()).FieldsMapOf("A"), "-1;ID;ID");
  // An index past the two mapped items throws an Exception that names the index.
  try {
    map.GetOriginIndex(5);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "TNToNItemMapOptions.GetOriginIndex(5)");
  }

  // The older key "SelectedTables" names the chosen tables as well as the
  // mapped ones, so that the session saves and reloads as itself.
  std::string older = Dir.File("older.ula");
  WriteFile(older,
            "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
            "SourceSchema=SALES\nSelectedTables=A,B\n");
  // The SelectedTables choice written back by SaveToFile overwrites the same file, and the next
  // load must equal the first one.
  auto o = Factory.LoadSession(older);
  auto& chosen = dynamic_cast<TNItemSourceSetOptions&>(o->SourceSetOptions());
  EXPECT_EQ(chosen.Choice().GetItems(), (std::vector<std::string>{"A", "B"}));
  o->SaveToFile(older);
  auto again = Factory.LoadSession(older);
  EXPECT_TRUE(again->Equals(*o));
}

// A file without its main section would run with every setting at its
// default: nothing, reported as a success. It is refused, naming the section
// it lacks and those it has, so that a misspelt header is seen at once.
TEST_F(SessionFileTest, MissingMainSectionIsRefusedByName) {
  // file gives the name and so the extension; says is the text expected after the quoted path.
  struct Case {
    const char* file;
    const char* text;
    const char* says;
  } cases[] = {
      {"typo.uls", "[Lead]\nConvertType=TableSetToTable\n[SourceDB]\nDBType=DB2\n",
       "has no main section [Load]; its sections are [Lead], [SourceDB]"},
      {"typo.uld", "[Lead]\nConvertType=TableToTable\nSourceTable=T\n",
       "has no main section [Load]; its sections are [Lead]"},
      {"logon.ula", "[SourceDB]\nDBType=DB2\n", "has no main section [Load]; its sections are [SourceDB]"},
      {"blank.ulq", "", "has no main section [Load]; it has no section at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = Dir.File(c.file);
    WriteFile(path, c.text);
    // IsSessionFile goes by extension only, so even the blank .ulq passes. The refusal checked
    // next comes from LoadSession itself.
    ASSERT_TRUE(Factory.IsSessionFile(path));
    try {
      Factory.LoadSession(path);
      FAIL() << "loaded";
    } catch (const EInputError& e) {
      EXPECT_EQ(std::string(e.what()), "Session file \"" + path + "\" " + c.says);
    }
  }
  // The extension match is case-sensitive (".ULD" is refused), and a name without an extension is
  // refused too.
  EXPECT_FALSE(Factory.IsSessionFile(Dir.File("upper.ULD")));
  EXPECT_FALSE(Factory.IsSessionFile(Dir.File("noext")));
}

// A path that does not exist is refused with its path quoted. A file whose main section is
// [Unload] instead of [Load] still loads.
TEST_F(SessionFileTest, AMissingFileIsRefusedAndAnOlderMainSectionIsRead) {
  try {
    Factory.LoadSession(Dir.File("gone.uld"));
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_EQ(std::string(e.what()), "Session file \"" + Dir.File("gone.uld") + "\" does not exist");
  }
  std::string path = Dir.File("older.uld");
  // SelectedFields is an older key: a comma list of quoted names that loads as names B then A.
  WriteFile(path,
            "[Unload]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceTable=T\n"
            "SelectedFields=\"B\",\"A\"\nErrorsToAllow=7\n");
  auto s = Factory.LoadSession(path);
  auto& source = dynamic_cast<TTableSourceOptions&>(s->SourceSetOptions().Source());
  EXPECT_EQ(source.Table(), "T");
  EXPECT_EQ(source.SelectedColumnNames, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(s->MiscOptions().ErrorsToAllow, 7);
  std::remove(path.c_str());
  // Once its file is deleted, a loaded session counts as changed.
  EXPECT_TRUE(s->IsChanged());  // its file is gone
}

// The hand-written file has a comment line, a [SourceDB] section and an unknown key, Custom. The
// save copies it byte for byte to .bak and keeps all three in the new text.
TEST_F(SessionFileTest, SavingKeepsABackupAndEverythingNoModelWrites) {
  std::string path = Dir.File("keep.uld");
  const std::string before =
      "; written by hand\n[SourceDB]\nDBType=DB2\nPassword=secret\n[Load]\nConvertType=TableToTable\nCustom=kept\n";
  WriteFile(path, before);
  ::chmod(path.c_str(), 0644);
  auto s = NewSession("TableToTable");
  FillSession(*s);
  s->SaveToFile(path);
  EXPECT_EQ(ReadFile(path + ".bak"), before);
  std::string after = ReadFile(path);
  EXPECT_NE(after.find("; written by hand\n[SourceDB]\nDBType=DB2\nPassword=secret\n"), std::string::npos);
  EXPECT_NE(after.find("Custom=kept"), std::string::npos);
  EXPECT_NE(after.find("ErrorsToAllow=0"), std::string::npos);
  // A file with logon settings (passwords) is kept private, and so is its copy.
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The second save copies the 0600 file to .bak, so the backup's mode is checked on a file that a
  // save produced.
  s->SaveToFile(path);
  ASSERT_EQ(::stat((path + ".bak").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Update is written as LoadType=2 together with UpdateKey. Switching to Append with an empty key
// removes the UpdateKey line entirely rather than leaving "UpdateKey=". The save also clears
// IsChanged.
TEST_F(SessionFileTest, StaleKeysOfAnEarlierLoadTypeAreRemoved) {
  std::string path = Dir.File("lt.uld");
  auto s = NewSession("TableToTable");
  auto& dest = dynamic_cast<TTableDestOptions&>(s->DestSetOptions().Dest());
  dest.TableOptions().LoadType = "Update";
  dest.TableOptions().UpdateKey = "ID";
  s->SaveToFile(path);
  EXPECT_NE(ReadFile(path).find("LoadType=2\nUpdateKey=ID\n"), std::string::npos);
  dest.TableOptions().LoadType = "Append";
  dest.TableOptions().UpdateKey.clear();
  s->SaveToFile(path);
  EXPECT_EQ(ReadFile(path).find("UpdateKey"), std::string::npos);
  EXPECT_FALSE(s->IsChanged());
  dest.TableOptions().LoadType = "";
  s->SaveToFile(path);  // an empty load type is saved as Replace
  EXPECT_NE(ReadFile(path).find("LoadType=1\n"), std::string::npos);
}

// Each break gets its own marker: CR LF is {<br>}, LF is {<lf>}, CR is {<cr>}. In "mixed",
// "a\n\r\nb\r" must read as LF then CR LF, not as LF CR then LF, and the trailing lone CR must
// stay a CR.
TEST_F(SessionFileTest, LineBreaksOfQueriesSurviveAndOlderFilesReadAsBefore) {
  struct Case {
    const char* name;
    std::string text, encoded;
  } cases[] = {
      {"crlf", "select 1\r\nfrom t", "select 1{<br>}from t"},
      {"lf", "select 1\nfrom t", "select 1{<lf>}from t"},
      {"cr", "select 1\rfrom t", "select 1{<cr>}from t"},
      {"mixed", "a\n\r\nb\r", "a{<lf>}{<br>}b{<cr>}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ini::EncodeLineBreaks(c.text), c.encoded);
    EXPECT_EQ(ini::DecodeLineBreaks(c.encoded), c.text);
    auto s = NewSession("QueryToTable");
    dynamic_cast<TQuerySourceOptions&>(s->SourceSetOptions().Source()).SetSql(c.text);
    std::string path = Dir.File(std::string(c.name) + ".ulq");
    s->SaveToFile(path);
    // The Sql key holds the encoded text on one line, followed by the line end.
    EXPECT_NE(ReadFile(path).find("Sql=" + c.encoded + "\n"), std::string::npos);
    auto loaded = Factory.LoadSession(path);
    EXPECT_EQ(dynamic_cast<TQuerySourceOptions&>(loaded->SourceSetOptions().Source()).Sql(), c.text);
  }
  // An older file: "{<br>}" stands for CR LF, also where the user typed it.
  std::string old = Dir.File("old.ulq");
  // This older file uses CR LF line ends, and its SQL ends in ';'.
  WriteFile(
      old, "[Load]\r\nConvertType=QueryToTable\r\nSourceType=Query\r\nDestType=Table\r\nSql=select 1{<br>}from t;\r\n");
  auto s = Factory.LoadSession(old);
  auto& query = dynamic_cast<TQuerySourceOptions&>(s->SourceSetOptions().Source());
  EXPECT_EQ(query.Sql(), "select 1\r\nfrom t;");
  // ReaderSql drops the trailing ';': "select 1\r\nfrom t;" becomes "select 1\r\nfrom t".
  EXPECT_EQ(query.ReaderSql(), "select 1\r\nfrom t");
}

// A table name containing LF cannot be written as a key=value line. The save throws EInputError
// naming the key and section, and the file on disk keeps its old bytes.
TEST_F(SessionFileTest, AValueTheFileCannotHoldIsRefusedNamingTheKeyAndTheFileStays) {
  std::string path = Dir.File("x.uld");
  const std::string before = "[Load]\nConvertType=TableToTable\nDestTable=OLD\n";
  WriteFile(path, before);
  auto s = NewSession("TableToTable");
  dynamic_cast<TTableDestOptions&>(s->DestSetOptions().Dest()).SetTable("T\nX");
  try {
    s->SaveToFile(path);
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot store key \"DestTable\" of section [Load]"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(ReadFile(path), before);
}

// Saving a, then b, then loading a leaves a first in the "QuerySessions" list and as File0 in the
// stored settings.
TEST_F(SessionFileTest, SavedAndLoadedFilesGoToTheRecentListOfTheirType) {
  auto s = NewSession("QueryToTable");
  std::string a = Dir.File("a.ulq"), b = Dir.File("b.ulq");
  s->SaveToFile(a);
  s->SaveToFile(b);
  Factory.LoadSession(a);
  TRecentFilesList list;
  list.SetKey(TRecentFilesList::KeyOf("QuerySessions"));
  EXPECT_EQ(list.Files(), (std::vector<std::string>{a, b}));
  EXPECT_EQ(ReadRegString("Software\\Quillbay\\Velmora\\QuerySessions", "File0"), a);
}

// The description names the source as schema.table and the destination as its table, joined by CR
// LF. The DB parts are empty in this session.
TEST_F(SessionFileTest, DescriptionAndEmptiness) {
  auto s = NewSession("TableToTable");
  auto& dest = dynamic_cast<TTableDestOptions&>(s->DestSetOptions().Dest());
  auto& source = dynamic_cast<TTableSourceOptions&>(s->SourceSetOptions().Source());
  source.SetSchema("S");
  source.SetItemName("T");
  dest.SetTable("U");
  EXPECT_EQ(s->GetDescription(), "From : DB: , Table: S.T\r\nTo : DB: , Table: U");
  EXPECT_FALSE(s->IsEmpty());
  EXPECT_EQ(s->GetDisplayName(), s->GetDescription());
  auto set = NewSession("TableSetToTableSet");
  // A table-set-to-table-set session with no tables chosen is empty.
  EXPECT_TRUE(set->IsEmpty());  // no tables chosen
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// With ShowViews set to true, the reloaded choice must still show true, even though two models
// write that setting.
TEST_F(SessionFileTest, TheSetsShowViewsChoiceIsKeptThoughTwoModelsWriteIt) {
  auto s = NewSession("TableSetToTable");
  auto& set = dynamic_cast<TNItemSourceSetOptions&>(s->SourceSetOptions());
  auto& choice = dynamic_cast<TSchemaChoiceOptions&>(set.Choice());
  choice.SchemaOptions().Schema = "HIST";
  choice.SchemaOptions().ShowViews = true;
  choice.ItemsOptions().Items = {"V1"};
  std::string path = Dir.File("views.uls");
  s->SaveToFile(path);
  auto loaded = Factory.LoadSession(path);
  auto& loadedChoice =
      dynamic_cast<TSchemaChoiceOptions&>(dynamic_cast<TNItemSourceSetOptions&>(loaded->SourceSetOptions()).Choice());
  EXPECT_TRUE(loadedChoice.SchemaOptions().ShowViews);
  EXPECT_EQ(loadedChoice.Schema(), "HIST");
}

}  // namespace
}  // namespace velmora
