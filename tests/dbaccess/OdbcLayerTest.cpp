// The ODBC layer and the query object against real SQLite files and the real
// PostgreSQL server: one body per behaviour, run on both kinds.

#include <gtest/gtest.h>

#include <string>

#include "DbTestKinds.h"
#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/odbc/OdbcError.h"
#include "dbaccess/odbc/Statement.h"

namespace velmora {
namespace {

using test::DbKind;
using test::TestDb;

class OdbcLayer : public ::testing::TestWithParam<DbKind> {
 protected:
  void SetUp() override {
    VELMORA_REQUIRE_KIND(GetParam());
    Db = std::make_unique<TestDb>(GetParam());
  }
  bool Pg() const { return GetParam() == DbKind::Postgres; }
  std::unique_ptr<TestDb> Db;
};

// Text of every script: accents, CJK, an emoji outside the BMP, and a
// character whose UTF-16 form needs a surrogate pair next to plain ASCII.
const std::string kUnicode = "Zoë Ærø – 東京都 😀 x\xF0\x9F\x8E\x89y";

TEST_P(OdbcLayer, UnicodeRoundTripsThroughParametersLiteralsAndNames) {
  Db->Exec("create table " + Db->Table("uni") + " (id integer, \"Näme 名\" varchar(40), t text)");
  TDBQuery ins(Db->Conn());
  ins.SetSQL("insert into " + Db->Table("uni") + " values (:id, :v, :v)");
  ins.ParamByName("id").SetInteger(1);
  ins.ParamByName("v").SetText(kUnicode);
  EXPECT_EQ(ins.Execute(), 1);
  Db->Exec("insert into " + Db->Table("uni") + " values (2, '" + kUnicode + "', null)");

  TDBQuery q(Db->Conn());
  q.SetSQL("select id, \"Näme 名\", t from " + Db->Table("uni") + " order by id");
  q.Open();
  EXPECT_EQ(q.Fields()[1].Name, "Näme 名");
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.AsString(1), kUnicode);
  EXPECT_EQ(q.AsString(2), kUnicode);
  q.Next();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.AsString(1), kUnicode);
  EXPECT_TRUE(q.IsNull(2));
  EXPECT_EQ(q.AsString(2), "");
  q.Next();
  EXPECT_TRUE(q.Eof());
}

// A statement that outlives a logoff (a result window closed after it):
// the disconnect freed its handle, and a statement of the next session may
// have been given the same one. Freeing or cancelling the old statement
// then leaves the new statement alone.
TEST_P(OdbcLayer, AStatementThatOutlivesItsSessionLeavesTheNextSessionsStatementsAlone) {
  Db->Exec("create table " + Db->Table("outlive") + " (id integer)");
  Db->Exec("insert into " + Db->Table("outlive") + " values (1), (2)");
  const std::string select = "select id from " + Db->Table("outlive") + " order by id";
  for (int round = 0; round < 20; ++round) {
    auto old = std::make_unique<odbc::Statement>(Db->Conn().Handle());
    ASSERT_TRUE(old->ExecDirect(select));
    while (old->Fetch()) {
    }
    Db->Conn().Disconnect();
    Db->Conn().Connect();
    odbc::Statement next(Db->Conn().Handle());
    old->Cancel();
    old.reset();
    ASSERT_TRUE(next.ExecDirect(select)) << "round " << round;
    ASSERT_TRUE(next.Fetch());
    EXPECT_EQ(next.Text(0, 0), "1");
  }
}

TEST_P(OdbcLayer, BlockFetchReadsEveryRowAcrossBlocksWithNulls) {
  Db->Exec("create table " + Db->Table("many") + " (n integer, s varchar(10))");
  TDBQuery ins(Db->Conn());
  ins.SetSQL("insert into " + Db->Table("many") + " values (:n, :s)");
  const int rows = 250;
  ins.SetArraySize(rows);
  for (int i = 0; i < rows; ++i) {
    ins.ParamByName("n").SetInteger(i, i);
    if (i % 3 == 0)
      ins.ParamByName("s").SetNull(i);
    else
      ins.ParamByName("s").SetText("v" + std::to_string(i), i);
  }
  Db->Conn().StartTransaction();  // SQLite syncs the file per statement otherwise
  EXPECT_EQ(ins.Execute(), rows);
  Db->Conn().Commit();
  for (SQLUSMALLINT status : ins.RowStatus()) EXPECT_EQ(status, SQL_PARAM_SUCCESS);

  TDBQuery q(Db->Conn());
  q.SetFetchRows(7);  // blocks that do not divide the row count
  q.SetSQL("select n, s from " + Db->Table("many") + " order by n");
  int seen = 0;
  for (q.Open(); !q.Eof(); q.Next(), ++seen) {
    ASSERT_EQ(q.AsInteger(0), seen);
    if (seen % 3 == 0)
      EXPECT_TRUE(q.IsNull(1)) << seen;
    else
      EXPECT_EQ(q.AsString(1), "v" + std::to_string(seen));
  }
  EXPECT_EQ(seen, rows);
  EXPECT_EQ(q.CountRecords(), rows);
}

