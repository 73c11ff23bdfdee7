// The PostgreSQL reader reads through a cursor of its own, in pages sized by
// the data: every row arrives once and in order whatever the page sizes, the
// pages shrink for large rows, and statements that cannot be a cursor's query
// are still read.

#include <gtest/gtest.h>
#include <unistd.h>

#include "../OdbcTestTargets.h"
#include "base/TextUtils.h"
#include "dbaccess/DBClassInit.h"
#include "dbaccess/DBConnection.h"
#include "engine/EngineClassInit.h"
#include "engine/readers/DBConvertObjectFactory.h"
#include "engine/readers/OdbcRowCursor.h"
#include "engine/readers/PgCopyOutCursor.h"
#include "engine/readers/PostgresReader.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

class PostgresReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VELMORA_REQUIRE_PG();
    RegisterDBAccessClasses();
    RegisterEngineClasses();
    Conn_ = std::make_unique<TDBConnection>("PostgreSQL");
    Conn_->SetConnectionStringBuilder([](const TDBConnection&) { return test::PgOdbcConnectionString(); });
    // The libpq read takes its settings from these.
    const test::PgParams pg = test::TestPg();
    Conn_->Server = pg.host;
    Conn_->Port = std::stoi(pg.port);
    Conn_->Database = pg.database;
    Conn_->Username = pg.user;
    Conn_->Password = pg.password;
    Conn_->Connect();
    Table_ = "eng_pgread_" + std::to_string(getpid());
    Conn_->ExecSQL("drop table if exists " + Table_);
    // 37 rows; rows 10 to 12 carry 300 kB each, the others a few bytes.
    Conn_->ExecSQL(
        "create table " + Table_ +
        " as select g as id, case when g between 10 and 12 then repeat('x', 300000) else 'r' || g end as body"
        " from generate_series(1, 37) g");
  }
  void TearDown() override {
    if (Conn_) Conn_->ExecSQL("drop table if exists " + Table_);
  }
  std::vector<std::string> ReadAll(TDataReader& r) {
    std::vector<std::string> ids;
    r.Open();
    while (r.HasNext()) {
      ids.push_back(std::string(r.GetValue(0).Data()) + ":" + std::to_string(r.GetValue(1).Size()));
      r.Next();
    }
    r.Close();
    return ids;
  }
  std::vector<std::string> Expected() const {
    std::vector<std::string> ids;
    for (int g = 1; g <= 37; ++g)
      ids.push_back(std::to_string(g) + ":" +
                    std::to_string(g >= 10 && g <= 12 ? 300000 : ("r" + std::to_string(g)).size()));
    return ids;
  }
  std::unique_ptr<TDBConnection> Conn_;
  std::string Table_;
};

TEST_F(PostgresReaderTest, PagesSizedByTheDataLoseNoRow) {
  for (std::size_t pageBytes : {std::size_t(1), std::size_t(50), std::size_t(400000), std::size_t(8) << 20}) {
    SCOPED_TRACE("page bytes " + std::to_string(pageBytes));
    Conn_->StartTransaction();
    Conn_->ExecSQL("declare t_cur no scroll cursor for select id, body from " + Table_ + " order by id");
    TOdbcRowCursor cursor;
    cursor.PageBytes = pageBytes;
    cursor.MaxPageRows = 5;  // pages end exactly at the table's end too (35 = 7 x 5)
    cursor.OpenPaged(Conn_->Handle(), "t_cur", 3);
    std::vector<std::string> ids;
    while (cursor.HasRow()) {
      ids.push_back(std::string(cursor.Value(0).Data()) + ":" + std::to_string(cursor.Value(1).Size()));
      cursor.Next();
    }
    cursor.Close();
    Conn_->Rollback();
    EXPECT_EQ(ids, Expected());
  }
}

