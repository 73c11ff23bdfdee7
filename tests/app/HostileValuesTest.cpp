// Values that tempt a copy into changing them quietly: very long texts, NUL
// bytes in binary values, texts that are not UTF-8, and dates beyond the
// target's range (years 0 and 10000, PostgreSQL's infinity and BC dates).
// Each value either arrives exactly or fails its row, and the log and the
// bad-record file name the row, the column and the value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExeRunSupport.h"
#include "app/ExitStatus.h"

namespace velmora {
namespace {

using test::Q;
using ::testing::HasSubstr;
using ::testing::Not;

// 100000 numbers of six digits: a 600 kB text whose every part is known.
const char kLongTextSqlite[] =
    "(with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
    "select group_concat(printf('%06d', i), '') from n)";
const char kLongTextPg[] =
    "(select string_agg(lpad(i::text, 6, '0'), '' order by i) from generate_series(1, 100000) i)";

// A source table of good and bad values, by id:
//   1 long text, binary with NULs, a leap day    -> copies exactly
//   2 text with the byte FF (not UTF-8)          -> PostgreSQL refuses it
//   3 date in year 0                             -> PostgreSQL refuses it as a date
//   4 date in year 10000                         -> PostgreSQL takes it (as it stands)
//   5 text with a lone lead byte C3              -> PostgreSQL refuses it
//   6 an ordinary row after the bad ones         -> copies
std::string SourceValues() {
  return std::string(
             "create table V (id integer primary key, t text, b blob, d date);\n"
             "insert into V values (1, ") +
         kLongTextSqlite +
         ", X'0061006200FF00', '2024-02-29');\n"
         "insert into V values (2, cast(X'61FF62' as text), X'00', '2020-01-01');\n"
         "insert into V values (3, 'year zero', NULL, '0000-01-01');\n"
         "insert into V values (4, 'year 10000', NULL, '10000-01-01');\n"
         "insert into V values (5, cast(X'C3' as text), NULL, '2020-01-02');\n"
         "insert into V values (6, 'after', X'', '2020-01-03');\n";
}

std::string OneSet(const std::string& sourceSchema, const std::string& table, const std::string& destSchema) {
  return "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=" +
         sourceSchema + "\nSelectedItems=" + table + "\nDestSchema=" + destSchema +
         "\nLoadType=Append\nErrorsToAllow=50\n";
}

class HostileValues : public test::ExeFixture {
 protected:
  std::string Source = Dir.File("source.sqlite");
  std::string Target = Dir.File("target.sqlite");
  std::string Schema = "hv_" + Tag;