TEST_P(OdbcLayer, LargeTextAndBytesGoInChunksBothWays) {
  std::string blobType = Pg() ? "bytea" : "blob";
  Db->Exec("create table " + Db->Table("big") + " (t text, b " + blobType + ")");
  std::string text;
  while (text.size() < 300000) text += "Ünïcødé 東京 😀 line " + std::to_string(text.size()) + "\n";
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7 % 256);
  TDBQuery ins(Db->Conn());
  ins.SetSQL("insert into " + Db->Table("big") + " values (:t, :b)");
  ins.ParamByName("t").DataType = ftWideMemo;
  ins.ParamByName("t").SetText(text);
  ins.ParamByName("b").DataType = ftBlob;
  ins.ParamByName("b").SetBytes(bytes);
  ins.Execute();

  TDBQuery q(Db->Conn());
  q.SetSQL("select t, b from " + Db->Table("big"));
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.AsString(0), text);
  EXPECT_EQ(q.AsString(1), bytes);
  EXPECT_EQ(q.AsHex(1).substr(0, 8), "00070E15");
}

// A read limited to a number of bytes (for samples) keeps the start of a long
// value and never splits a character: limits that fall inside a four-byte
// UTF-8 character and just after the first half of a UTF-16 pair, and one
// of an odd number of bytes. A short value stays whole.
TEST_P(OdbcLayer, ALimitedReadKeepsTheStartOfALongValueInWholeCharacters) {
  std::string blobType = Pg() ? "bytea" : "blob";
  Db->Exec("create table " + Db->Table("cut") + " (n integer, t text, b " + blobType + ")");
  std::string text;
  while (text.size() < 200000) text += "Ünïcødé 東京 😀 line " + std::to_string(text.size()) + "\n";
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i * 7 % 256);
  TDBQuery ins(Db->Conn());
  ins.SetSQL("insert into " + Db->Table("cut") + " values (:n, :t, :b)");
  for (int n : {1, 2}) {
    ins.ParamByName("n").SetText(std::to_string(n));
    ins.ParamByName("t").DataType = ftWideMemo;
    ins.ParamByName("t").SetText(n == 1 ? text : "short");
    ins.ParamByName("b").DataType = ftBlob;
    ins.ParamByName("b").SetBytes(n == 1 ? bytes : "ab");
    ins.Execute();
  }
  // Where the first emoji lies, in UTF-8 bytes and in UTF-16 units.
  const std::size_t emoji = text.find("😀");
  std::size_t units = 0;
  for (std::size_t i = 0; i < emoji; ++i) units += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  for (std::size_t limit : {emoji + 2, (units + 1) * 2, std::size_t{40001}}) {
    SCOPED_TRACE(limit);
    TDBQuery q(Db->Conn());
    q.SetValueLimit(limit);
    q.SetSQL("select t, b, n from " + Db->Table("cut") + " order by n");
    q.Open();
    ASSERT_FALSE(q.Eof());
    const std::string t = q.AsString(0);
    EXPECT_FALSE(t.empty());
    EXPECT_LT(t.size(), text.size());
    EXPECT_EQ(text.compare(0, t.size(), t), 0) << "not the start of the value";
    EXPECT_NE(static_cast<unsigned char>(text[t.size()]) & 0xC0, 0x80) << "a character was split";
    EXPECT_EQ(q.AsString(1), bytes.substr(0, limit));
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.AsString(0), "short");
    EXPECT_EQ(q.AsString(1), "ab");
    EXPECT_EQ(q.AsString(2), "2");
  }
}

