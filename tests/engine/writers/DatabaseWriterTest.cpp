// The kinds' readers and writers made by the convert object factory, driven
// the way the converter drives them, on a real SQLite file and the real
// PostgreSQL server (one body): a replacing load empties the table first,
// rows and NULLs arrive, a bad value fails its row into the failure handler
// and the rest of the window still lands, a PostgreSQL append goes by COPY.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dbaccess/DBClassInit.h"
#include "dbaccess/DBConnection.h"
#include "engine/EngineClassInit.h"
#include "engine/OdbcTestTargets.h"
#include "engine/readers/DBConvertObjectFactory.h"
#include "engine/readers/UniDBReader.h"
#include "engine/writers/UniDBWriter.h"
#include "schema/TableStruct.h"

namespace velmora {
namespace {

class DatabaseWriterTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The source and the target side each have their own connection, as in a
  // run; for SQLite they are two files.
  std::unique_ptr<TDBConnection> Connect(const std::string& fileName) {
    std::unique_ptr<TDBConnection> c;
    if (Kind_ == "Postgres") {
      test::PgParams p = test::TestPg();
      c = std::make_unique<TDBConnection>("PostgreSQL");
      c->Server = p.host;
      c->Port = std::stoi(p.port);
      c->Database = p.database;
      c->Username = p.user;
      c->Password = p.password;
      c->SetConnectionStringBuilder([](const TDBConnection&) { return test::PgOdbcConnectionString(); });
    } else {
      std::string file = Dir_->File(fileName);
      c = std::make_unique<TDBConnection>("SQLite");
      c->SetConnectionStringBuilder(
          [file](const TDBConnection&) { return "Driver=SQLite3;Database=" + file + ";StepAPI=1"; });
    }
    c->Connect();
    return c;
  }
  void SetUp() override {
    RegisterDBAccessClasses();
    RegisterEngineClasses();
    Kind_ = GetParam();
    if (Kind_ == "Postgres") VELMORA_REQUIRE_PG();
    Dir_ = std::make_unique<test::ScopedTempDir>();
    Conn_ = Connect("src.db");
    Out_ = Connect("dst.db");
    Src_ = "eng_wsrc_" + std::to_string(getpid());
    Dst_ = "eng_wdst_" + std::to_string(getpid());
    Drop(*Conn_, Src_);
    Drop(*Out_, Dst_);
    Conn_->ExecSQL("create table " + Src_ + " (id integer, name varchar(30), flag varchar(10))");
    Out_->ExecSQL("create table " + Dst_ + " (id integer primary key, name varchar(30), flag boolean)");
    Out_->ExecSQL("insert into " + Dst_ + " values (999, 'old', null)");
  }
  void TearDown() override {
    if (Conn_ && Conn_->Connected()) Drop(*Conn_, Src_);
    if (Out_ && Out_->Connected()) Drop(*Out_, Dst_);
  }
  static void Drop(TDBConnection& c, const std::string& t) {
    try {
      c.ExecSQL("drop table " + t);
    } catch (...) {
    }
  }
  std::string Kind_, Src_, Dst_;
  std::unique_ptr<test::ScopedTempDir> Dir_;
  std::unique_ptr<TDBConnection> Conn_, Out_;
};

TEST_P(DatabaseWriterTest, ReplacingLoadThroughTheFactory) {
  Conn_->StartTransaction();
  for (int i = 1; i <= 1500; ++i) {
    std::string flag = i == 700 ? "'maybe'" : i % 3 == 0 ? "null" : (i % 2 ? "'yes'" : "'N'");
    std::string name = i % 10 == 0 ? "null" : "'n" + std::to_string(i) + "'";
    Conn_->ExecSQL("insert into " + Src_ + " values (" + std::to_string(i) + "," + name + "," + flag + ")");
  }
  Conn_->Commit();
  TDBConvertObjectFactory factory, targetFactory;
  factory.SetConnection(Conn_.get());
  targetFactory.SetConnection(Out_.get());
  std::unique_ptr<TDBReader> reader = factory.NewDataReader();
  EXPECT_EQ(reader->ClassName(), "T" + Kind_ + "Reader");
  reader->SQL = "select id, name, flag from " + Src_ + " order by id";
  reader->TableName = Src_;

  TDBTableStruct target;
  target.SetDBType(Kind_);
  target.TableName = Dst_;
  target.FieldNames = {"id", "name", "flag"};
  target.FieldTypes = {{"id", ftInteger}, {"name", ftString}, {"flag", ftBoolean}};
  target.WriteMode = "Replace";
  std::unique_ptr<TUniDBWriter> writer = targetFactory.NewDataWriter();
  EXPECT_EQ(writer->ClassName(), "T" + Kind_ + "Writer");
  writer->SetTableStruct(target);
  std::vector<std::string> failures;
  writer->SetRowFailureHandler([&](const TRowFailure& f) {
    failures.push_back(std::to_string(f.Tag) + ": " + f.Message);
    return true;
  });

  reader->Open();
  ASSERT_EQ(reader->GetRecordCount(), 1500);
  writer->BeforeWork();
  EXPECT_EQ(writer->WriteMode(), Kind_ == "Postgres" ? "copy" : "batch");
  while (reader->HasNext()) {
    writer->SetRecordTag(reader->GetRecordIndex());
    writer->BeginRecord();
    for (int c = 0; c < reader->GetFieldCount(); ++c) writer->SetValue(c, reader->FilteredValue(c));
    writer->Write();
    reader->Next();
  }
  writer->AfterWork();
  reader->Close();

  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].substr(0, 30), "700: Column flag: 'maybe' is n");
  TUniDBReader check;
  check.SetConnection(*Out_);
  check.SQL = "select count(*), count(name), sum(case when flag then 1 else 0 end), count(flag), min(id) from " + Dst_;
  check.Open();
  std::vector<std::string> got;
  for (int c = 0; c < 5; ++c) got.push_back(std::string(check.GetValue(c).Data()));
  // 1499 rows (row 700 failed, the old row 999 went with the replace); every
  // 10th name NULL (row 700's among them); 'yes' on odd rows not divisible by 3; every 3rd flag NULL.
  EXPECT_EQ(got, (std::vector<std::string>{"1499", "1350", "500", "999", "1"}));
}