TEST_F(PostgresReaderTest, ReadsQueriesAndOtherStatements) {
  TDBConvertObjectFactory f;
  f.SetConnection(Conn_.get());
  std::unique_ptr<TDBReader> reader = f.NewDataReader();
  ASSERT_NE(dynamic_cast<TPostgresReader*>(reader.get()), nullptr);
  reader->SQL = "  select id, body from " + Table_ + " order by id ;";
  EXPECT_EQ(ReadAll(*reader), Expected());
  EXPECT_FALSE(Conn_->InTransaction()) << "the read's transaction ends with the read";
  // Not a query a cursor can hold: read through the driver as before.
  reader->SQL = "show server_encoding";
  reader->Open();
  ASSERT_TRUE(reader->HasNext());
  EXPECT_EQ(reader->GetValue(0).Data(), "UTF8");
  reader->Close();
  // A query that fails reports the server's reason and leaves no transaction open.
  reader->SQL = "select no_such_column from " + Table_;
  EXPECT_ANY_THROW(reader->Open());
  reader->Close();
  EXPECT_FALSE(Conn_->InTransaction());
}

// Every value as the converter sees it: kind and bytes, row by row.
std::vector<std::string> Dump(TDataReader& r) {
  std::vector<std::string> rows;
  r.Open();
  while (r.HasNext()) {
    std::string row;
    for (int i = 0; i < r.GetFieldCount(); ++i) {
      TDataValue v = r.GetValue(i);
      row +=
          r.GetFieldName(i) + "=" + (v.IsNull() ? "NULL" : (v.IsBytes() ? "B:" : "T:") + std::string(v.Data())) + "|";
    }
    rows.push_back(row);
    r.Next();
  }
  r.Close();
  return rows;
}

// The libpq read hands the converter exactly what the driver's cursor hands
// it, type by type, escapes and NULLs included; but for uuids, which the
// driver writes in capitals, where the server's text is kept. The driver's
// cursor reads a temporary copy of the table, which libpq cannot see.
TEST_F(PostgresReaderTest, CopyReadGivesWhatTheDriverGives) {
  const std::string t = Table_ + "_types";
  Conn_->ExecSQL("drop table if exists " + t);
  Conn_->ExecSQL("create table " + t +
                 " (id int, b bool, s smallint, big bigint, n numeric(31,5), r real, d double precision,"
                 " tx text, vc varchar(20), ch char(4), by bytea, dt date, ts timestamp, tz timestamptz,"
                 " tm time, iv interval, u uuid, j jsonb, ar int[], m money, \"Odd \"\"name\"\"\" text)");
  Conn_->ExecSQL(
      "insert into " + t +
      " values (1, true, -32768, 9007199254740993, 12345678901234567890123456.12345, 0.1, 0.30000000000000004,"
      " E'tab\\tnl\\ncr\\rbs\\\\ end', 'ünï 表 😀', 'ab', '\\x00ff5c0a09', '0044-03-15 BC',"
      " '2024-02-29 23:59:59.123456', '2024-06-01 12:00:00+02', '12:34:56.789', '1 day 02:03:04',"
      " 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{\"k\": [1, \"v\"]}', '{1,NULL,3}', 12.5, '\\N')");
  Conn_->ExecSQL("insert into " + t +
                 " values (2, false, 0, 0, 0, 'NaN', '-Infinity', '', '', '', '', 'infinity',"
                 " '-infinity', null, '00:00', '0', null, 'null', '{}', 0, '')");
  Conn_->ExecSQL("insert into " + t + " (id) values (3)");
  TDBConvertObjectFactory f;
  f.SetConnection(Conn_.get());
  std::unique_ptr<TDBReader> reader = f.NewDataReader();
  Conn_->ExecSQL("create temporary table " + t + "_here as select * from " + t);
  auto read = [&](const std::string& table, bool throughCopy) {
    reader->SQL = "select * from " + table + " order by id -- a closing comment";
    reader->Open();
    EXPECT_EQ(dynamic_cast<TPostgresReader&>(*reader).ReadsThroughCopy(), throughCopy) << table;
    reader->Close();
    return Dump(*reader);
  };
  const std::vector<std::string> viaDriver = read(t + "_here", false);
  std::vector<std::string> viaCopy = read(t, true);
  Conn_->ExecSQL("drop table if exists " + t + "_here");
  Conn_->ExecSQL("drop table if exists " + t);
  ASSERT_EQ(viaDriver.size(), 3u);
  ASSERT_NE(viaCopy.at(0).find("u=T:a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11|"), std::string::npos) << viaCopy[0];
  viaCopy[0] = ReplaceAll(viaCopy[0], "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11");
  EXPECT_EQ(viaCopy, viaDriver);
}

