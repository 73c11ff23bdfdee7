// The option models against real databases: a SQLite file and a schema of
// its own on the test PostgreSQL server, reached as the program reaches them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <new>

#include "SessionTestSupport.h"
#include "base/DBGlobalStore.h"
#include "base/Exception.h"
#include "dbaccess/DBClassInit.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBQuery.h"
#include "schema/SchemaClassInit.h"
#include "schema/TableStruct.h"
#include "session/DictionaryDatabaseSide.h"
#include "session/FieldMapper.h"
#include "session/models/DatabaseSide.h"
#include "session/models/QuerySourceOptions.h"
#include "session/models/TableDestOptions.h"
#include "session/models/TableSourceOptions.h"

namespace velmora {
namespace {

// Gives each PostgreSQL test its own schema "vs_<pid>_<n>".
std::atomic<int> g_counter{0};

// One factory serves as both source and destination, either on a fresh SQLite file or on a fresh
// PostgreSQL schema.
class DatabaseSideTest : public test::SessionTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    test::SessionTest::SetUp();
    RegisterDBAccessClasses();
    RegisterSchemaClasses();
    Kind = GetParam();
    if (Kind == "Postgres") {
      std::string why;
      if (!test::PgAvailable(&why)) {
        if (test::PgRequired()) FAIL() << why;
        GTEST_SKIP() << "PostgreSQL test server not running: " << why;
      }
    }
    Factory_ = std::make_unique<TDBObjectFactory>(Kind);
    TCmdParams pairs;
    if (Kind == "Sqlite") {
      test::WriteFile(Dir.File("src.db"), "");
      pairs = {"sqlite_database=" + Dir.File("src.db")};
      Schema = "main";
    } else {
      test::PgParams pg = test::TestPg();
      pairs = {"pg_server=" + pg.host, "pg_port=" + pg.port, "pg_database=" + pg.database, "pg_username=" + pg.user,
               "pg_password=" + pg.password};
      Schema = "vs_" + std::to_string(::getpid()) + "_" + std::to_string(g_counter++);
    }
    // ASSERT stops SetUp, and so the test, when logon fails.
    ASSERT_TRUE(Factory_->GetLogon().LogonFromCmdParams(pairs));
    if (Kind == "Postgres") {
      // Dropping first clears a schema of the same name left by an earlier run.
      Exec("drop schema if exists " + Schema + " cascade");
      Exec("create schema " + Schema);
    }
    // New models start at this schema; the test of table sources checks this.
    Factory_->GetDictionary().CurrentSchema = Schema;
    // Both sides are this database, as the application's global store holds it.
    SourceDBObjectFactory = Factory_.get();
    DestDBObjectFactory = Factory_.get();
  }
  void TearDown() override {
    SourceDBObjectFactory = nullptr;
    DestDBObjectFactory = nullptr;
    // Factory_ is null when SetUp skipped or failed before creating it.
    if (Factory_ && Kind == "Postgres") {
      try {
        Exec("drop schema if exists " + Schema + " cascade");
      } catch (...) {
      }
    }
    Factory_.reset();
    test::SessionTest::TearDown();
  }
  void Exec(const std::string& sql) { Factory_->GetConnection().ExecSQL(sql); }
  // Qualifies a table name with the test's schema.
  std::string Q(const std::string& table) { return Schema + "." + table; }
  void MakeOrders(const std::string& columns) { Exec("create table " + Q("orders") + " (" + columns + ")"); }

  std::string Kind, Schema;
  std::unique_ptr<TDBObjectFactory> Factory_;
};