// The emptying of a replacing load is part of its first transaction: a load
// that ends before its first commit (here: abandoned, as a failure abandons
// it) leaves the old rows; one that commits without a row leaves none. Each
// of the kind's ways of writing (PostgreSQL: COPY on a connection of its own,
// and the ODBC statements).
TEST_P(DatabaseWriterTest, AReplacingLoadEmptiesTheTableInItsFirstTransaction) {
  TDBConvertObjectFactory targetFactory;
  targetFactory.SetConnection(Out_.get());
  TDBTableStruct target;
  target.SetDBType(Kind_);
  target.TableName = Dst_;
  target.FieldNames = {"id", "name"};
  target.FieldTypes = {{"id", ftInteger}, {"name", ftString}};
  target.WriteMode = "Replace";
  auto ids = [&] {
    TUniDBReader check;
    check.SetConnection(*Out_);
    check.SQL = "select id from " + Dst_ + " order by id";
    check.Open();
    std::string out;
    for (; check.HasNext(); check.Next()) out += std::string(check.GetValue(0).Data()) + " ";
    return out;
  };
  for (const char* mode :
       Kind_ == "Postgres" ? std::vector<const char*>{"copy", "batch"} : std::vector<const char*>{""}) {
    SCOPED_TRACE(mode);
    {
      std::unique_ptr<TUniDBWriter> writer = targetFactory.NewDataWriter();
      writer->SetTableStruct(target);
      writer->SetWriteMode(mode);
      writer->SetRowFailureHandler([](const TRowFailure&) { return true; });
      writer->BeforeWork();
      for (int i = 1; i <= 3; ++i) {
        writer->SetRecordTag(i);
        writer->BeginRecord();
        writer->SetValue(0, TDataValue::Text(std::to_string(i)));
        writer->SetValue(1, TDataValue::Text("new"));
        writer->Write();
      }
      writer->SettleWrites();
    }  // freed without AfterWork: nothing of the load is committed
    EXPECT_EQ(ids(), "999 ");
  }
  std::unique_ptr<TUniDBWriter> writer = targetFactory.NewDataWriter();
  writer->SetTableStruct(target);
  writer->BeforeWork();
  writer->AfterWork();
  EXPECT_EQ(ids(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, DatabaseWriterTest, ::testing::Values("Sqlite", "Postgres"));

}  // namespace
}  // namespace velmora
