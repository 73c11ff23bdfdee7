// The SQL Server writer's decisions before its first row: which written
// columns are identity columns, whether identity insert could be switched
// on, and how many fraction digits its date-time columns keep.
//
// No SQL Server runs here. Its writer is driven on a real SQLite file in
// which attached databases named "sys" and "dbo" hold the catalog views the
// identity query reads (sys.objects, sys.columns, sys.schemas) and the
// target table: the query, its bound names, the matching of the written
// columns and the handling of failures all run for real; only the
// statement SQLite cannot know (SET IDENTITY_INSERT) fails, as it does on a
// SQL Server where another table of the session has it on (error 8107).

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "base/Log.h"
#include "dbaccess/DBClassInit.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/kinds/MsSqlDBHelper.h"
#include "engine/EngineClassInit.h"
#include "engine/writers/MsSqlWriter.h"
#include "schema/TableStruct.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

class MsSqlWriterCatalog : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDBAccessClasses();
    RegisterEngineClasses();
    std::string file = Dir_.File("main.db");
    Conn_ = std::make_unique<TDBConnection>("SQLite");
    Conn_->SetConnectionStringBuilder(
        [file](const TDBConnection&) { return "Driver=SQLite3;Database=" + file + ";StepAPI=1"; });
    Conn_->Connect();
    Conn_->ExecSQL("attach database '" + Dir_.File("dbo.db") + "' as dbo");
    Conn_->ExecSQL("create table dbo.Orders (RowId integer, Code varchar(10), Stamp varchar(40))");
  }
  // The catalog views SQL Server answers the identity query from; the same
  // table name in another schema has an identity column of its own.
  void AddCatalog(const std::string& identityColumn) {
    Conn_->ExecSQL("attach database '" + Dir_.File("sys.db") + "' as sys");
    Conn_->ExecSQL("create table sys.schemas (schema_id integer, name varchar(128))");
    Conn_->ExecSQL("create table sys.objects (object_id integer, schema_id integer, name varchar(128))");
    Conn_->ExecSQL(
        "create table sys.columns (object_id integer, column_id integer, name varchar(128), is_identity integer)");
    Conn_->ExecSQL("insert into sys.schemas values (1, 'dbo'), (2, 'archive')");
    Conn_->ExecSQL("insert into sys.objects values (10, 1, 'Orders'), (20, 2, 'Orders')");
    Conn_->ExecSQL("insert into sys.columns values (10, 1, '" + identityColumn +
                   "', 1), (10, 2, 'Code', 0), (20, 1, 'Code', 1)");
  }
  std::unique_ptr<TMsSqlWriter> Writer(std::vector<std::string> fields) {
    Target_.SetDBType("MsSql");
    Target_.Schema = "dbo";
    Target_.TableName = "Orders";
    Target_.FieldNames = fields;
    for (const auto& f : fields) Target_.FieldTypes[f] = f == "Stamp" ? ftDateTime : ftString;
    auto w = std::make_unique<TMsSqlWriter>();
    w->SetConnection(*Conn_);
    w->SetTableStruct(Target_);
    return w;
  }
  static std::string BeforeWorkError(TMsSqlWriter& w) {
    try {
      w.BeforeWork();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(no error)";
  }

  test::ScopedTempDir Dir_;
  std::unique_ptr<TDBConnection> Conn_;
  TDBTableStruct Target_;
};

// Written columns that are not identity columns here (the other schema's
// table does not count): no identity insert, and the rows land.
TEST_F(MsSqlWriterCatalog, NoIdentityColumnWrittenNeedsNoIdentityInsert) {
  AddCatalog("RowId");
  auto w = Writer({"Code"});
  w->BeforeWork();
  EXPECT_FALSE(w->IdentityInsert());
  EXPECT_TRUE(w->IdentityColumns().empty());
  w->BeginRecord();
  w->SetValue(0, TDataValue::Text("A1"));
  w->Write();
  w->AfterWork();
  EXPECT_EQ(w->RowsCommitted(), 1);
}