// The same when the limit falls exactly where a piece read from the driver
// ends, in the middle of a character: a three-byte one (UTF-8) or a pair
// (UTF-16). Pieces are a chunk less the terminator.
TEST_P(OdbcLayer, ALimitedReadCutAtAPiecesEndKeepsWholeCharacters) {
  const std::size_t unit = Pg() ? 2 : 1;
  const std::size_t limit = 2 * (odbc::Statement::kChunkBytes - unit);
  // Narrow: the limit cuts after the first byte of 東; wide: after the
  // first half of the pair that 😀 needs.
  std::string text = Pg() ? std::string(limit / 2 - 1, 'a') + "😀" : std::string(limit - 1, 'a') + "東";
  text += std::string(50000, 'z');
  Db->Exec("create table " + Db->Table("edge") + " (t text)");
  TDBQuery ins(Db->Conn());
  ins.SetSQL("insert into " + Db->Table("edge") + " values (:t)");
  ins.ParamByName("t").DataType = ftWideMemo;
  ins.ParamByName("t").SetText(text);
  ins.Execute();
  TDBQuery q(Db->Conn());
  q.SetValueLimit(limit);
  q.SetSQL("select t from " + Db->Table("edge"));
  q.Open();
  ASSERT_FALSE(q.Eof());
  const std::string t = q.AsString(0);
  EXPECT_EQ(t, text.substr(0, Pg() ? limit / 2 - 1 : limit - 1));
}

TEST_P(OdbcLayer, ValuesLongerThanTheDeclaredOrReportedSizeAreReadWhole) {
  // SQLite keeps any length in a varchar(5); PostgreSQL's unbounded varchar
  // has no size at all. Neither may come back cut.
  std::string type = Pg() ? "varchar" : "varchar(5)";
  Db->Exec("create table " + Db->Table("sized") + " (v " + type + ")");
  std::string value(5000, 'x');
  value += "end";
  TDBQuery ins(Db->Conn());
  ins.SetSQL("insert into " + Db->Table("sized") + " values (:v)");
  ins.ParamByName("v").SetText(value);
  ins.Execute();
  TDBQuery q(Db->Conn());
  q.SetSQL("select v from " + Db->Table("sized"));
  q.Open();
  EXPECT_EQ(q.AsString(0), value);
}

TEST_P(OdbcLayer, NamedMarkerUsedTwiceBindsTwiceAndQuotedColonsStay) {
  TDBQuery q(Db->Conn());
  q.SetSQL("select :a || '-' || :a || ' :notaparam' as r, :b as s -- :c in a comment");
  EXPECT_EQ(q.ParamNames(), (std::vector<std::string>{"a", "b"}));
  q.ParamByName("A").SetText("x");
  q.ParamByName("b").SetText("y");
  q.Open();
  EXPECT_EQ(q.AsString(0), "x-x :notaparam");
  EXPECT_EQ(q.AsString(1), "y");
  EXPECT_THROW(q.ParamByName("c"), Exception);
}

TEST_P(OdbcLayer, FailedStatementCarriesStateNativeCodeAndDriverText) {
  TDBQuery q(Db->Conn());
  q.SetSQL("select * from no_such_table_here");
  try {
    q.Open();
    FAIL() << "no error";
  } catch (const odbc::OdbcError& e) {
    EXPECT_EQ(e.SqlState(), Pg() ? "42P01" : "HY000");
    EXPECT_NE(std::string(e.what()).find("no_such_table_here"), std::string::npos) << e.what();
    EXPECT_NE(e.DriverMessage().find("no_such_table_here"), std::string::npos);
    EXPECT_FALSE(e.Records().empty());
  }
  // The connection stays usable.
  q.SetSQL("select 1");
  q.Open();
  EXPECT_EQ(q.AsInteger(0), 1);
}

TEST_P(OdbcLayer, TransactionsCommitRollBackAndKeepSavepoints) {
  TDBConnection& c = Db->Conn();
  std::string t = Db->Table("tx");
  Db->Exec("create table " + t + " (n integer)");
  auto count = [&] {
    TDBQuery q(c);
    q.SetSQL("select count(*) from " + t);
    q.Open();
    return q.AsInteger(0);
  };
  c.StartTransaction();
  EXPECT_TRUE(c.InTransaction());
  EXPECT_THROW(c.StartTransaction(), Exception);
  Db->Exec("insert into " + t + " values (1)");
  c.Rollback();
  EXPECT_EQ(count(), 0);

  c.StartTransaction();
  Db->Exec("insert into " + t + " values (1)");
  c.Savepoint("sp1");
  Db->Exec("insert into " + t + " values (2)");
  c.RollbackToSavepoint("sp1");
  c.ReleaseSavepoint("sp1");
  c.Commit();
  EXPECT_FALSE(c.InTransaction());
  EXPECT_EQ(count(), 1);
  EXPECT_THROW(c.Savepoint("outside"), Exception);
}

