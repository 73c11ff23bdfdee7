// Database readers on a real SQLite file: row windows and column subsets over
// the reader, and a source whose count cannot be measured is read to its end.

#include <gtest/gtest.h>

#include "dbaccess/DBClassInit.h"
#include "dbaccess/DBConnection.h"
#include "engine/EngineClassInit.h"
#include "engine/readers/DBConvertObjectFactory.h"
#include "engine/readers/FilterDataReader.h"
#include "engine/readers/UniDBReader.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

class SqliteReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDBAccessClasses();
    RegisterEngineClasses();
    std::string file = Dir_.File("r.db");
    Conn_ = std::make_unique<TDBConnection>("SQLite");
    Conn_->SetConnectionStringBuilder(
        [file](const TDBConnection&) { return "Driver=SQLite3;Database=" + file + ";StepAPI=1"; });
    Conn_->Connect();
    Conn_->ExecSQL("create table t (id integer, name text, pic blob)");
    Conn_->StartTransaction();
    for (int i = 1; i <= 20; ++i)
      Conn_->ExecSQL("insert into t values (" + std::to_string(i) + ", " +
                     (i == 3 ? "null" : "'n" + std::to_string(i) + "'") + ", x'00ff')");
    Conn_->Commit();
    TDBConvertObjectFactory f;
    f.SetConnection(Conn_.get());
    Reader_ = f.NewDataReader();
  }
  test::ScopedTempDir Dir_;
  std::unique_ptr<TDBConnection> Conn_;
  std::unique_ptr<TDBReader> Reader_;
};

TEST_F(SqliteReaderTest, ValuesNullsAndBytes) {
  Reader_->SQL = "select id, name, pic from t order by id";
  Reader_->Open();
  EXPECT_EQ(Reader_->GetRecordCount(), 20);
  EXPECT_EQ(Reader_->GetFieldCount(), 3);
  Reader_->GotoIndex(3);
  EXPECT_EQ(Reader_->GetValue(0).Data(), "3");
  EXPECT_TRUE(Reader_->GetValue(1).IsNull());
  EXPECT_TRUE(Reader_->GetValue(2).IsBytes());
  EXPECT_EQ(Reader_->GetValue(2).DisplayText(), "00FF");
}

TEST_F(SqliteReaderTest, RowWindowAndColumnSubset) {
  Reader_->SQL = "select id, name, pic from t order by id";
  Reader_->Open();
  TPartRowDataReader window(Reader_.get());
  window.FirstRow = 6;  // skip 5
  window.LoadRows = 3;
  EXPECT_EQ(window.GetRecordCount(), 3);
  window.GotoIndex(1);
  EXPECT_EQ(window.GetRecordIndex(), 1);
  EXPECT_EQ(window.GetValue(0).Data(), "6");
  window.FirstRow = 19;
  EXPECT_EQ(window.GetRecordCount(), 2);
  window.FirstRow = 26;
  EXPECT_EQ(window.GetRecordCount(), 0);

  TPartColumnDataReaderAdapter adapter;
  TPartColumnDataReader* cols = adapter.Make(Reader_.get(), {"1", "-1"});
  EXPECT_EQ(cols->GetFieldCount(), 2);
  EXPECT_EQ(cols->GetFieldName(0), "name");
  EXPECT_EQ(cols->GetValue(0).Data(), "n6");
  EXPECT_TRUE(cols->GetValue(1).IsNull());
}

TEST_F(SqliteReaderTest, ValuesLongerThanTheirDeclaredSizeArriveWhole) {
  // SQLite keeps any length in a VARCHAR(5) column; the values must not be
  // cut, nor stop the read.
  Conn_->ExecSQL("create table v (id integer, code varchar(5), raw varbinary(2))");
  const std::string longText = "ab\xC3\xA9" + std::string(300, 'x') + "\xE8\xA1\xA8";
  Conn_->ExecSQL("insert into v values (1, 'abc', x'01'), (2, '" + longText + "', x'00112233445566'), (3, 'de', null)");
  Reader_->SQL = "select id, code, raw from v order by id";
  Reader_->Open();
  std::vector<std::string> seen;
  while (Reader_->HasNext()) {
    seen.push_back(std::string(Reader_->GetValue(1).Data()) + "|" + Reader_->GetValue(2).DisplayText());
    Reader_->Next();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"abc|01", longText + "|00112233445566", "de|"}));
}

TEST_F(SqliteReaderTest, UnknownCountReadsToTheEnd) {
  // A statement the count query cannot wrap: the count is unknown, and the
  // reader asks to be read to its end rather than stopping before row 1.
  Reader_->SQL = "select id from t order by id; ";
  Reader_->SourceType = "Query";
  Reader_->Open();
  EXPECT_EQ(Reader_->GetRecordCount(), -1);
  EXPECT_TRUE(Reader_->IgnoreRecordCount());
  int n = 0;
  while (Reader_->HasNext()) ++n, Reader_->Next();
  EXPECT_EQ(n, 20);
}

}  // namespace
}  // namespace velmora
