// Schema, table and column names that hold quotes, brackets, semicolons,
// "--", "%" and "_", blanks, mixed case, non-ASCII letters and reserved words,
// copied by the real executable between SQLite and PostgreSQL: the target gets
// the right names, the right rows, indexes on the right columns, and no other
// object is touched (decoy tables whose names a pattern or a case-blind
// lookup would confuse with the hostile ones).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ExeRunSupport.h"
#include "app/ExitStatus.h"

namespace velmora {
namespace {

using test::L;
using test::Q;
using ::testing::HasSubstr;

const std::string kOrder = "Order";                     // reserved word, mixed case
const std::string kPattern = "a_b%c";                   // LIKE wildcards
const std::string kPatternDecoy = "aXbYYc";             // what a_b%c matches as a pattern
const std::string kWeird = "we\"ird; drop table x --";  // quote, statement end, comment
const std::string kNonAscii = "Ünï cödé 表";

// The source tables, the same text for SQLite and PostgreSQL (run with the
// schema on the search path). The column "a,b" has neighbours "a" and "b": an
// index on it must not land on them.
std::string SourceTables() {
  return "CREATE TABLE " + Q(kOrder) +
         " (\"Key\" INTEGER PRIMARY KEY, \"select\" TEXT, \"co\"\"l\" TEXT, \"semi;colon\" TEXT NOT NULL, "
         "\"--dash\" TEXT, \"100%\" REAL, \"under_score\" TEXT, \"Mixed Case\" TEXT, \"naïve\" TEXT, \"[br]\" TEXT, "
         "\"a,b\" TEXT, \"a\" TEXT, \"b\" TEXT);\n"
         "CREATE INDEX \"ix \"\"Order\"\";--\" ON \"Order\" (\"co\"\"l\", \"Mixed Case\");\n"
         "CREATE UNIQUE INDEX \"ux_ord%\" ON \"Order\" (\"semi;colon\");\n"
         "CREATE INDEX \"ix_ab\" ON \"Order\" (\"a,b\");\n"
         "INSERT INTO \"Order\" VALUES (1, 's1', 'q\"1', 'a;b', '--x', 1.5, 'u_1', 'MiXeD', 'ünï', '[b]', 'c,1', "
         "'A1', 'B1');\n"
         "INSERT INTO \"Order\" VALUES (2, 's''2', 'q''2', '; drop table \"Order\"; --', '/*c*/', 2.5, 'u%2', "
         "'m', '日本', 'x', 'c,2', 'A2', 'B2');\n"
         "CREATE TABLE " +
         Q(kPattern) + " (id INTEGER, v TEXT);\nINSERT INTO " + Q(kPattern) +
         " VALUES (1, 'hostile');\n"
         "CREATE TABLE " +
         Q(kPatternDecoy) + " (id INTEGER, v TEXT);\nINSERT INTO " + Q(kPatternDecoy) +
         " VALUES (9, 'source decoy');\n"
         "CREATE TABLE " +
         Q(kWeird) + " (id INTEGER, \"v v\" TEXT);\nINSERT INTO " + Q(kWeird) +
         " VALUES (7, 'w');\n"
         "CREATE TABLE " +
         Q(kNonAscii) + " (\"ß\" TEXT);\nINSERT INTO " + Q(kNonAscii) + " VALUES ('ß1');\n";
}

const std::string kOrderColumns = "Key|select|co\"l|semi;colon|--dash|100%|under_score|Mixed Case|naïve|[br]|a,b|a|b";
// Index columns joined by "+", "unique " in front of unique ones, sorted.
const std::string kOrderIndexes = "a,b\nco\"l+Mixed Case\nunique semi;colon";

std::string Sorted(const std::string& lines) {
  std::vector<std::string> v;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) v.push_back(line);
  std::sort(v.begin(), v.end());
  return Join(v, "\n");
}

std::string TableSet(const std::string& sourceSchema, const std::string& destSchema, const std::string& items,
                     const std::string& maps = "") {
  return "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=" +
         sourceSchema + "\nSelectedItems=" + items + "\nDestSchema=" + destSchema +
         "\nLoadType=Append\nErrorsToAllow=0\n" + (maps.empty() ? "" : "TableMaps=" + maps + "\n");
}

class HostileNames : public test::ExeFixture {
 protected:
  std::string Source = Dir.File("source.sqlite");
  std::string Target = Dir.File("target.sqlite");
  // Two schemas of hostile names, unique to this test process.
  std::string Schema = "Hx \"s\"; --[b] 5%_ü " + Tag;
  std::string Schema2 = "Ta'rget; \"x\" " + Tag;

