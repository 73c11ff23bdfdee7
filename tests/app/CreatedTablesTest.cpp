// Tables a run creates on the target ("To Be Created" in a table set) must
// hold every row the source holds and carry its indexes: integers of any
// SQLite spelling keep their 64 bits, a nullable column of a unique index
// stays nullable, indexes on expressions are made from the source's own
// definition on a target of the same kind and left out, with a line in the
// log, on another; an index that fails after the load fails the run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExeRunSupport.h"
#include "app/ExitStatus.h"

namespace velmora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class CreatedTables : public test::ExeFixture {
 protected:
  std::string Source = Dir.File("source.sqlite");
  std::string Target = Dir.File("target.sqlite");
  std::string Schema = "ct_" + Tag;
  std::string SourceSchema = "cs_" + Tag;

  void TearDown() override {
    if (test::PgAvailable()) Psql("drop schema if exists " + Schema + ", " + SourceSchema + " cascade");
  }
  // A table set of one table copied into a schema where it does not exist yet.
  static std::string OneNewTable(const std::string& sourceSchema, const std::string& table,
                                 const std::string& destSchema) {
    return "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=" +
           sourceSchema + "\nSelectedItems=" + table + "\nDestSchema=" + destSchema +
           "\nLoadType=Append\nErrorsToAllow=50\n";
  }
  test::ExeRun RunInto(const std::string& session, const std::string& text) {
    test::WriteFile(Dir.File(session), text);
    return Velmora({"session=" + Dir.File(session), "logfile=" + LogFile});
  }
  std::string IndexDef(const std::string& index) {
    return PgValue("select regexp_replace(indexdef, '^.* USING ', 'USING ') from pg_indexes where schemaname = '" +
                   Schema + "' and indexname = '" + index + "'");
  }
};

// SQLite holds 64-bit integers in a column of any integer spelling: the
// created columns take them all.
TEST_F(CreatedTables, SqliteIntegersOfEverySpellingKeepTheirRange) {
  VELMORA_REQUIRE_PG();
  Sqlite(Source,
         "create table N (id integer primary key, a INT, b smallint, c tinyint, d mediumint, e int8);"
         "insert into N values (1, 3000000000, -3000000000, 9223372036854775807, -9223372036854775808, 4000000000);"
         "insert into N values (2, 1, 2, 3, 4, 5);");
  ASSERT_EQ(Psql("create schema " + Schema).ExitStatus, 0);
  test::ExeRun r =
      RunInto("n.ula", OneNewTable("main", "N", Schema) + SqliteSection("SourceDB", Source) + PgSection("TargetDB"));
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgValue("select string_agg(concat_ws(',', id, a, b, c, d, e), ';' order by id) from " + Schema + ".\"N\""),
            "1,3000000000,-3000000000,9223372036854775807,-9223372036854775808,4000000000;2,1,2,3,4,5");
  EXPECT_EQ(PgValue("select string_agg(data_type, ',' order by ordinal_position) from information_schema.columns "
                    "where table_schema = '" + Schema + "' and table_name = 'N'"),
            "bigint,bigint,bigint,bigint,bigint,bigint");
}

// A unique index on a nullable column: the rows with NULL there arrive, the
// column stays nullable, and the index still refuses a second equal value.
TEST_F(CreatedTables, UniqueIndexKeepsItsColumnNullable) {
  Sqlite(Source,
         "create table U (id integer primary key, code varchar(10), a int, b int);"
         "create unique index ux_code on U (code);"
         "create unique index ux_ab on U (a, b);"
         "insert into U values (1, null, 1, null), (2, null, 1, null), (3, 'x', 1, 2);");
  test::WriteFile(Target, "");
  test::ExeRun r =
      RunInto("u.ula", OneNewTable("main", "U", "main") + SqliteSection("SourceDB", Source) + SqliteSection("TargetDB", Target));
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(Sqlite(Target, "select group_concat(id || ':' || ifnull(code, '-'), ',') from (select * from U order by id)"),
            "1:-,2:-,3:x");
  EXPECT_EQ(Sqlite(Target, "select \"notnull\" from pragma_table_info('U') where name = 'code'"), "0");
  EXPECT_EQ(Sqlite(Target, "select group_concat(name, ',') from (select name from pragma_index_list('U') "
                           "where \"unique\" = 1 order by name)"),
            "ux_ab_U,ux_code_U");

  if (!test::PgAvailable()) return;
  ASSERT_EQ(Psql("create schema " + Schema).ExitStatus, 0);
  std::filesystem::remove(LogFile);
  r = RunInto("u-pg.ula", OneNewTable("main", "U", Schema) + SqliteSection("SourceDB", Source) + PgSection("TargetDB"));
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  const std::string u = Schema + ".\"U\"";
  EXPECT_EQ(PgValue("select string_agg(id || ':' || coalesce(code, '-'), ',' order by id) from " + u), "1:-,2:-,3:x");
  EXPECT_EQ(PgValue("select is_nullable from information_schema.columns where table_schema = '" + Schema +
                    "' and table_name = 'U' and column_name = 'code'"),
            "YES");
  EXPECT_NE(Psql("insert into " + u + " values (4, 'x', 2, 2)").ExitStatus, 0) << "the index is unique still";
}