TEST_P(DatabaseSideTest, ATableSourceReadsItsColumnsAndSampleAndBuildsItsSelect) {
  MakeOrders("id integer, note varchar(20), made date");
  // Twelve rows, with days zero-padded below 10 so the dates read 2024-01-01 to 2024-01-12.
  for (int i = 1; i <= 12; ++i) {
    Exec("insert into " + Q("orders") + " values (" + std::to_string(i) + ", 'n" + std::to_string(i) + "', '2024-01-" +
         (i < 10 ? "0" : "") + std::to_string(i) + "')");
  }
  TTableSourceOptions source;
  EXPECT_EQ(source.Schema(), Schema);  // a new model starts at the connection's schema
  source.SetItemName("orders");
  // The order of calls sets the selection order: "made" (index 2) before "id" (index 0).
  // TableStruct and the select follow that order.
  source.ChooseColumn(2, "made");
  source.ChooseColumn(0, "id");
  source.Prepare();
  EXPECT_EQ(source.OriginColumnNames, (std::vector<std::string>{"id", "note", "made"}));
  // Twelve rows exist but the sample holds 10, so the sample stops at 10 rows.
  ASSERT_EQ(source.SampleRows.size(), 10u);
  EXPECT_EQ(source.SampleRows[0][1], "n1");
  ASSERT_EQ(source.TableStruct.size(), 2u);
  EXPECT_EQ(source.TableStruct[0].Name, "made");
  // Identifiers are quoted and the table is qualified by its schema.
  EXPECT_EQ(source.BuildRunSql(), "select \"made\",\"id\" from \"" + Schema + "\".\"orders\"");
  source.SchemaOptions().Refresh();
  EXPECT_NE(std::find(source.SchemaOptions().TableNames.begin(), source.SchemaOptions().TableNames.end(), "orders"),
            source.SchemaOptions().TableNames.end())
      << "table list not read";
}

// The sample holds the start of a large value, not all of it: ten rows of
// large objects, read at every refresh, would cost their size before the
// copy begins. The start is still long enough to count as a long text.
TEST_P(DatabaseSideTest, TheSampleKeepsTheStartOfALargeValue) {
  MakeOrders("id integer, note text");
  std::string big;
  while (big.size() < (1u << 20)) big += "a note of some length " + std::to_string(big.size()) + ";";
  TDBQuery ins(Factory_->GetConnection());
  ins.SetSQL("insert into " + Q("orders") + " values (:id, :note)");
  ins.ParamByName("id").SetText("1");
  // The parameter is sent as a memo so the whole text is bound.
  ins.ParamByName("note").DataType = ftMemo;
  ins.ParamByName("note").SetText(big);
  ins.Execute();
  TTableSourceOptions source;
  source.SetItemName("orders");
  source.Prepare();
  ASSERT_EQ(source.SampleRows.size(), 1u);
  EXPECT_EQ(source.SampleRows[0][0], "1");
  const std::string& note = source.SampleRows[0][1];
  // The sample value must be at least 256 bytes and at most 128 << 10 = 131072 bytes, and must be
  // a prefix of the stored text.
  EXPECT_GE(note.size(), 256u);
  EXPECT_LE(note.size(), 128u << 10);
  EXPECT_EQ(big.compare(0, note.size(), note), 0);
}