TEST_P(OdbcLayer, ColumnDescriptionsMapOntoFieldTypes) {
  std::string blob = Pg() ? "bytea" : "blob";
  Db->Exec("create table " + Db->Table("typed") + " (i integer, bi bigint, v varchar(20), d decimal(12,3), dt date, " +
           "b " + blob + ")");
  Db->Exec("insert into " + Db->Table("typed") +
           " values (1, 9007199254740993, 'x', 123456789.125, '2024-02-29', null)");
  TDBQuery q(Db->Conn());
  q.SetSQL("select i, bi, v, d, dt, b from " + Db->Table("typed"));
  q.Open();
  const auto& f = q.Fields();
  ASSERT_EQ(f.size(), 6u);
  std::vector<std::string> types;
  for (const auto& field : f) types.push_back(FieldTypeName(field.DataType));
  const std::vector<std::string> pgTypes{"ftInteger", "ftLargeint", "ftWideString", "ftFMTBcd", "ftDate", "ftBlob"};
  // The SQLite driver describes by declared type name: decimal as text, blob as binary.
  const std::vector<std::string> sqliteTypes{"ftInteger", "ftLargeint", "ftString", "ftString", "ftDate", "ftBytes"};
  EXPECT_EQ(types, Pg() ? pgTypes : sqliteTypes);
  EXPECT_EQ(f[2].Size, 20u);
  // A bigint beyond a double's exact range and the decimal stay exact.
  EXPECT_EQ(q.AsString(1), "9007199254740993");
  EXPECT_EQ(q.AsString(3), Pg() ? "123456789.125" : "123456789.125");
  EXPECT_EQ(q.AsString(4), "2024-02-29");
  EXPECT_TRUE(q.IsNull(5));
}

TEST_P(OdbcLayer, ServerVersionNamesTheServer) {
  std::string v = Db->Conn().ServerVersion();
  EXPECT_NE(v.find(Pg() ? "PostgreSQL" : "SQLite"), std::string::npos) << v;
}

TEST_P(OdbcLayer, CountOfABadQueryIsUnknownNotZero) {
  TDBQuery q(Db->Conn());
  q.SetSQL("select * from missing_for_count");
  EXPECT_EQ(q.CountRecords(), -1);
}

TEST_P(OdbcLayer, UpsertInsertsThenUpdatesWithoutTouchingAnIdentityKey) {
  std::string identity = Pg() ? "id integer generated always as identity primary key" : "id integer primary key";
  std::string t = Db->Table("up");
  Db->Exec("create table " + t + " (" + identity + ", name varchar(10))");
  Db->Exec(Pg() ? "insert into " + t + " (name) values ('first')" : "insert into " + t + " values (1, 'first')");
  TDBHelper& h = Db->Conn().Helper();
  std::string update = h.GetUpsertSQL(Db->Schema(), "up", {"1", "'second'"}, {"id", "name"}, "id");
  if (Pg()) update = ReplaceAll(update, ") values", ") overriding system value values");
  Db->Exec(update);
  TDBQuery q(Db->Conn());
  q.SetSQL("select id, name from " + t);
  q.Open();
  EXPECT_EQ(q.AsString(0), "1");
  EXPECT_EQ(q.AsString(1), "second");
  q.Next();
  EXPECT_TRUE(q.Eof());
}