// Indexes on expressions: made from the source's definition on a target of
// the same kind; on another kind left out, which the log says, and the run
// is still a success.
TEST_F(CreatedTables, ExpressionIndexesFromTheSourcesDefinition) {
  VELMORA_REQUIRE_PG();
  ASSERT_EQ(Psql("create schema " + SourceSchema + "; create schema " + Schema + ";"
                 "create table " + SourceSchema + ".j (id int primary key, js jsonb, name text);"
                 "create index ix_js on " + SourceSchema + ".j ((js::text));"
                 "create unique index ux_name on " + SourceSchema + ".j (lower(name)) where name is not null;"
                 "create index ix_name on " + SourceSchema + ".j (name);"
                 "insert into " + SourceSchema + ".j values (1, '{\"a\": 1}', 'A'), (2, '[]', null), (3, null, null)")
                .ExitStatus,
            0);
  test::ExeRun r =
      RunInto("j.ula", OneNewTable(SourceSchema, "j", Schema) + PgSection("SourceDB") + PgSection("TargetDB"));
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgValue("select count(*) from " + Schema + ".j"), "3");
  // Index names are per schema here: the table's name is appended.
  EXPECT_EQ(IndexDef("ix_js_j"), "USING btree (((js)::text))");
  EXPECT_EQ(IndexDef("ux_name_j"), "USING btree (lower(name)) WHERE (name IS NOT NULL)");
  EXPECT_EQ(IndexDef("ix_name_j"), "USING btree (name)");

  // SQLite's expression index means nothing to PostgreSQL: left out, said so.
  Sqlite(Source,
         "create table E (id integer primary key, name text);"
         "create index ix_lower on E (lower(name));"
         "create index ix_part on E (name) where name > 'm';"
         "create index ix_plain on E (name);"
         "insert into E values (1, 'a'), (2, 'z');");
  std::filesystem::remove(LogFile);
  r = RunInto("e.ula", OneNewTable("main", "E", Schema) + SqliteSection("SourceDB", Source) + PgSection("TargetDB"));
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgValue("select count(*) from " + Schema + ".\"E\""), "2");
  EXPECT_EQ(PgValue("select string_agg(indexname, ',' order by indexname) from pg_indexes where schemaname = '" +
                    Schema + "' and tablename = 'E'"),
            "ix_plain_e,pk_e");
  EXPECT_THAT(r.Log, HasSubstr("Index ix_lower of E is not created: it is an index on expressions or on part of the "
                               "rows ((lower(name))), written for Sqlite, which Postgres does not read"));
  EXPECT_THAT(r.Log, HasSubstr("Index ix_part of E is not created"));
}

// An index that fails after the rows are loaded fails the run: the log
// names the table and the statement, the status is not 0, and the run can
// be resumed.
TEST_F(CreatedTables, IndexFailingAfterTheLoadFailsTheRun) {
  VELMORA_REQUIRE_PG();
  Sqlite(Source,
         "create table F (id integer primary key, name text);"
         "create index ix_f_name on F (name);"
         "insert into F values (1, 'a'), (2, 'b');");
  // Index names are per schema in PostgreSQL: a table of that name is in the way.
  ASSERT_EQ(Psql("create schema " + Schema + "; create table " + Schema + ".ix_f_name_f (x int)").ExitStatus, 0);
  test::ExeRun r =
      RunInto("f.ula", OneNewTable("main", "F", Schema) + SqliteSection("SourceDB", Source) + PgSection("TargetDB"));
  EXPECT_EQ(r.Status, kExitFailed) << r.Err << r.Log;
  EXPECT_EQ(PgValue("select count(*) from " + Schema + ".\"F\""), "2");
  EXPECT_THAT(r.Log, HasSubstr("F: its rows are loaded, but creating its indexes failed"));
  EXPECT_THAT(r.Log, HasSubstr("create index ix_f_name_F on"));
  EXPECT_THAT(r.Err, HasSubstr("indexes of created tables failed"));
  EXPECT_THAT(r.Log, HasSubstr("run it again with resume=1"));
}

}  // namespace
}  // namespace velmora
