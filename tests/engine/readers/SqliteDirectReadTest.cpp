// SQLite sources are read through the SQLite library when the statement only
// reads: the converter must see what the ODBC driver hands it, every storage
// class in every kind of declared column, but doubles with every digit that
// tells them apart (so the driver's 15 digits are not compared); statements the
// library cannot run on its own connection (here: over a temporary view of the
// ODBC session) still read through the driver.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/TextUtils.h"
#include "dbaccess/DBClassInit.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/kinds/SqliteDBLogonOption.h"
#include "engine/EngineClassInit.h"
#include "engine/readers/DBConvertObjectFactory.h"
#include "engine/readers/SqliteCursor.h"
#include "engine/readers/SqliteReader.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

class SqliteDirectRead : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDBAccessClasses();
    RegisterEngineClasses();
    TSqliteDBLogonOption logon;
    logon.Database = Dir_.File("src.db");
    logon.CreateIfMissing = true;
    Conn_ = std::make_unique<TDBConnection>("SQLite");
    logon.ApplyToConnection(*Conn_);
    Conn_->Connect();
    TDBConvertObjectFactory f;
    f.SetConnection(Conn_.get());
    Reader_ = f.NewDataReader();
  }
  // Every value as the converter sees it: kind and bytes, row by row; direct
  // says which way the statement is to be read.
  std::vector<std::string> Dump(bool direct) {
    std::vector<std::string> rows;
    Reader_->Open();
    EXPECT_EQ(dynamic_cast<TSqliteReader&>(*Reader_).ReadsDirectly(), direct);
    while (Reader_->HasNext()) {
      std::string row;
      for (int i = 0; i < Reader_->GetFieldCount(); ++i) {
        TDataValue v = Reader_->GetValue(i);
        // Asked again (as the reader does to compare with the filtered
        // value), a column gives the same value, and the first stays valid.
        TDataValue again = Reader_->GetValue(i);
        EXPECT_EQ(std::string(again.Data()), std::string(v.Data()));
        row += Reader_->GetFieldName(i) + "=" +
               (v.IsNull() ? "NULL" : (v.IsBytes() ? "B:" : "T:") + std::string(v.Data())) + "|";
      }
      rows.push_back(row);
      Reader_->Next();
    }
    Reader_->Close();
    return rows;
  }
  test::ScopedTempDir Dir_;
  std::unique_ptr<TDBConnection> Conn_;
  std::unique_ptr<TDBReader> Reader_;
};

TEST_F(SqliteDirectRead, GivesWhatTheDriverGivesForEveryStorageClassAndDeclaredType) {
  const std::vector<std::string> types = {
      "INTEGER",       "BIGINT", "TEXT",      "VARCHAR(10)", "CHAR(3)",  "REAL",      "DECIMAL(12,2)",
      "NUMERIC",       "DATE",   "TIMESTAMP", "BLOB",        "blob(10)", "VARBINARY", "BINARY(4)",
      "LONGVARBINARY", "BYTEA",  "IMAGE",     "BOOLEAN",     "",         "whatever"};
  std::string cols;
  for (std::size_t i = 0; i < types.size(); ++i) cols += (i ? ", c" : "c") + std::to_string(i) + " " + types[i];
  Conn_->ExecSQL("create table t (id integer, " + cols + ")");
  // Integers, doubles with 15 digits or fewer, text (with a tab, a quote,
  // non-ASCII), a blob of text bytes, NULL, and values that look like dates.
  const std::vector<std::string> values = {"42",   "-9007199254740993", "1.5", "1e+20", "'a\tb''c ünï 表'", "x'414243'",
                                           "NULL", "'2024-02-29'",      "''",  "0",     "-1.25e-7",         "0.1"};
  Conn_->StartTransaction();
  for (std::size_t v = 0; v < values.size(); ++v) {
    std::string row = "insert into t values (" + std::to_string(v);
    for (std::size_t i = 0; i < types.size(); ++i) row += ", " + values[v];
    Conn_->ExecSQL(row + ")");
  }
  Conn_->Commit();
  // A temporary view lives in the ODBC session only: read through the driver.
  Conn_->ExecSQL("create temporary view driver_t as select * from t");
  Reader_->SQL = "select * from driver_t order by id";
  std::vector<std::string> viaDriver = Dump(false);
  Reader_->SQL = "select * from t order by id";
  std::vector<std::string> direct = Dump(true);
  ASSERT_EQ(viaDriver.size(), values.size());
  // The one value whose 15 digits lose something: REAL -9007199254740992.
  ASSERT_NE(viaDriver[1].find("c5=T:-9.00719925474099e+15|"), std::string::npos) << viaDriver[1];
  ASSERT_NE(direct[1].find("c5=T:-9007199254740992.0|"), std::string::npos) << direct[1];
  direct[1] = ReplaceAll(direct[1], "c5=T:-9007199254740992.0|", "c5=T:-9.00719925474099e+15|");
  EXPECT_EQ(direct, viaDriver);
  // An expression has no declared type: text as the driver gives it.
  const std::string expressions = "select 1 + 1 as two, 'x' || 'y' as xy, x'00ff' as b, null as n";
  Conn_->ExecSQL("create temporary view driver_e as " + expressions);
  Reader_->SQL = "select * from driver_e";
  viaDriver = Dump(false);
  Reader_->SQL = expressions + ";";
  EXPECT_EQ(Dump(true), viaDriver);
}