  void SetUp() override {
    ExeFixture::SetUp();
    Sqlite(Source, SourceTables());
    test::WriteFile(Target, "");
  }
  void TearDown() override {
    if (test::PgAvailable())
      Psql("drop schema if exists " + Q(Schema) + " cascade; drop schema if exists " + Q(Schema2) + " cascade");
  }
  void PgExec(const std::string& schema, const std::string& sql) {
    TProcessResult p = Psql("set search_path to " + Q(schema) + ";\n" + sql);
    ASSERT_EQ(p.ExitStatus, 0) << p.Errors;
  }
  // Target decoys: a table that a_b%c matches as a pattern and one that
  // "Order" matches without regard to case, each with a row of its own.
  void PgDecoys(const std::string& schema) {
    PgExec(schema,
           "create table " + Q(kPatternDecoy) + " (id int, v text); insert into " + Q(kPatternDecoy) +
               " values (8, 'target decoy'); create table \"order\" (id int); insert into \"order\" values (3);");
  }
  void ExpectPgDecoysUntouched(const std::string& schema) {
    EXPECT_EQ(PgValue("select id, v from " + Q(schema) + "." + Q(kPatternDecoy)), "8|target decoy");
    EXPECT_EQ(PgValue("select id from " + Q(schema) + ".\"order\""), "3");
  }

  std::string PgTables(const std::string& schema) {
    return PgValue(
        "select string_agg(c.relname, '|' order by c.relname collate \"C\") from pg_class c join "
        "pg_namespace n on n.oid = c.relnamespace where c.relkind = 'r' and n.nspname = " +
        L(schema));
  }
  std::string PgRel(const std::string& schema, const std::string& table) {
    return "to_regclass(" + L(Q(schema) + "." + Q(table)) + ")";
  }
  std::string PgColumns(const std::string& schema, const std::string& table) {
    return PgValue("select string_agg(attname, '|' order by attnum) from pg_attribute where attrelid = " +
                   PgRel(schema, table) + " and attnum > 0 and not attisdropped");
  }
  // Every index but the primary key's.
  std::string PgIndexes(const std::string& schema, const std::string& table) {
    return Sorted(PgValue(
        "select case when x.indisunique then 'unique ' else '' end || (select string_agg(a.attname, '+' order by "
        "k.n) from unnest(x.indkey) with ordinality k(att, n) join pg_attribute a on a.attrelid = x.indrelid and "
        "a.attnum = k.att) from pg_index x where not x.indisprimary and x.indrelid = " +
        PgRel(schema, table)));
  }
  std::string PgPrimaryKey(const std::string& schema, const std::string& table) {
    return PgValue(
        "select string_agg(a.attname, '+') from pg_index x join pg_attribute a on a.attrelid = "
        "x.indrelid and a.attnum = any(x.indkey) where x.indisprimary and x.indrelid = " +
        PgRel(schema, table));
  }
  std::string PgRows(const std::string& schema, const std::string& table) {
    return PgValue("select * from " + Q(schema) + "." + Q(table) + " order by 1");
  }