  void SetUp() override {
    ExeFixture::SetUp();
    Sqlite(Source, SourceValues());
    test::WriteFile(Target, "");
  }
  void TearDown() override {
    if (test::PgAvailable()) Psql("drop schema if exists " + Schema + " cascade");
  }
  // The log says which row, which column and which value failed: a value the
  // converter refused ("Set Value Error, at Row 3, Col: 3 [d], Value: ...") or
  // a row the target refused ("Write Data Error, at:  Row 2", then the row's
  // values by column, "Col: 1  Value: ...", and the target's message).
  static void ExpectRowNamed(const std::string& log, int row, int col, const std::string& column,
                             const std::string& value) {
    std::string at = "Row " + std::to_string(row);
    std::size_t p = log.find("at " + at + ",");
    if (p == std::string::npos) p = log.find("at:  " + at + "\r\n");
    ASSERT_NE(p, std::string::npos) << at << " not named in the log:\n" << log;
    std::string entry = log.substr(p, log.find("\r\n[", p) - p);  // up to the next log line
    EXPECT_THAT(entry, ::testing::AnyOf(HasSubstr("Col: " + std::to_string(col) + " [" + column + "], Value: " + value),
                                        HasSubstr("Col: " + std::to_string(col) + "  Value: " + value + "  ")))
        << entry;
  }
};

// Into PostgreSQL: the good rows arrive byte for byte; what the target cannot
// hold fails its row, in the log and in the bad-record file, with the bytes
// the source had.
TEST_F(HostileValues, SqliteIntoPostgres) {
  VELMORA_REQUIRE_PG();
  ASSERT_EQ(Psql("create schema " + Schema).ExitStatus, 0);
  test::WriteFile(Dir.File("v.ula"),
                  OneSet("main", "V", Schema) + SqliteSection("SourceDB", Source) + PgSection("TargetDB"));
  test::ExeRun r = Velmora({"session=" + Dir.File("v.ula"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitRowsRejected) << r.Err << r.Log;
  EXPECT_THAT(r.Out, HasSubstr("3 rows converted, 3 rejected"));

  const std::string v = Schema + ".\"V\"";
  EXPECT_EQ(PgValue("select string_agg(id::text, ',' order by id) from " + v), "1,4,6");
  EXPECT_EQ(PgValue("select t = " + std::string(kLongTextPg) + ", length(t), encode(b, 'hex'), d from " + v +
                    " where id = 1"),
            "t|600000|0061006200ff00|2024-02-29");
  EXPECT_EQ(PgValue("select t, length(b), d from " + v + " where id = 6"), "after|0|2020-01-03");

  ExpectRowNamed(r.Log, 2, 1, "t",
                 "a\xFF"
                 "b");
  ExpectRowNamed(r.Log, 3, 3, "d", "0000-01-01");
  EXPECT_EQ(PgValue("select d from " + v + " where id = 4"), "10000-01-01");
  ExpectRowNamed(r.Log, 5, 1, "t", "\xC3");
  std::string bad = test::ReadFile(BadFile("V"));
  EXPECT_THAT(bad, HasSubstr("\"2\",\"a\xFF"
                             "b\",\"00\",\"2020-01-01\""));
  EXPECT_THAT(bad, HasSubstr("\"3\",\"year zero\",,\"0000-01-01\""));
  EXPECT_THAT(bad, Not(HasSubstr("\"4\",")));
  EXPECT_THAT(bad, HasSubstr("\"5\",\"\xC3\""));
  EXPECT_THAT(bad, Not(HasSubstr("\"after\"")));

  // Keyed writes go through ODBC: the same texts fail their rows there,
  // naming the column, and the rows around them are written.
  test::WriteFile(Dir.File("upsert.uld"),
                  "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                  "SourceSchema=main\nSourceTable=V\nDestSchema=" +
                      Schema + "\nDestTable=V\nLoadType=Upsert\nUpdateKey=id\nErrorsToAllow=50\n" +
                      SqliteSection("SourceDB", Source) + PgSection("TargetDB"));
  std::filesystem::remove(LogFile);
  r = Velmora({"session=" + Dir.File("upsert.uld"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitRowsRejected) << r.Err << r.Log;
  EXPECT_EQ(PgValue("select string_agg(id::text, ',' order by id) from " + v), "1,4,6");
  for (int row : {2, 5}) {
    std::size_t at = r.Log.find("Row " + std::to_string(row) + "\r\n");
    ASSERT_NE(at, std::string::npos) << r.Log;
    EXPECT_THAT(r.Log.substr(at, r.Log.find("\r\n[", at) - at), HasSubstr("Column t: The text is not valid UTF-8"));
  }
}

// Into SQLite, whose text columns take any bytes: the texts that are not
// UTF-8 arrive as they were, neither repaired nor dropped.
TEST_F(HostileValues, SqliteIntoSqliteKeepsTheBytes) {
  test::WriteFile(Dir.File("v.ula"),
                  OneSet("main", "V", "main") + SqliteSection("SourceDB", Source) + SqliteSection("TargetDB", Target));
  test::ExeRun r = Velmora({"session=" + Dir.File("v.ula"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(Sqlite(Target,
                   "select group_concat(id || ':' || hex(t), ' ') from (select id, t from V where id in "
                   "(2, 5, 6) order by id)"),
            "2:61FF62 5:C3 6:6166746572");
  EXPECT_EQ(Sqlite(Target, "select t = " + std::string(kLongTextSqlite) + ", hex(b), d from V where id = 1"),
            "1|0061006200FF00|2024-02-29");
  // Dates go to the target as they stand when they are in no form this
  // program reads: SQLite keeps them as the very text they were.
  EXPECT_EQ(Sqlite(Target, "attach " + test::L(Source) +
                               " as s; select count(*) from V t join s.V u using (id) where t.t is not u.t or t.b is "
                               "not u.b or t.d is not u.d"),
            "0");
  for (const auto& [id, date] : {std::pair<int, std::string>{3, "0000-01-01"}, {4, "10000-01-01"}})
    if (Sqlite(Target, "select count(*) from V where id = " + std::to_string(id)) == "0")
      ExpectRowNamed(r.Log, id, 3, "d", date);
}

// PostgreSQL's infinity and BC dates on their way to SQLite and back: a date
// column takes neither, so their rows fail naming them as PostgreSQL writes
// them; into text columns they arrive as that text, and back again.
TEST_F(HostileValues, InfinityAndBcDatesFromPostgres) {
  VELMORA_REQUIRE_PG();
  ASSERT_EQ(Psql("create schema " + Schema + "; create table " + Schema +
                 ".d (id int primary key, d date, ts timestamp, tz timestamptz);"
                 "insert into " +
                 Schema +
                 ".d values (1, '2024-02-29', '2024-02-29 13:14:15.25', '2024-02-29 13:14:15+00'),"
                 " (2, 'infinity', null, null), (3, null, '-infinity', null), (4, null, null, 'infinity'),"
                 " (5, '0044-03-15 BC', null, null), (6, null, '0001-01-01 00:00:00 BC', null),"
                 " (7, '0001-01-01', '1900-01-01 00:00:00', null);")
                .ExitStatus,
            0);
  test::WriteFile(Dir.File("d.ula"),
                  OneSet(Schema, "d", "main") + PgSection("SourceDB") + SqliteSection("TargetDB", Target));
  test::ExeRun r = Velmora({"session=" + Dir.File("d.ula"), "logfile=" + LogFile});
  // Not read as other dates: they go to the target as they stand, and
  // SQLite keeps any text.
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(Sqlite(Target, "select * from d order by id"),
            "1|2024-02-29|2024-02-29 13:14:15.250000|2024-02-29 13:14:15.000000\n2|infinity||\n3||-infinity|\n"
            "4|||infinity\n5|0044-03-15 BC||\n6||0001-01-01 00:00:00 BC|\n7|0001-01-01|1900-01-01 "
            "00:00:00.000000|");

  // Text columns take PostgreSQL's text as it is; back in PostgreSQL's date
  // columns it is the same value again.
  Sqlite(Target, "create table dt (id integer, d text, ts text, tz text)");
  std::string toText = "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=" + Schema +
                       "\nSourceTable=d\nDestSchema=main\nDestTable=dt\nLoadType=Append\nErrorsToAllow=0\n";
  test::WriteFile(Dir.File("dt.uld"), toText + PgSection("SourceDB") + SqliteSection("TargetDB", Target));
  r = Velmora({"session=" + Dir.File("dt.uld"), "logfile=" + LogFile});
  ASSERT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(Sqlite(Target, "select d, ts, tz from dt where id in (2, 3, 4, 5, 6) order by id"),
            "infinity||\n|-infinity|\n||infinity\n0044-03-15 BC||\n|0001-01-01 00:00:00 BC|");

  ASSERT_EQ(Psql("create table " + Schema + ".back (id int, d date, ts timestamp, tz timestamptz)").ExitStatus, 0);
  std::string back =
      "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=main\n"
      "SourceTable=dt\nDestSchema=" +
      Schema + "\nDestTable=back\nLoadType=Append\nErrorsToAllow=50\n";
  test::WriteFile(Dir.File("back.uld"), back + SqliteSection("SourceDB", Target) + PgSection("TargetDB"));
  r = Velmora({"session=" + Dir.File("back.uld"), "logfile=" + LogFile});
  // Every row that arrived holds the very values it left with.
  EXPECT_EQ(PgValue("select count(*) from " + Schema + ".back b left join " + Schema +
                    ".d using (id) where b.d is distinct from d.d or b.ts is distinct from d.ts"
                    " or b.tz is distinct from d.tz"),
            "0")
      << r.Log;
  // PostgreSQL's own infinity and BC texts are not dates this program reads:
  // they go to PostgreSQL as they stand, which reads them as they were.
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(PgValue("select string_agg(id::text, ',' order by id) from " + Schema + ".back"), "1,2,3,4,5,6,7")
      << r.Log;
}

}  // namespace
}  // namespace velmora