// A copy within one file: the run's target connection writes to the file the
// source is read from. The read takes a snapshot first, so the writer's
// commits do not wait for the read to end (they did, until the lock wait gave
// up: "database is locked"), and the rows read are those of the statement's
// start, with the same values a direct read gives.
TEST_F(SqliteDirectRead, ACopyWithinOneFileReadsASnapshot) {
  Conn_->ExecSQL("create table a (id integer, r real, t varchar(10), b blob)");
  Conn_->ExecSQL("create table b (id integer, r real, t varchar(10), b blob)");
  Conn_->ExecSQL(
      "insert into a select i, i + 0.1 + 0.2, 'row ' || i, x'00ff' from"
      " (with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) select i from n)");
  Reader_->SQL = "select * from a where id <= 3 order by id desc";
  const std::vector<std::string> alone = Dump(true);
  ASSERT_EQ(alone.size(), 3u);
  EXPECT_EQ(alone[0], "id=T:3|r=T:3.3000000000000003|t=T:row 3|b=B:" + std::string("\0\xff", 2) + "|");

  TSqliteDBLogonOption logon;
  logon.Database = Dir_.File("src.db");
  TDBConnection target("SQLite");
  logon.ApplyToConnection(target);
  target.Connect();
  EXPECT_EQ(Dump(true), alone) << "the snapshot changes no value and keeps the order";

  Reader_->SQL = "select id from a order by id";
  Reader_->Open();
  ASSERT_TRUE(dynamic_cast<TSqliteReader&>(*Reader_).ReadsDirectly());
  int read = 0;
  while (Reader_->HasNext()) {
    ++read;
    if (read % 1000 == 1) {
      // Mid-read, the target appends and commits, also to the table being read.
      target.StartTransaction();
      target.ExecSQL("insert into b select * from a where id = " + std::to_string(read));
      target.ExecSQL("insert into a values (-" + std::to_string(read) + ", 0, 'new', null)");
      target.Commit();
    }
    Reader_->Next();
  }
  Reader_->Close();
  EXPECT_EQ(read, 3000) << "rows written during the read are not read";
  TDBQuery q(target);
  q.SetSQL("select count(*) from b");
  q.Open();
  EXPECT_EQ(q.AsString(0), "3");
}