  static std::string SqliteTables(const std::string& file) {
    return Sqlite(file,
                  "select group_concat(name, '|') from (select name from sqlite_master where type = 'table' order by "
                  "name)");
  }
  static std::string SqliteColumns(const std::string& file, const std::string& table) {
    return Sqlite(file, "select group_concat(name, '|') from (select name from pragma_table_info(" + L(table) +
                            ") order by cid)");
  }
  static std::string SqliteIndexes(const std::string& file, const std::string& table) {
    return Sorted(Sqlite(file,
                         "select case when il.\"unique\" then 'unique ' else '' end || (select "
                         "group_concat(name, '+') from (select name from pragma_index_info(il.name) order by "
                         "seqno)) from pragma_index_list(" +
                             L(table) + ") il where il.origin <> 'pk'"));
  }
  static std::string SqliteRows(const std::string& file, const std::string& table) {
    return Sqlite(file, "select * from " + Q(table) + " order by 1");
  }
};

// SQLite to PostgreSQL: every table of the set created in a schema of hostile
// name, with its columns, rows and indexes; the target's decoys keep their rows.
TEST_F(HostileNames, SqliteTableSetIntoAHostileSchemaOnPostgres) {
  VELMORA_REQUIRE_PG();
  ASSERT_EQ(Psql("create schema " + Q(Schema)).ExitStatus, 0);
  PgDecoys(Schema);
  test::WriteFile(Dir.File("set.ula"), TableSet("main", Schema, ListToText({kOrder, kPattern, kWeird, kNonAscii})) +
                                           SqliteSection("SourceDB", Source) + PgSection("TargetDB"));
  test::ExeRun r = Velmora({"session=" + Dir.File("set.ula"), "logfile=" + LogFile});
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;

  EXPECT_EQ(PgTables(Schema), "Order|aXbYYc|a_b%c|order|we\"ird; drop table x --|Ünï cödé 表");
  EXPECT_EQ(PgColumns(Schema, kOrder), kOrderColumns);
  EXPECT_EQ(PgRows(Schema, kOrder), SqliteRows(Source, kOrder));
  EXPECT_THAT(PgRows(Schema, kOrder),
              HasSubstr("2|s'2|q'2|; drop table \"Order\"; --|/*c*/|2.5|u%2|m|日本|x|c,2|A2|B2"));
  EXPECT_EQ(PgIndexes(Schema, kOrder), kOrderIndexes);
  EXPECT_EQ(PgPrimaryKey(Schema, kOrder), "Key");
  EXPECT_EQ(PgRows(Schema, kPattern), "1|hostile");
  EXPECT_EQ(PgColumns(Schema, kWeird), "id|v v");
  EXPECT_EQ(PgRows(Schema, kWeird), "7|w");
  EXPECT_EQ(PgRows(Schema, kNonAscii), "ß1");
  ExpectPgDecoysUntouched(Schema);
}

// PostgreSQL to PostgreSQL, both schemas hostile: a table set through
// "TableMaps" into new tables, then one table into an existing table of a
// pattern-like name with its rows replaced.
TEST_F(HostileNames, PostgresToPostgresTableSetAndTableToTable) {
  VELMORA_REQUIRE_PG();
  ASSERT_EQ(Psql("create schema " + Q(Schema) + "; create schema " + Q(Schema2)).ExitStatus, 0);
  PgExec(Schema, SourceTables());
  PgDecoys(Schema2);
  const std::string logons = PgSection("SourceDB") + PgSection("TargetDB");
  test::WriteFile(Dir.File("set.ula"), TableSet(Schema, Schema2, ListToText({kOrder, kNonAscii}),
                                                "-1;" + kOrder + ";To Be Created|-1;" + kNonAscii + ";To Be Created") +
                                           logons);
  test::ExeRun r = Velmora({"session=" + Dir.File("set.ula"), "logfile=" + LogFile});
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgColumns(Schema2, kOrder), kOrderColumns);
  EXPECT_EQ(PgRows(Schema2, kOrder), PgRows(Schema, kOrder));
  EXPECT_EQ(PgIndexes(Schema2, kOrder), kOrderIndexes);
  EXPECT_EQ(PgPrimaryKey(Schema2, kOrder), "Key");
  EXPECT_EQ(PgRows(Schema2, kNonAscii), "ß1");