// Parameters bound as the SQL type of their column's field type (the one
// mapping every binder uses) keep the values at each type's edges: the
// widest integers, a float that a second rounding would change, exact
// decimals, fractions of seconds, bytes. SQLite's "integer" holds 64 bits
// although its driver describes it as SQL_INTEGER.
TEST_P(OdbcLayer, ParametersBoundAsTheirColumnsTypeKeepEdgeValues) {
  struct Column {
    const char* Name;
    const char* Type;
    std::string Value;
  };
  const std::vector<Column> columns = {
      {"s", "smallint", "-32768"},
      {"i", "integer", Pg() ? "-2147483648" : "-9223372036854775808"},
      {"b", "bigint", "9223372036854775807"},
      {"r", "real", "0.1"},
      {"f", "double precision", "0.30000000000000004"},
      // SQLite keeps a decimal as a double: 15 digits are what it holds.
      {"d", "decimal(38,10)", Pg() ? "1234567890123456789012345678.0123456789" : "-12345678901.2345"},
      {"dt", "date", "2024-02-29"},
      {"tm", "time", "23:59:59"},
      {"ts", "timestamp", "2024-02-29 23:59:59.123456"},
      {"t", "varchar(20)", "Zoë 東京"},
      {"m", "text", std::string(3000, 'x') + "ü"},
      {"y", Pg() ? "bytea" : "blob", std::string("\0\x01\xff'\"", 5)},
  };
  std::string create, names, markers;
  for (const Column& c : columns) {
    create += std::string(create.empty() ? "" : ", ") + c.Name + " " + c.Type;
    names += std::string(names.empty() ? "" : ", ") + c.Name;
    markers += std::string(markers.empty() ? ":" : ", :") + c.Name;
  }
  Db->Exec("create table " + Db->Table("edges") + " (" + create + ")");
  TDBQuery describe(Db->Conn());
  describe.SetSQL("select " + names + " from " + Db->Table("edges"));
  describe.Open();
  TDBQuery ins(Db->Conn());
  ins.SetSQL("insert into " + Db->Table("edges") + " (" + names + ") values (" + markers + ")");
  for (std::size_t i = 0; i < columns.size(); ++i) {
    TDBParam& p = ins.ParamByName(columns[i].Name);
    p.DataType = describe.Fields()[i].DataType;
    if (std::string(columns[i].Name) == "y")
      p.SetBytes(columns[i].Value);
    else
      p.SetText(columns[i].Value);
  }
  describe.Close();
  ASSERT_EQ(ins.Execute(), 1);
  // The SQLite driver reads a double with 15 digits: all 17 are asked of SQLite.
  TDBQuery q(Db->Conn());
  q.SetSQL("select " + (Pg() ? names : ReplaceAll(names, ", f,", ", printf('%!.17g', f),")) + " from " +
           Db->Table("edges"));
  q.Open();
  ASSERT_FALSE(q.Eof());
  for (std::size_t i = 0; i < columns.size(); ++i)
    EXPECT_EQ(q.AsString(i), columns[i].Value)
        << columns[i].Type << " bound as " << SqlTypeOfFieldType(q.Fields()[i].DataType);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OdbcLayer, ::testing::Values(DbKind::Sqlite, DbKind::Postgres), test::KindName);

// The driver holds a sample's rows whole, so the sample statement has the
// server cut the values that can be large (text, varchar, bytea, json,
// jsonb, xml, arrays) to their first characters or bytes; every other value, and
// every value under the cut, reads as the plain statement reads it (char(n)
// keeps its padding).
TEST(OdbcLayerPostgres, TheSampleStatementCutsLargeValuesOnTheServer) {
  VELMORA_REQUIRE_PG();
  TestDb db(DbKind::Postgres);
  db.Exec("create table " + db.Table("smp") +
          " (id integer, t text, v varchar(20), c char(5), b bytea, j jsonb, x xml, d date, n numeric(10,2),"
          " z timestamptz, a integer[])");
  db.Exec("insert into " + db.Table("smp") +
          " values (1, 'small', 'vv', 'ab', '\\x0102', '{\"k\": 1}', '<a/>', '2024-02-29', 12.5,"
          " '2024-01-02 03:04:05+00', '{1,2}'),"
          " (2, repeat('t', 300000), 'vv', 'ab', decode(repeat('ab', 300000), 'hex'),"
          " ('[' || repeat('1,', 300000) || '1]')::jsonb, ('<a>' || repeat('x', 300000) || '</a>')::xml,"
          " '2024-02-29', 12.5, '2024-01-02 03:04:05+00', array_fill(7, array[300000]))");
  const std::string sql = "select * from " + db.Table("smp") + " order by id";
  const std::string cut = db.Conn().Helper().GetSampleSQL(db.Conn(), sql, 1000);
  EXPECT_NE(cut, sql);
  auto rows = [&](const std::string& statement) {
    std::vector<std::vector<std::string>> out;
    TDBQuery q(db.Conn());
    q.SetSQL(statement);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      out.emplace_back();
      for (std::size_t i = 0; i < q.FieldCount(); ++i) out.back().push_back(q.AsString(i));
    }
    return out;
  };
  const auto plain = rows(sql), sample = rows(cut);
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(sample.size(), 2u);
  EXPECT_EQ(sample[0], plain[0]);
  EXPECT_EQ(sample[0][3], "ab   ");
  for (std::size_t col = 0; col < plain[1].size(); ++col) {
    SCOPED_TRACE(col);
    const bool large = col == 1 || col == 4 || col == 5 || col == 6 || col == 10;
    if (!large) {
      EXPECT_EQ(sample[1][col], plain[1][col]);
      continue;
    }
    EXPECT_EQ(sample[1][col].size(), 1000u);
    EXPECT_EQ(plain[1][col].compare(0, 1000, sample[1][col]), 0);
  }
}