TEST_F(SqliteDirectRead, DoublesKeepEveryDigit) {
  Conn_->ExecSQL("create table d (id integer, v real)");
  Conn_->ExecSQL(
      "insert into d values (1, 0.1 + 0.2), (2, 1.7976931348623157e308), (3, 5e-324), (4, -0.0),"
      " (5, 123456789012345678)");
  Reader_->SQL = "select v from d order by id";
  std::vector<std::string> rows = Dump(true);
  ASSERT_EQ(rows.size(), 5u);
  const double expected[] = {0.1 + 0.2, DBL_MAX, 5e-324, -0.0, 123456789012345678.0};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string text = rows[i].substr(rows[i].find("T:") + 2);
    text.pop_back();  // "|"
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), expected[i]) << text;
  }
  EXPECT_EQ(TSqliteCursor::DoubleText(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(TSqliteCursor::DoubleText(2.5), "2.5");
}

// The text of a double is printf's "%.15g", or "%.16g" or "%.17g" where fewer
// digits would not read back to it, in SQLite's form with a decimal point:
// checked against that rule itself over awkward values and a million random
// bit patterns.
TEST(SqliteDoubleText, IsTheFirstOf15To17DigitsThatReadsBack) {
  auto reference = [](double v) {
    if (std::isinf(v)) return std::string(v < 0 ? "-Inf" : "Inf");
    char buf[40];
    for (int precision = 15; precision <= 17; ++precision) {
      std::snprintf(buf, sizeof buf, "%.*g", precision, v);
      if (precision == 17 || std::strtod(buf, nullptr) == v) break;
    }
    std::string text = buf;
    if (text.find('.') == std::string::npos && text.find('n') == std::string::npos) {
      std::size_t e = text.find('e');
      text.insert(e == std::string::npos ? text.size() : e, ".0");
    }
    return text;
  };
  std::vector<double> values = {0.0,     -0.0,    1.0,      -1.0,    0.1,     0.5,     100.0,     123000.0,
                                1e15,    1e16,    1e17,     1e20,    1e21,    1e22,    1e-4,      1e-5,
                                0.0001,  1.5e-7,  DBL_MAX,  -DBL_MAX, DBL_MIN, 5e-324, DBL_EPSILON, 9007199254740993.0,
                                1.0 / 3, 2.0 / 3, 0.1 + 0.2, 123456789012345678.0, 1e300 * 10, -1e300 * 10};
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 1000000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    double d;
    std::memcpy(&d, &x, sizeof d);
    if (!std::isnan(d)) values.push_back(d);
    // Also values with few digits, as money and measurements are.
    if (i % 10 == 0) values.push_back(static_cast<double>(static_cast<std::int64_t>(x % 100000000)) / 100);
  }
  int differ = 0;
  for (double v : values) {
    if (TSqliteCursor::DoubleText(v) != reference(v) && ++differ <= 10)
      ADD_FAILURE() << TSqliteCursor::DoubleText(v) << " != " << reference(v);
  }
  EXPECT_EQ(differ, 0);
}

TEST_F(SqliteDirectRead, FallsBackToTheDriverAndReportsFailingRows) {
  Conn_->ExecSQL("create table t (id integer)");
  Conn_->ExecSQL("insert into t values (1), (2), (3)");
  auto& reader = dynamic_cast<TSqliteReader&>(*Reader_);
  // A temporary table lives in the ODBC session only.
  Conn_->ExecSQL("create temporary table only_here as select 7 as v");
  for (const char* sql : {"select v from only_here", "select * from temp.only_here"}) {
    Reader_->SQL = sql;
    Reader_->Open();
    EXPECT_FALSE(reader.ReadsDirectly()) << sql;
    ASSERT_TRUE(Reader_->HasNext());
    EXPECT_EQ(Reader_->GetValue(0).Data(), "7");
    Reader_->Close();
  }
  {
    // A connection made from a connection string alone names no file to open.
    TDBConnection byString("SQLite");
    const std::string file = Dir_.File("src.db");
    byString.SetConnectionStringBuilder([file](const TDBConnection&) { return "Driver=SQLite3;Database=" + file; });
    byString.Connect();
    TDBConvertObjectFactory f;
    f.SetConnection(&byString);
    std::unique_ptr<TDBReader> viaString = f.NewDataReader();
    viaString->SQL = "select id from t order by id";
    viaString->Open();
    EXPECT_FALSE(dynamic_cast<TSqliteReader&>(*viaString).ReadsDirectly());
    std::string ids;
    for (; viaString->HasNext(); viaString->Next()) ids += std::string(viaString->GetValue(0).Data()) + " ";
    viaString->Close();
    EXPECT_EQ(ids, "1 2 3 ");
  }
  // A value that fails on row 2 (an overflowing sum): row 1 arrives, then the read fails naming row 2, and stays
  // failed.
  // No ORDER BY: a sort would compute every row before the first one is returned.
  Reader_->SQL = "select id, case when id = 2 then abs(-9223372036854775807 - 1) else id end as v from t";
  Reader_->Open();
  ASSERT_TRUE(reader.ReadsDirectly());
  ASSERT_TRUE(Reader_->HasNext());
  EXPECT_EQ(Reader_->GetValue(1).Data(), "1");
  try {
    Reader_->Next();
    ADD_FAILURE() << "the failing row ended the read quietly";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Reading row 2 failed"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("integer overflow"), std::string::npos) << e.what();
  }
  EXPECT_ANY_THROW(Reader_->HasNext());
  Reader_->Close();
}

}  // namespace
}  // namespace velmora
