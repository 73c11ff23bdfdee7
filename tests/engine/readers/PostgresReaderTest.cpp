// The PostgreSQL reader reads through a cursor of its own, in pages sized by
// the data: every row arrives once and in order whatever the page sizes, the
// pages shrink for large rows, and statements that cannot be a cursor's query
// are still read.

#include <gtest/gtest.h>
#include <unistd.h>

#include "../OdbcTestTargets.h"
#include "dbaccess/DBClassInit.h"
#include "dbaccess/DBConnection.h"
#include "engine/EngineClassInit.h"
#include "engine/readers/DBConvertObjectFactory.h"
#include "engine/readers/OdbcRowCursor.h"
#include "engine/readers/PostgresReader.h"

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

}  // namespace
}  // namespace velmora
