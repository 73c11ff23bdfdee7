// Each load type through a whole run (session file, session executor,
// converter, writer) into SQLite and PostgreSQL: the target's rows afterwards,
// exactly; keys of one and of two columns; writes by key without a usable key
// fail the item and leave the target as it was; "Struct Only" creates tables
// and moves no row.

#include <gtest/gtest.h>

#include "RunTestSupport.h"

namespace velmora {
namespace {

using test::R;
using test::TRow;

class LoadTypeRun : public test::RunTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // The source rows of every case, in source order.
  void MakeSource() {
    Src().ExecSQL("create table " + SrcTable("lt") + " (a integer, b varchar(5), v varchar(20))");
    Src().ExecSQL("insert into " + SrcTable("lt") + " values (1, 'x', 's1'), (2, 'y', 's2'), (4, 'x', 's4')");
  }
  void MakeTarget(const std::string& key, const std::string& rows) {
    Dst().ExecSQL("create table " + DstTable("lt") +
                  " (a integer not null, b varchar(5) not null, v varchar(20), primary key (" + key + "))");
    if (!rows.empty()) Dst().ExecSQL("insert into " + DstTable("lt") + " values " + rows);
  }
  std::vector<TRow> Target() { return Rows(Dst(), "select a, b, v from " + DstTable("lt") + " order by a, b"); }
};

TEST_P(LoadTypeRun, EachLoadTypeLeavesExactlyTheExpectedRows) {
  VELMORA_START_RUN(GetParam(), GetParam());
  MakeSource();
  struct Case {
    const char* name;
    const char* loadType;
    const char* updateKey;
    const char* tableKey;
    const char* before;
    std::vector<TRow> after;
  } cases[] = {
      {"append",
       "Append",
       "",
       "a, b",
       "(3, 'x', 't3')",
       {R({"1", "x", "s1"}), R({"2", "y", "s2"}), R({"3", "x", "t3"}), R({"4", "x", "s4"})}},
      {"replace",
       "Replace",
       "",
       "a, b",
       "(1, 'x', 't1'), (9, 'z', 't9')",
       {R({"1", "x", "s1"}), R({"2", "y", "s2"}), R({"4", "x", "s4"})}},
      // Row 4 has no match: an update inserts nothing. The non-key column b is set.
      {"update_one_key",
       "Update",
       "a",
       "a",
       "(1, 'q', 't1'), (2, 'q', 't2'), (3, 'q', 't3')",
       {R({"1", "x", "s1"}), R({"2", "y", "s2"}), R({"3", "q", "t3"})}},
      {"update_two_keys",
       "Update",
       "a,b",
       "a, b",
       "(1, 'x', 't1'), (1, 'y', 't2'), (2, 'x', 't3')",
       {R({"1", "x", "s1"}), R({"1", "y", "t2"}), R({"2", "x", "t3"})}},
      {"upsert_one_key",
       "Upsert",
       "a",
       "a",
       "(1, 'q', 't1'), (3, 'q', 't3')",
       {R({"1", "x", "s1"}), R({"2", "y", "s2"}), R({"3", "q", "t3"}), R({"4", "x", "s4"})}},
      // Keys named in another order and letter case than the table's columns.
      {"upsert_two_keys",
       "Upsert",
       "B, A",
       "a, b",
       "(1, 'x', 't1'), (1, 'y', 't2'), (2, 'x', 't3')",
       {R({"1", "x", "s1"}), R({"1", "y", "t2"}), R({"2", "x", "t3"}), R({"2", "y", "s2"}), R({"4", "x", "s4"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dst().ExecSQL("drop table if exists " + DstTable("lt"));
    MakeTarget(c.tableKey, c.before);
    std::string extra = std::string("LoadType=") + c.loadType + "\n";
    if (*c.updateKey) extra += std::string("UpdateKey=") + c.updateKey + "\n";
    Outcome r = Run(TableToTable("lt", extra));
    ASSERT_TRUE(r.ok) << r.log;
    EXPECT_TRUE(r.exec->FailedItems.empty()) << r.log;
    EXPECT_EQ(r.status().ErrorCount, 0) << r.log;
    EXPECT_EQ(r.status().SucceededRows, 3);
    EXPECT_EQ(r.exec->TotalRecords, 3);
    EXPECT_EQ(Target(), c.after);
    EXPECT_TRUE(BadLines("lt").empty());
  }
}

TEST_P(LoadTypeRun, WriteByKeyWithoutUsableKeyFailsTheItemAndKeepsTheTarget) {
  VELMORA_START_RUN(GetParam(), GetParam());
  MakeSource();
  MakeTarget("a", "(1, 'q', 't1')");
  struct Case {
    const char* extra;
    const char* message;
  } cases[] = {
      {"LoadType=Update\n", "needs a key field, and none is set."},
      {"LoadType=Upsert\nUpdateKey=a,nosuch\n", "no source column goes to its key column \"nosuch\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    Outcome r = Run(TableToTable("lt", c.extra));
    ASSERT_NE(r.exec, nullptr) << r.log;
    EXPECT_EQ(r.exec->ItemsFailedOutright, 1) << r.log;
    EXPECT_EQ(r.exec->TotalRecords, 0);
    EXPECT_NE(r.log.find("Convert Failed"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find(c.message), std::string::npos) << r.log;
    EXPECT_EQ(Target(), (std::vector<TRow>{R({"1", "q", "t1"})}));
  }
}

// An upsert needs a primary key or unique index on exactly its keys (in any
// order): without one the item fails before its first row and says why.
TEST_P(LoadTypeRun, UpsertNeedsAUniqueIndexOnItsKeys) {
  VELMORA_START_RUN(GetParam(), GetParam());
  MakeSource();
  struct Case {
    const char* name;
    const char* table;  // column definitions after "a integer not null, b varchar(5) not null, v varchar(20)"
    const char* index;  // run after the table is made; empty: none
    bool refused;
  } cases[] = {
      {"key_of_one_column", ", primary key (a)", "", true},
      {"plain_index", "", "create index lt_ab on %s (a, b)", true},
      {"unique_index_other_order", "", "create unique index lt_ba on %s (b, a)", false},
      {"unique_constraint", ", unique (a, b)", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dst().ExecSQL("drop table if exists " + DstTable("lt"));
    Dst().ExecSQL("create table " + DstTable("lt") + " (a integer not null, b varchar(5) not null, v varchar(20)" +
                  c.table + ")");
    if (*c.index) {
      // SQLite names the schema at the index, PostgreSQL at the table.
      std::string sql = c.index;
      sql.replace(sql.find("%s"), 2, GetParam() == "Sqlite" ? std::string("lt") : DstTable("lt"));
      Dst().ExecSQL(sql);
    }
    Dst().ExecSQL("insert into " + DstTable("lt") + " values (1, 'x', 't1')");
    Outcome r = Run(TableToTable("lt", "LoadType=Upsert\nUpdateKey=a,b\n"));
    ASSERT_NE(r.exec, nullptr) << r.log;
    if (c.refused) {
      EXPECT_EQ(r.exec->ItemsFailedOutright, 1) << r.log;
      EXPECT_NE(r.log.find("needs a primary key or a unique index on exactly its key columns (a,b)"), std::string::npos)
          << r.log;
      EXPECT_EQ(Target(), (std::vector<TRow>{R({"1", "x", "t1"})}));
    } else {
      EXPECT_EQ(r.exec->ItemsFailedOutright, 0) << r.log;
      EXPECT_EQ(Target(), (std::vector<TRow>{R({"1", "x", "s1"}), R({"2", "y", "s2"}), R({"4", "x", "s4"})}));
    }
  }
}

// A row the target refuses, in the middle of a window of keyed writes: only
// that row fails (counted, in the bad-record file), the rows before and after
// it are applied.
TEST_P(LoadTypeRun, KeyedWritesRejectOnlyTheFailingRow) {
  VELMORA_START_RUN(GetParam(), GetParam());
  Src().ExecSQL("create table " + SrcTable("lt") + " (a integer, b varchar(5), v varchar(20))");
  Src().ExecSQL("insert into " + SrcTable("lt") + " values (1, 'x', 's1'), (2, 'x', 'bad'), (3, 'x', 's3')");
  for (const char* loadType : {"Update", "Upsert"}) {
    SCOPED_TRACE(loadType);
    Dst().ExecSQL("drop table if exists " + DstTable("lt"));
    Dst().ExecSQL("create table " + DstTable("lt") +
                  " (a integer not null, b varchar(5) not null, v varchar(20) check (v <> 'bad'), primary key (a, b))");
    Dst().ExecSQL("insert into " + DstTable("lt") + " values (1, 'x', 't1'), (2, 'x', 't2'), (3, 'x', 't3')");
    Outcome r = Run(TableToTable("lt", std::string("LoadType=") + loadType + "\nUpdateKey=a,b\n"));
    ASSERT_TRUE(r.ok) << r.log;
    EXPECT_EQ(r.status().ErrorCount, 1) << r.log;
    EXPECT_EQ(r.status().SucceededRows, 2);
    EXPECT_EQ(Target(), (std::vector<TRow>{R({"1", "x", "s1"}), R({"2", "x", "t2"}), R({"3", "x", "s3"})}));
    EXPECT_EQ(BadLines("lt"), (std::vector<std::string>{"\"2\",\"x\",\"bad\""}));
  }
}

// A set of tables with "Struct Only": the missing table is created with its
// columns and index and stays empty; the existing one keeps its rows.
TEST_P(LoadTypeRun, StructOnlyCreatesTablesAndMovesNoRow) {
  VELMORA_START_RUN(GetParam(), GetParam());
  MakeSource();
  // SQLite names the schema at the index, PostgreSQL at the table.
  Src().ExecSQL(GetParam() == "Sqlite" ? "create index lt_v on lt (v)"
                                       : "create index lt_v on " + SrcTable("lt") + " (v)");
  Src().ExecSQL("create table " + SrcTable("kept") + " (id integer primary key, v varchar(10))");
  Src().ExecSQL("insert into " + SrcTable("kept") + " values (1, 'source')");
  Dst().ExecSQL("create table " + DstTable("kept") + " (id integer primary key, v varchar(10))");
  Dst().ExecSQL("insert into " + DstTable("kept") + " values (7, 'target')");
  std::string session =
      "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
      "SourceSchema=" +
      SrcSchema() + "\nSelectedItems=lt,kept\nDestSchema=" + DstSchema() +
      "\nLoadType=Struct Only\nTableMaps=-1;lt;To Be Created|-1;kept;kept\n";
  Outcome r = Run(session);
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(r.exec->ItemsFailedOutright, 0) << r.log;
  EXPECT_EQ(r.exec->TotalRecords, 0);
  EXPECT_NE(r.log.find("Total Convert Records: 0"), std::string::npos) << r.log;
  EXPECT_EQ(Count(Dst(), DstTable("lt")), 0);
  EXPECT_EQ(Rows(Dst(), "select a, b, v from " + DstTable("lt")).size(), 0u);
  EXPECT_EQ(Rows(Dst(), "select id, v from " + DstTable("kept")), (std::vector<TRow>{R({"7", "target"})}));
  // The created table took the source's index.
  std::string indexes = GetParam() == "Sqlite"
                            ? "select name from sqlite_master where type = 'index' and tbl_name = 'lt' and sql like "
                              "'%\"v\"%'"
                            : "select indexname from pg_indexes where schemaname = '" + DstSchema() +
                                  "' and tablename = 'lt' and indexdef like '%(v)%'";
  EXPECT_EQ(Rows(Dst(), indexes).size(), 1u) << "no index on v";
}

// Keys loaded into an existing table's identity (PostgreSQL: identity and
// serial columns; SQLite: its rowid key): the next row the table numbers
// itself follows the largest loaded key.
TEST_P(LoadTypeRun, IdentityKeepsNumberingAfterLoadingKeys) {
  VELMORA_START_RUN(GetParam(), GetParam());
  Src().ExecSQL("create table " + SrcTable("idt") + " (id integer, v varchar(10))");
  Src().ExecSQL("insert into " + SrcTable("idt") + " values (1, 'a'), (2, 'b'), (10, 'c')");
  std::vector<std::string> keys = {"id integer primary key"};
  if (GetParam() == "Postgres")
    keys = {"id integer generated by default as identity primary key", "id serial primary key"};
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    Dst().ExecSQL("drop table if exists " + DstTable("idt"));
    Dst().ExecSQL("create table " + DstTable("idt") + " (" + key + ", v varchar(10))");
    Outcome r = Run(TableToTable("idt", "LoadType=Append\n"));
    ASSERT_TRUE(r.ok) << r.log;
    EXPECT_EQ(r.exec->TotalRecords, 3) << r.log;
    Dst().ExecSQL("insert into " + DstTable("idt") + " (v) values ('new')");
    EXPECT_EQ(Rows(Dst(), "select id from " + DstTable("idt") + " where v = 'new'"), (std::vector<TRow>{R({"11"})}));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LoadTypeRun, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora
