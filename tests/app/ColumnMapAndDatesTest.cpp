// Runs of the real executable that used to put wrong data into the target
// with exit status 0: a session without a column map wrote its values by
// position into a table whose columns were in another order; a column's
// dates were read day first or month first value by value; a date of no
// known layout was refused by us instead of by the server. SQLite sources
// into PostgreSQL and SQLite targets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ExeRunSupport.h"
#include "app/ExitStatus.h"

namespace velmora {
namespace {

using test::Q;
using ::testing::HasSubstr;
using ::testing::Not;

class ColumnMapAndDates : public test::ExeFixture {
 protected:
  std::string Source = Dir.File("source.sqlite");
  std::string Target = Dir.File("target.sqlite");
  std::string Schema = "cmd_" + Tag;

  void SetUp() override {
    ExeFixture::SetUp();
    test::WriteFile(Target, "");
  }
  void TearDown() override {
    if (test::PgAvailable()) Psql("drop schema if exists " + Q(Schema) + " cascade");
  }
  void PgExec(const std::string& sql) {
    TProcessResult p = Psql("set search_path to " + Q(Schema) + ";\n" + sql);
    ASSERT_EQ(p.ExitStatus, 0) << p.Errors;
  }
  std::string PgRows(const std::string& table) {
    return PgValue("select * from " + Q(Schema) + "." + Q(table) + " order by 1");
  }
  // One table into an existing table, with the [Load] keys given.
  std::string OneTable(const std::string& table, const std::string& destSchema, const std::string& destTable,
                       const std::string& keys, const std::string& targetSection,
                       const std::string& loadType = "Replace") {
    return "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=main\nSourceTable=" +
           table + "\nDestSchema=" + destSchema + "\nDestTable=" + destTable + "\nLoadType=" + loadType + "\n" + keys +
           "ErrorsToAllow=50\n" + SqliteSection("SourceDB", Source) + targetSection;
  }
  // Each run with a log of its own.
  test::ExeRun Run(const std::string& file, const std::string& text) {
    std::filesystem::remove(LogFile);
    test::WriteFile(Dir.File(file), text);
    return Velmora({"session=" + Dir.File(file), "logfile=" + LogFile});
  }
};

// Source (id, x, "Order.Date", y, dt) into a target (ID, X, extra, y,
// order_date, dt): every value lands in the column of its name ("." read as
// "_", letter case aside), the extra column stays NULL.
TEST_F(ColumnMapAndDates, ASessionWithoutColumnMapWritesByName) {
  Sqlite(Source,
         "create table t (id integer primary key, x text, \"Order.Date\" text, y text, dt text);"
         "insert into t values (1, 'x1', 'o1', 'y1', '2024-03-05'), (2, 'x2', 'o2', 'y2', '2024-04-06');");
  const std::string expected = "1|x1||y1|o1|2024-03-05\n2|x2||y2|o2|2024-04-06";
  {
    SCOPED_TRACE("SQLite target");
    Sqlite(Target, "create table t (ID integer, X text, extra text, y text, order_date text, dt date)");
    test::ExeRun r = Run("sqlite.uld", OneTable("t", "main", "t", "", SqliteSection("TargetDB", Target)));
    ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
    EXPECT_EQ(Sqlite(Target, "select * from t order by 1"), expected);
    EXPECT_THAT(r.Log, HasSubstr("No column map is stored for"));
  }
  if (!test::PgAvailable()) GTEST_SKIP() << "no PostgreSQL server for the PostgreSQL target";
  SCOPED_TRACE("PostgreSQL target");
  ASSERT_EQ(Psql("create schema " + Q(Schema)).ExitStatus, 0);
  PgExec("create table t (id int, x text, extra text, y text, order_date text, dt date)");
  test::ExeRun r = Run("pg.uld", OneTable("t", Schema, "t", "", PgSection("TargetDB")));
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgRows("t"), expected);
  // A table whose columns are the source's, in its order, is written as it
  // always was (and the log does not mention the map).
  PgExec("create table same (id int, x text, \"Order.Date\" text, y text, dt date)");
  r = Run("same.uld", OneTable("t", Schema, "same", "", PgSection("TargetDB")));
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgRows("same"), "1|x1|o1|y1|2024-03-05\n2|x2|o2|y2|2024-04-06");
  EXPECT_THAT(r.Log, Not(HasSubstr("No column map is stored for")));
}

// The automatic map is checked before the first row, as the field-map page
// checks it: each refusal names the problem, and nothing is written.
TEST_F(ColumnMapAndDates, AnAutomaticMapThatDoesNotFitIsRefusedBeforeTheFirstRow) {
  Sqlite(Source,
         "create table t (id integer primary key, a text, \"b.c\" text, b_c text);"
         "insert into t values (1, 'a1', 'bc1', 'bc2');"
         "create table k (id integer primary key, v text); insert into k values (1, 'v1');");
  Sqlite(Target,
         "create table nomatch (id integer, a text, q text, r text, s text);"
         "create table twice (id integer, a text, b_c text, z text);"
         "create table keyed (id integer primary key, val text, v text);");
  struct Case {
    const char* Name;
    std::string Session;
    const char* Message;
  };
  const std::string target = SqliteSection("TargetDB", Target);
  const std::vector<Case> cases = {
      {"a column without target", OneTable("t", "main", "nomatch", "", target),
       "the source column \"b.c\" has no target column (4 source columns, 5 target columns)"},
      {"two columns for one target", OneTable("t", "main", "twice", "", target),
       "field #4 should not same as field #3 please change it."},
      {"the update key left out", OneTable("k", "main", "keyed", "UpdateKey=val\n", target, "Upsert"),
       "Please check Update Key: val"},
      {"a map that leaves every column out",
       "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=main\n"
       "SelectedItems=k\nDestSchema=main\nLoadType=Append\nTableMaps=-1;k;keyed\nFieldsMaps=k=0;id;id;;0|0;v;v;;0\n" +
           SqliteSection("SourceDB", Source) + target,
       "please select table fields."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    test::ExeRun r = Run("case.ula", c.Session);
    EXPECT_EQ(r.Status, kExitFailed) << r.Err << r.Log;
    EXPECT_THAT(r.Err + r.Log, HasSubstr(c.Message));
  }
  EXPECT_EQ(Sqlite(Target, "select (select count(*) from nomatch) + (select count(*) from twice) + "
                           "(select count(*) from keyed)"),
            "0");
}

// A column's dates are read by its format only: a value the format does not
// read goes to the server as it stands, and the server's refusal fails the
// row naming value, column and format. Never 25 March from one row and 2 May
// from the next.
TEST_F(ColumnMapAndDates, DatesThatDoNotFitTheColumnFormatAreNotReadByAnotherLayout) {
  VELMORA_REQUIRE_PG();
  Sqlite(Source,
         "create table d (id integer primary key, d text);"
         "insert into d values (1, '25/03/2024'), (2, '05/02/2024');");
  ASSERT_EQ(Psql("create schema " + Q(Schema)).ExitStatus, 0);
  PgExec("create table given (id int, d date); create table proposed (id int, d date);");
  for (const char* table : {"given", "proposed"}) {
    SCOPED_TRACE(table);
    // "given" names the format; "proposed" has it proposed from the sample,
    // whose last value (05/02/2024) is month first.
    const std::string format = std::string(table) == "given" ? "mm/dd/yyyy" : "auto detect";
    test::ExeRun r = Run(std::string(table) + ".uld",
                         OneTable("d", Schema, table,
                                  "Columns=1|2\nSelectedColumnNames=id|d\nMapColumns=1\nDestFields=id;int;;|d;date;" +
                                      format + ";\n",
                                  PgSection("TargetDB")));
    EXPECT_EQ(r.Status, kExitRowsRejected) << r.Err << r.Log;
    EXPECT_EQ(PgRows(table), "2|2024-05-02");
    EXPECT_THAT(r.Log, HasSubstr("Field d: \"25/03/2024\" does not read as mm/dd/yyyy; it went to the server as it "
                                 "stands"));
    EXPECT_EQ(test::ReadFile(BadFile("d")), "\xEF\xBB\xBF\"1\",\"25/03/2024\"\r\n");
  }
}

// A date of no layout the detection knows goes to the server, which reads
// it or refuses it; no message names a layout "Cannot Detect".
TEST_F(ColumnMapAndDates, DatesOfNoKnownLayoutAreLeftToTheServer) {
  VELMORA_REQUIRE_PG();
  Sqlite(Source,
         "create table u (id integer primary key, ts text);"
         "insert into u values (1, 'Mar 5, 2024 1:02:03 PM'), (2, '2024-03-06 10:00:00'), (3, 'no date');");
  ASSERT_EQ(Psql("create schema " + Q(Schema)).ExitStatus, 0);
  PgExec("create table u (id int, ts timestamp);");
  for (const char* format : {"", "detect per record"}) {
    SCOPED_TRACE(std::string("format \"") + format + "\"");
    test::ExeRun r = Run("u.uld", OneTable("u", Schema, "u",
                                           "Columns=1|2\nSelectedColumnNames=id|ts\nMapColumns=1\nDestFields=id;int;;|"
                                           "ts;timestamp;" +
                                               std::string(format) + ";\n",
                                           PgSection("TargetDB")));
    EXPECT_EQ(r.Status, kExitRowsRejected) << r.Err << r.Log;
    EXPECT_EQ(PgRows("u"), "1|2024-03-05 13:02:03\n2|2024-03-06 10:00:00");
    EXPECT_THAT(r.Log, HasSubstr("Field ts: \"no date\""));
    EXPECT_THAT(r.Log, Not(HasSubstr("Cannot Detect")));
    EXPECT_THAT(r.Log, Not(HasSubstr("CANNOT DETECT")));
  }
}

}  // namespace
}  // namespace velmora