  // An upsert by "Key" writes every hostile column through its own marker.
  PgExec(Schema2,
         "delete from \"Order\" where \"Key\" = 1; update \"Order\" set \"naïve\" = 'old', \"semi;colon\" "
         "= 'x' where \"Key\" = 2;");
  test::WriteFile(Dir.File("upsert.uld"),
                  "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                  "SourceSchema=" +
                      Schema + "\nSourceTable=Order\nDestSchema=" + Schema2 +
                      "\nDestTable=Order\nLoadType=Upsert\nUpdateKey=Key\nErrorsToAllow=0\n" + logons);
  r = Velmora({"session=" + Dir.File("upsert.uld"), "logfile=" + LogFile});
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgRows(Schema2, kOrder), PgRows(Schema, kOrder));

  // The weird table into the existing a_b%c of the second schema, replaced.
  PgExec(Schema2, "create table " + Q(kPattern) + " (id int, \"v v\" text); insert into " + Q(kPattern) +
                      " values (100, 'old');");
  test::WriteFile(Dir.File("one.uld"),
                  "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                  "SourceSchema=" +
                      Schema + "\nSourceTable=" + kWeird + "\nDestSchema=" + Schema2 + "\nDestTable=" + kPattern +
                      "\nLoadType=Replace\nErrorsToAllow=0\n" + logons);
  r = Velmora({"session=" + Dir.File("one.uld"), "logfile=" + LogFile});
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgRows(Schema2, kPattern), "7|w");
  EXPECT_EQ(PgTables(Schema2), "Order|aXbYYc|a_b%c|order|Ünï cödé 表");
  ExpectPgDecoysUntouched(Schema2);
  // The source is read, never written.
  EXPECT_EQ(PgRows(Schema, kWeird), "7|w");
  EXPECT_EQ(PgRows(Schema, kPatternDecoy), "9|source decoy");
}

// PostgreSQL to SQLite: the chosen tables of a hostile schema, not the source's
// decoy that a_b%c matches as a pattern; the target's own decoy stays as it was.
TEST_F(HostileNames, PostgresTableSetIntoSqlite) {
  VELMORA_REQUIRE_PG();
  ASSERT_EQ(Psql("create schema " + Q(Schema)).ExitStatus, 0);
  PgExec(Schema, SourceTables());
  Sqlite(Target, "create table " + Q(kPatternDecoy) + " (id int, v text); insert into " + Q(kPatternDecoy) +
                     " values (8, 'target decoy');");
  test::WriteFile(Dir.File("set.ula"), TableSet(Schema, "main", ListToText({kOrder, kPattern, kWeird, kNonAscii})) +
                                           PgSection("SourceDB") + SqliteSection("TargetDB", Target));
  test::ExeRun r = Velmora({"session=" + Dir.File("set.ula"), "logfile=" + LogFile});
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;

  EXPECT_EQ(SqliteTables(Target), "Order|aXbYYc|a_b%c|we\"ird; drop table x --|Ünï cödé 表");
  EXPECT_EQ(SqliteColumns(Target, kOrder), kOrderColumns);
  EXPECT_EQ(SqliteRows(Target, kOrder), SqliteRows(Source, kOrder));
  EXPECT_EQ(SqliteIndexes(Target, kOrder), kOrderIndexes);
  EXPECT_EQ(SqliteRows(Target, kPattern), "1|hostile");
  EXPECT_EQ(SqliteRows(Target, kPatternDecoy), "8|target decoy");
  EXPECT_EQ(SqliteColumns(Target, kWeird), "id|v v");
  EXPECT_EQ(SqliteRows(Target, kWeird), "7|w");
  EXPECT_EQ(SqliteRows(Target, kNonAscii), "ß1");
}