// The identity column is found in whatever letter case the session names it;
// when identity insert cannot be switched on, the table stops with the
// statement and the server's message, logged at error level, before any row.
TEST_F(MsSqlWriterCatalog, IdentityInsertThatCannotBeSwitchedOnStopsTheTable) {
  AddCatalog("RowId");
  TMemoryLogAppender log(llError);
  TLog::Logger().AddAppender(&log);
  auto w = Writer({"ROWID", "Code"});
  std::string error = BeforeWorkError(*w);
  TLog::Logger().RemoveAppender(&log);
  EXPECT_EQ(w->IdentityColumns(), (std::vector<std::string>{"ROWID"}));
  EXPECT_EQ(error.rfind("SET IDENTITY_INSERT \"dbo\".\"Orders\" ON\r\n", 0), 0u) << error;
  EXPECT_GT(error.size(), std::string("SET IDENTITY_INSERT \"dbo\".\"Orders\" ON\r\n").size());
  EXPECT_NE(log.GetText().find("SET IDENTITY_INSERT"), std::string::npos) << log.GetText();
  EXPECT_FALSE(w->IdentityInsert());
}

// A catalog that cannot answer stops the table too: without knowing, every
// row of a table with an identity column would fail (error 544).
TEST_F(MsSqlWriterCatalog, UnreadableCatalogStopsTheTable) {
  auto w = Writer({"RowId", "Code"});
  std::string error = BeforeWorkError(*w);
  EXPECT_EQ(error.rfind("The identity columns of \"dbo\".\"Orders\" could not be read, so identity insert cannot be "
                        "set for its rows.\r\nselect c.name as column_name from sys.objects o",
                        0),
            0u)
      << error;
}

// datetime2 keeps 7 fraction digits: a value with more that are not zeros
// fails its row, naming column and value, instead of being rounded.
TEST_F(MsSqlWriterCatalog, FractionDigitsBeyondTheColumnFailTheRow) {
  AddCatalog("RowId");
  auto w = Writer({"Code", "Stamp"});
  std::vector<std::string> failures;
  w->SetRowFailureHandler([&](const TRowFailure& f) {
    failures.push_back(f.Message);
    return true;
  });
  w->BeforeWork();
  const char* stamps[] = {"2020-01-01 10:00:00.1234567", "2020-01-01 10:00:00.123456700",
                          "2020-01-01 10:00:00.12345678"};
  int tag = 0;
  for (const char* stamp : stamps) {
    w->SetRecordTag(++tag);
    w->BeginRecord();
    w->SetValue(0, TDataValue::Text("A"));
    w->SetValue(1, TDataValue::Text(stamp));
    w->Write();
  }
  w->AfterWork();
  EXPECT_EQ(w->RowsCommitted(), 2);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0],
            "Column Stamp: '2020-01-01 10:00:00.12345678' has fraction digits beyond the 7 the column keeps");
}

TEST(MsSqlWriter, StatementTextsAndFractionDigits) {
  TMsSqlDBHelper h;
  EXPECT_EQ(TMsSqlWriter::IdentityInsertSQL(h, "dbo", "Order Lines", true),
            "SET IDENTITY_INSERT [dbo].[Order Lines] ON");
  EXPECT_EQ(TMsSqlWriter::IdentityInsertSQL(h, "", "T]", false), "SET IDENTITY_INSERT [T]]] OFF");
  // datetime2(3) keeps 3, datetime2(7) 7; no scale reported is the type's 7.
  EXPECT_EQ(TMsSqlWriter::FractionDigitsKept(3), 3);
  EXPECT_EQ(TMsSqlWriter::FractionDigitsKept(7), 7);
  EXPECT_EQ(TMsSqlWriter::FractionDigitsKept(0), 7);
  EXPECT_EQ(TMsSqlWriter::FractionDigitsKept(9), 7);
}

}  // namespace
}  // namespace velmora