TEST_F(PostgresReaderTest, CopyReadStopsAtAFailingRowAndFallsBackWhenItCannotStart) {
  TDBConvertObjectFactory f;
  f.SetConnection(Conn_.get());
  std::unique_ptr<TDBReader> reader = f.NewDataReader();
  auto& pg = dynamic_cast<TPostgresReader&>(*reader);
  // Row 11 divides by zero: rows 1 to 10 arrive, then the read fails naming row 11, and keeps failing.
  // No ORDER BY: a sort would compute every row before the first one is sent.
  reader->SQL = "select id, 100 / (11 - id) as q from " + Table_;
  reader->Open();
  ASSERT_TRUE(pg.ReadsThroughCopy());
  int rows = 0;
  try {
    while (reader->HasNext()) {
      ++rows;
      reader->Next();
    }
    ADD_FAILURE() << "the failing row ended the read quietly";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Reading row 11 failed"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("division by zero"), std::string::npos) << e.what();
  }
  EXPECT_EQ(rows, 10);
  EXPECT_ANY_THROW(reader->HasNext());
  reader->Close();
  // Left in the middle: a new read on the same reader starts clean.
  reader->SQL = "select id from " + Table_ + " order by id";
  reader->Open();
  ASSERT_TRUE(reader->HasNext());
  EXPECT_EQ(reader->GetValue(0).Data(), "1");
  reader->Close();
  // A temporary table only the ODBC session sees: read through the driver.
  Conn_->ExecSQL("create temporary table only_here as select 7 as v");
  reader->SQL = "select v from only_here";
  reader->Open();
  EXPECT_FALSE(pg.ReadsThroughCopy());
  ASSERT_TRUE(reader->HasNext());
  EXPECT_EQ(reader->GetValue(0).Data(), "7");
  reader->Close();
}

TEST(PgCopyOutLine, SplitsAndUnescapes) {
  struct Case {
    std::string line;
    std::vector<std::string> values;  // "<NULL>" for NULL
    std::string error;
  };
  const std::vector<char> binary = {0, 1, 0}, boolean = {0, 0, 1};
  // Fields are separated by real tabs; escapes are written as the server writes them.
  const std::vector<Case> cases = {
      {std::string(R"(a\tz\\b\x41\101\q)") + "\t" + R"(\\x01ab)" + "\tt\n", {"a\tz\\bAAq", "\x01\xab", "1"}, ""},
      {"a\tb\tt\n", {}, "column 2 is not bytea in hex output"},
      {std::string(R"(\\N)") + "\t" + R"(\\x)" + "\t" + R"(\N)" + "\n", {R"(\N)", "", "<NULL>"}, ""},
      {std::string("\t") + R"(\\x00ff)" + "\tf", {"", std::string("\0\xff", 2), "0"}, ""},
      {"one\ttwo", {}, "the row has 2 fields, 3 expected"},
      {std::string("a\t") + R"(\\x)" + "\tt\textra", {}, "the row has more than 3 fields"},
      // bytea digits in either case; a character that is no digit, and an
      // odd number of digits, are not bytea
      {std::string("a\t") + R"(\\x0A1b)" + "\tt", {"a", "\x0a\x1b", "1"}, ""},
      {std::string("a\t") + R"(\\x0g)" + "\tt", {}, "column 2 is not bytea in hex output"},
      {std::string("a\t") + R"(\\x012)" + "\tt", {}, "column 2 is not bytea in hex output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> scratch(3);
    std::vector<std::string_view> values(3);
    std::vector<char> nulls(3);
    std::string error =
        TPgCopyOutCursor::ParseLine(c.line.data(), c.line.size(), binary, boolean, scratch, values, nulls);
    EXPECT_EQ(error, c.error);
    if (!c.error.empty()) continue;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(nulls[i] ? "<NULL>" : values[i], c.values[i]) << i;
  }
}

}  // namespace
}  // namespace velmora