// Column names holding ".": SQLite's ODBC driver names "Order.Date" "Date"
// (and "Dotted.id" "id"), so a reader built on its names read another
// column, or the literal text "Date". Each session copies the real columns:
// a table set into new PostgreSQL tables, one table into an existing table
// through a column map, a query into SQLite. (Read through the driver, the
// names are those of ResultColumnsKeepNamesWithPoints in DictionaryTest.)
TEST_F(HostileNames, DottedColumnNamesFromSqlite) {
  VELMORA_REQUIRE_PG();
  Sqlite(Source,
         "create table Dotted (id integer primary key, \"Order.Date\" text, \"a.b.c\" text, \"Dotted.id\" text);"
         "insert into Dotted values (1, '2024-03-05', 'abc1', 'd1'), (2, '2024-04-06', 'abc2', 'd2');");
  const std::string rows = "1|2024-03-05|abc1|d1\n2|2024-04-06|abc2|d2";
  ASSERT_EQ(Psql("create schema " + Q(Schema)).ExitStatus, 0);
  PgExec(Schema, "create table mapped (\"Dotted.id\" text, \"a.b.c\" text, id int, \"Order.Date\" text)");
  test::WriteFile(Dir.File("set.ula"), TableSet("main", Schema, "Dotted", "-1;Dotted;To Be Created") +
                                           SqliteSection("SourceDB", Source) + PgSection("TargetDB"));
  test::WriteFile(Dir.File("mapped.uld"),
                  "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=main\n"
                  "SourceTable=Dotted\nDestSchema=" +
                      Schema +
                      "\nDestTable=mapped\nLoadType=Replace\nColumns=1|2|3|4\n"
                      "SelectedColumnNames=id|Order.Date|a.b.c|Dotted.id\nMapColumns=1\n"
                      "DestFields=id;int;;|Order.Date;text;;|a.b.c;text;;|Dotted.id;text;;\n" +
                      SqliteSection("SourceDB", Source) + PgSection("TargetDB"));
  Sqlite(Target, "create table q (id int, \"Order.Date\" text, \"x.y\" text)");
  test::WriteFile(Dir.File("query.ulq"),
                  "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\n"
                  "Sql=select id, \"Order.Date\", \"a.b.c\" as \"x.y\" from Dotted\nDestSchema=main\nDestTable=q\n"
                  "LoadType=Replace\n" +
                      SqliteSection("SourceDB", Source) + SqliteSection("TargetDB", Target));
  test::ExeRun r = Velmora({"session=" + Dir.File("set.ula"), "logfile=" + LogFile});
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgColumns(Schema, "Dotted"), "id|Order.Date|a.b.c|Dotted.id");
  EXPECT_EQ(PgRows(Schema, "Dotted"), rows);

  r = Velmora({"session=" + Dir.File("mapped.uld"), "logfile=" + LogFile});
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgValue("select id, \"Order.Date\", \"a.b.c\", \"Dotted.id\" from " + Q(Schema) + ".mapped order by id"),
            rows);

  r = Velmora({"session=" + Dir.File("query.ulq"), "logfile=" + LogFile});
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(SqliteRows(Target, "q"), "1|2024-03-05|abc1\n2|2024-04-06|abc2");
}