TEST_P(DatabaseSideTest, ASavedColumnChoiceFailsClearlyAfterTheTableChanged) {
  MakeOrders("id integer, note varchar(20), made date");
  auto s = NewSession("TableToTable");
  auto& source = dynamic_cast<TTableSourceOptions&>(s->SourceSetOptions().Source());
  source.SetItemName("orders");
  // Column 2 ("made") is chosen with mapping on, and this choice is saved with the session.
  source.ChooseColumn(2, "made");
  source.MapColumns = true;
  std::string path = Dir.File("cols.uld");
  s->SaveToFile(path);
  // Still fine while the table is as it was.
  Factory.LoadSession(path)->SourceSetOptions().Source().Prepare();
  Exec("drop table " + Q("orders"));
  // The table is recreated with "made" and "note" swapped, so position 3 now holds "note".
  MakeOrders("id integer, made date, note varchar(20)");
  auto loaded = Factory.LoadSession(path);
  try {
    loaded->SourceSetOptions().Source().Prepare();
    FAIL() << "the changed table was not noticed";
  } catch (const Exception& e) {
    // The message names the table and compares by 1-based position: column 3 (index 2) is "note",
    // where the session chose "made".
    EXPECT_NE(std::string(e.what()).find("Table: " + Schema + ".orders"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("column 3 is \"note\", the session chose \"made\""), std::string::npos)
        << e.what();
  }
}

TEST_P(DatabaseSideTest, AQuerySourceIsDescribedByItsResult) {
  MakeOrders("id integer, note varchar(20)");
  Exec("insert into " + Q("orders") + " values (1, 'a')");
  TQuerySourceOptions source;
  // BuildRunSql must drop the trailing " ;\n".
  source.SetSql("select note, id from " + Q("orders") + " ;\n");
  source.Prepare();
  // Column names follow the query's result order, not the table's.
  EXPECT_EQ(source.OriginColumnNames, (std::vector<std::string>{"note", "id"}));
  ASSERT_EQ(source.TableStruct.size(), 2u);
  EXPECT_EQ(source.SampleRows.size(), 1u);
  EXPECT_EQ(source.BuildRunSql(), "select note, id from " + Q("orders"));
}

TEST_P(DatabaseSideTest, ATargetTableKnowsItsColumnsAndMapsSourceColumnsToThem) {
  Exec("create table " + Q("target") + " (ID integer, MADE_AT date, NOTE varchar(5))");
  TTableDestOptions dest;
  dest.SetTable("target");
  dest.Refresh();
  ASSERT_EQ(dest.TableColumns().size(), 3u);
  // Looked up without regard to case: "made_at" finds the date column MADE_AT. "NOTE" is a
  // varchar, so it takes no date format.
  EXPECT_TRUE(dest.AcceptsDateFormat("made_at"));
  EXPECT_FALSE(dest.AcceptsDateFormat("NOTE"));
  std::vector<std::string> targets;
  for (const auto& c : dest.TableColumns()) targets.push_back(c.Name);
  // "id" and "made.at" match by name, the point reading as underscore. "other" matches nothing,
  // but with three sources and three targets it takes the target at its own position, NOTE.
  TFieldMapper mapper = TFieldMapper::AutoMap({"id", "made.at", "other"}, targets);
  EXPECT_EQ(mapper.Rows[0].Target, targets[0]);
  EXPECT_EQ(mapper.Rows[1].Target, targets[1]);
  EXPECT_EQ(mapper.Rows[2].Target, targets[2]);  // equal counts: by position
}

TEST_P(DatabaseSideTest, ATableSetIntoASchemaMarksMissingTargetsAsNew) {
  Exec("create table " + Q("a") + " (x integer)");
  Exec("create table " + Q("b") + " (y integer, z varchar(3))");
  Exec("create table " + Q("a_copy") + " (x integer)");
  auto s = NewSession("TableSetToTableSet");
  auto& set = dynamic_cast<TNItemSourceSetOptions&>(s->SourceSetOptions());
  auto& choice = dynamic_cast<TSchemaChoiceOptions&>(set.Choice());
  choice.SchemaOptions().Schema = Schema;
  choice.ItemsOptions().Items = {"a", "b"};
  auto& map = dynamic_cast<TNToNItemMapOptions&>(s->ItemMapOptions());
  // Each entry is the included flag, the source table and the target name. "a_copy" exists;
  // "b/new" does not.
  map.Items = {{true, "a", "a_copy"}, {true, "b", "b/new"}};
  auto& container =
      dynamic_cast<TSchemaContainOptions&>(dynamic_cast<TNItemDestSetOptions&>(s->DestSetOptions()).Container());
  container.SchemaOptions().Schema = Schema;
  auto& columns = dynamic_cast<TTableItemMapDestColumnOptions&>(map.DestColumns());
  auto& dest = dynamic_cast<TTableDestOptions&>(s->DestSetOptions().Dest());

  // a maps to the existing a_copy, so nothing is new and the destination reads a_copy's single
  // column.
  s->PrepareItem(0);
  EXPECT_FALSE(columns.IsNewTable);
  EXPECT_EQ(dest.Table(), "a_copy");
  EXPECT_EQ(dest.TableColumns().size(), 1u);

  // Item 1's target is not an existing table, so it is marked new and its creation is held
  // pending.
  s->PrepareItem(1);
  EXPECT_TRUE(columns.IsNewTable);
  EXPECT_EQ(dest.Table(), "b_new");  // "/" cannot be part of a table name
  EXPECT_EQ(columns.PendingCreate().SourceTable, "b");
  // The stored mapping maps each source column to the same position of the new table.
  EXPECT_EQ(columns.PendingCreate().TargetTable, "b_new");
  // One row per source column, split by "|": included flag -1, source, target, empty format and a
  // final 0.
  EXPECT_EQ(columns.FieldsMapOf("b"), "-1;y;y;;0|-1;z;z;;0");
  // Creating the table clears IsNewTable and refreshes the columns. Names are lower-cased before
  // comparing so the case the database reports does not matter.
  columns.CreateDestItem();
  EXPECT_FALSE(columns.IsNewTable);
  std::vector<std::string> created;
  for (const auto& c : dest.TableColumns()) created.push_back(LowerCase(c.Name));
  EXPECT_EQ(created, (std::vector<std::string>{"y", "z"}));
  EXPECT_FALSE(container.IsNewItem("b_new"));
  // Called only once the table exists; the test only needs it not to throw.
  columns.CreateDestIndexes();
}

TEST_P(DatabaseSideTest, TheWritersStructureHoldsTheMappedColumnsInMappingOrder) {
  Exec("create table " + Q("target") + " (ID integer, MADE date, NOTE varchar(5))");
  TTableDestOptions dest;
  dest.SetTable("target");
  dest.TableOptions().LoadType = "Upsert";
  dest.TableOptions().UpdateKey = "ID";
  dest.Refresh();
  // Items are added as "made" then "id", the reverse of the table order, so the structure must
  // follow the order of addition.
  dest.AddDestItem({"made", "yyyy-mm-dd", "-", false});
  dest.AddDestItem({"id", "", "", false});
  TDBTableStruct s;
  s.SetFactory(*Factory_);
  dest.FillDBTableStruct(s);
  ASSERT_EQ(s.FieldNames.size(), 2u);
  // SameText ignores case, since the names come from the table.
  EXPECT_TRUE(SameText(s.FieldNames[0], "MADE"));
  EXPECT_TRUE(SameText(s.FieldNames[1], "ID"));
  EXPECT_EQ(s.DateFormats.Value(s.FieldNames[0]), "yyyy-mm-dd");
  EXPECT_EQ(s.NullValues.Value(s.FieldNames[0]), "-");
  EXPECT_EQ(s.WriteMode, "Upsert");
  EXPECT_EQ(s.KeyField, "ID");
  // GONE is no column of the target, so filling the structure must throw and name it.
  dest.AddDestItem({"GONE", "", "", false});
  try {
    dest.FillDBTableStruct(s);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("has no column \"GONE\""), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DatabaseSideTest, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The side over the global store is cached per factory. A factory made where
// a freed one lived must get a side of its own, not the freed one's.
TEST(DatabaseSideStoreTest, AFactoryAtAFreedFactorysAddressGetsItsOwnSide) {
  // The side for the global destination is cached per factory. Placement new puts the second
  // factory at exactly the address of the destroyed first, so a cache keyed on that address alone
  // would return the stale side.
  RegisterDBAccessClasses();
  test::ScopedTempDir dir;
  // Raw storage sized and aligned for one factory; both factories are built in it.
  alignas(TDBObjectFactory) unsigned char storage[sizeof(TDBObjectFactory)];
  auto make = [&](const std::string& file, const std::string& schema) {
    test::WriteFile(dir.File(file), "");
    auto* f = new (storage) TDBObjectFactory("Sqlite");
    EXPECT_TRUE(f->GetLogon().LogonFromCmdParams({"sqlite_database=" + dir.File(file)}));
    f->GetDictionary().CurrentSchema = schema;
    return f;
  };
  // Kept so the global can be put back at the end.
  TDBObjectFactory* saved = DestDBObjectFactory;
  TDBObjectFactory* first = make("a.db", "first");
  DestDBObjectFactory = first;
  ASSERT_NE(TargetSide(), nullptr);
  EXPECT_EQ(TargetSide()->CurrentSchema(), "first");
  // Placement new needs an explicit destructor call; the storage itself is reused.
  first->~TDBObjectFactory();
  TDBObjectFactory* second = make("b.db", "second");
  // Without the same address the test would prove nothing, so it stops here if they differ.
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  ASSERT_NE(TargetSide(), nullptr);
  // The fresh side must report the second factory's schema.
  EXPECT_EQ(TargetSide()->CurrentSchema(), "second");
  DestDBObjectFactory = saved;
  second->~TDBObjectFactory();
}

}  // namespace
}  // namespace velmora