// The bound SQL type per field type where a choice was made: numbers as
// their column's width; a zone offset and every other text as character data
// (no ODBC timestamp holds an offset); large objects as long types.
TEST(SqlTypeOfFieldType, NumbersAsTheirWidthOffsetsAndTextsAsCharacters) {
  const std::pair<TFieldType, SQLSMALLINT> cases[] = {
      {ftByte, SQL_SMALLINT},
      {ftWord, SQL_INTEGER},
      {ftLongWord, SQL_BIGINT},
      {ftSingle, SQL_REAL},
      {ftExtended, SQL_DOUBLE},
      {ftCurrency, SQL_DECIMAL},
      {ftTimeStampOffset, 0},
      {ftOraTimeStamp, SQL_TYPE_TIMESTAMP},
      {ftTypedBinary, SQL_LONGVARBINARY},
      {ftVarBytes, SQL_VARBINARY},
      {ftOraClob, SQL_WLONGVARCHAR},
      {ftWideString, 0},
      {ftFixedChar, 0},
      {ftGuid, 0},
      {ftUnknown, 0},
  };
  for (const auto& [type, sql] : cases) EXPECT_EQ(SqlTypeOfFieldType(type), sql) << FieldTypeName(type);
}

TEST(OdbcLayerPostgres, DecimalsStayExactText) {
  VELMORA_REQUIRE_PG();
  TestDb db(DbKind::Postgres);
  db.Exec("create table " + db.Table("dec") + " (d numeric(38,10), u numeric)");
  TDBQuery ins(db.Conn());
  ins.SetSQL("insert into " + db.Table("dec") + " values (:d, :u)");
  ins.ParamByName("d").DataType = ftFMTBcd;
  ins.ParamByName("d").SetText("1234567890123456789012345678.0123456789");
  ins.ParamByName("u").SetText("-0.000000000000000000000000000001");
  ins.Execute();
  TDBQuery q(db.Conn());
  q.SetSQL("select d, u from " + db.Table("dec"));
  q.Open();
  EXPECT_EQ(q.AsString(0), "1234567890123456789012345678.0123456789");
  EXPECT_EQ(q.AsString(1), "-0.000000000000000000000000000001");
}

TEST(OdbcLayerPostgres, CastsAreNotParameters) {
  VELMORA_REQUIRE_PG();
  TestDb db(DbKind::Postgres);
  TDBQuery q(db.Conn());
  q.SetSQL("select :n::int + 1, $$ :x $$");
  EXPECT_EQ(q.ParamNames(), std::vector<std::string>{"n"});
  q.ParamByName("n").SetText("41");
  q.Open();
  EXPECT_EQ(q.AsString(0), "42");
  EXPECT_EQ(q.AsString(1), " :x ");
}

TEST(OdbcLayerPostgres, CatalogPatternsTreatUnderscoreLiterally) {
  VELMORA_REQUIRE_PG();
  TestDb db(DbKind::Postgres);
  db.Exec("create table " + db.Table("a_b") + " (n int)");
  db.Exec("create table " + db.Table("axb") + " (n int)");
  odbc::Statement st(db.Conn().Handle());
  st.Tables(db.Schema(), "a_b", "TABLE");
  std::vector<std::string> names;
  while (st.Fetch())
    for (std::size_t r = 0; r < st.RowsInBlock(); ++r) names.push_back(st.Text(r, 2));
  EXPECT_EQ(names, std::vector<std::string>{"a_b"});
}

}  // namespace
}  // namespace velmora