// "TableMaps" separates its parts with ";" and "|" and quotes nothing: an
// entry that a name with ";" splits into more parts is refused with the
// entry named, and nothing is created, rather than read as other tables.
TEST_F(HostileNames, ATableMapsEntryThatANameSplitsIsRefused) {
  test::WriteFile(Dir.File("set.ula"), TableSet("main", "main", ListToText({kPattern, kWeird}),
                                                "-1;" + kPattern + ";To Be Created|-1;" + kWeird + ";To Be Created") +
                                           SqliteSection("SourceDB", Source) + SqliteSection("TargetDB", Target));
  test::ExeRun r = Velmora({"session=" + Dir.File("set.ula"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitFailed) << r.Out;
  EXPECT_THAT(r.Err, HasSubstr("Invalid entry \"-1;" + kWeird + ";To Be Created\" of key \"TableMaps\""));
  EXPECT_EQ(SqliteTables(Target), "");
}

// Blanks at either end of a table name: the source table is read under its
// own name (a session file keeps the blanks by quoting the value), but
// statements name target tables without them, so a target table so named is
// refused, naming it, instead of written as the decoy without the blanks.
TEST_F(HostileNames, BlanksAtTheEndsOfATableName) {
  Sqlite(Source,
         "create table \" padded \" (id integer, \" c \" text); insert into \" padded \" values (1, 'a');"
         "create table padded (id integer, c text); insert into padded values (99, 'decoy');");
  Sqlite(Target,
         "create table \" dest \" (id integer, \" c \" text);"
         "create table dest (id integer, \" c \" text); insert into dest values (98, 'target decoy');");
  auto session = [&](const std::string& destTable) {
    return "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=main\n"
           "SourceTable=\" padded \"\nDestSchema=main\nDestTable=" +
           destTable + "\nLoadType=Append\n" + SqliteSection("SourceDB", Source) + SqliteSection("TargetDB", Target);
  };
  test::WriteFile(Dir.File("one.uld"), session("\" dest \""));
  test::ExeRun r = Velmora({"session=" + Dir.File("one.uld"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitFailed) << r.Err << r.Out;
  EXPECT_THAT(r.Err + r.Log, HasSubstr("The target table name \" dest \" begins or ends with a blank"));
  EXPECT_EQ(SqliteRows(Target, " dest "), "");
  EXPECT_EQ(SqliteRows(Target, "dest"), "98|target decoy");

  test::WriteFile(Dir.File("one.uld"), session("dest"));
  r = Velmora({"session=" + Dir.File("one.uld"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Out;
  EXPECT_EQ(SqliteRows(Target, "dest"), "1|a\n98|target decoy") << "the source's own table, not its decoy";
}

// A name that is itself a complete quoted identifier ("q", [x]) is a name
// like any other: every statement quotes it once more, so it never addresses
// the table q or x beside it. Each database holds both; the runs read, empty,
// create and fill the quoted ones and leave the plain ones as they were.
TEST_F(HostileNames, ANameThatIsAQuotedIdentifierIsQuotedAgain) {
  VELMORA_REQUIRE_PG();
  const std::string quoted = "\"q\"", bracketed = "[x]";
  const std::string tables = "create table " + Q(quoted) + " (id int, v text); create table q (id int, v text);" +
                             "create table " + Q(bracketed) + " (id int, v text); create table x (id int, v text);";
  Sqlite(Source, tables + "insert into " + Q(quoted) + " values (1, 'quoted'); insert into q values (91, 'plain');" +
                     "insert into " + Q(bracketed) + " values (2, 'bracketed'); insert into x values (92, 'plain');");
  ASSERT_EQ(Psql("create schema " + Q(Schema) + "; create schema " + Q(Schema2)).ExitStatus, 0);
  PgExec(Schema, tables + "insert into " + Q(quoted) + " values (80, 'old'); insert into q values (81, 'target');" +
                     "insert into " + Q(bracketed) + " values (82, 'old'); insert into x values (83, 'target');");
  Sqlite(Target, tables + "insert into " + Q(quoted) + " values (70, 'old'); insert into q values (71, 'target');");
  const std::string items = ListToText({quoted, bracketed});
  const std::string inIni = "\"" + quoted + "\"";  // an INI value loses one enclosing pair of quotes

  // SQLite to PostgreSQL into the existing tables, their rows replaced.
  test::WriteFile(Dir.File("set.ula"), ReplaceAll(TableSet("main", Schema, items, "-1;\"q\";\"q\"|-1;[x];[x]"),
                                                  "LoadType=Append", "LoadType=Replace") +
                                           SqliteSection("SourceDB", Source) + PgSection("TargetDB"));
  test::ExeRun r = Velmora({"session=" + Dir.File("set.ula"), "logfile=" + LogFile});
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgRows(Schema, quoted), "1|quoted");
  EXPECT_EQ(PgRows(Schema, "q"), "81|target");
  EXPECT_EQ(PgRows(Schema, bracketed), "2|bracketed");
  EXPECT_EQ(PgRows(Schema, "x"), "83|target");

  // The same tables into new tables of an empty schema: created under their
  // own names.
  test::WriteFile(Dir.File("new.ula"),
                  TableSet("main", Schema2, items) + SqliteSection("SourceDB", Source) + PgSection("TargetDB"));
  r = Velmora({"session=" + Dir.File("new.ula"), "logfile=" + LogFile});
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgTables(Schema2), "\"q\"|[x]");
  EXPECT_EQ(PgRows(Schema2, quoted), "1|quoted");
  EXPECT_EQ(PgRows(Schema2, bracketed), "2|bracketed");

  // PostgreSQL to SQLite, one table into the existing one, its rows replaced.
  test::WriteFile(Dir.File("one.uld"),
                  "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=" + Schema +
                      "\nSourceTable=" + inIni + "\nDestSchema=main\nDestTable=" + inIni +
                      "\nLoadType=Replace\nErrorsToAllow=0\n" + PgSection("SourceDB") +
                      SqliteSection("TargetDB", Target));
  r = Velmora({"session=" + Dir.File("one.uld"), "logfile=" + LogFile});
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(SqliteRows(Target, quoted), "1|quoted");
  EXPECT_EQ(SqliteRows(Target, "q"), "71|target");
  // The sources are read, never written.
  EXPECT_EQ(SqliteRows(Source, "q"), "91|plain");
  EXPECT_EQ(SqliteRows(Source, quoted), "1|quoted");
}

}  // namespace
}  // namespace velmora
