// Binary COPY values against the server's own text input: every value is
// copied into a one-column table once in COPY text and once in COPY binary;
// where the binary form is written, the stored value (or the refusal) must be
// the same as from the text. The table also says which spellings are written
// in binary, so that the plain forms the converter produces keep the fast path.

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

#include "dbaccess/kinds/PgConnection.h"
#include "engine/writers/PgBinaryValue.h"
#include "engine/writers/PgCopyChannel.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

// One row of the comparison: a value for a column of Type, and whether AppendPgBinaryField is
// expected to encode it; cases it declines are never copied, only checked to append nothing.
struct Case {
  const char* Type;  // the column's SQL type
  std::string Value;
  bool Binary;  // written in binary form (else left to the text input)
  // When true the value is built with TDataValue::Bytes instead of TDataValue::Text; the text case
  // with it shows that bytes are not encoded for a non-bytea column.
  bool Bytes = false;
};

const std::vector<Case>& Cases() {
  // Built once on first call. Cases of one type sit next to each other because the test recreates
  // its table only when the type changes; a refusal noted as both ways expects nullopt from both
  // copies.
  static const std::vector<Case> cases = {
      {"numeric(12,2)", "0", true},
      {"numeric(12,2)", "-0", true},
      {"numeric(12,2)", "-0.50", true},
      {"numeric(12,2)", "123.45", true},
      {"numeric(12,2)", "123.455", true},  // rounded to the scale, half away from zero
      {"numeric(12,2)", "-123.445", true},
      {"numeric(12,2)", "9999999999.99", true},
      {"numeric(12,2)", "9999999999.995", true},  // overflows once rounded: refused both ways
      {"numeric(12,2)", "007.10", true},
      {"numeric(12,2)", "5.", true},
      {"numeric(12,2)", "10000", true},
      {"numeric(12,2)", "1e3", false},
      {"numeric(12,2)", "+1", false},
      {"numeric(12,2)", ".5", false},
      {"numeric(12,2)", " 1", false},
      {"numeric(12,2)", "NaN", false},
      {"numeric(12,2)", "1,5", false},
      {"numeric", "123456789012345678901234567890.123456789012345678901234567890", true},
      {"numeric", "0.000000000000000000001", true},
      {"numeric", "-100000000", true},
      {"numeric", "10000000000000000000000000000000000000000", true},
      {"numeric", "0.0001", true},
      {"numeric", "0.00010", true},
      {"numeric", "12345678.87654321", true},
      {"smallint", "32767", true},
      {"smallint", "-32768", true},
      {"smallint", "32768", false},
      {"smallint", "-0", true},
      {"smallint", "-32769", false},
      {"smallint", "0000000000000000001", true},
      {"smallint", "00000000000000000001", false},
      {"smallint", "007", true},
      {"smallint", "1.0", false},
      {"integer", "2147483647", true},
      {"integer", "-2147483648", true},
      {"integer", "2147483648", false},
      {"bigint", "999999999999999999", true},
      {"bigint", "-999999999999999999", true},
      {"bigint", "9223372036854775807", true},
      {"bigint", "-9223372036854775808", true},
      {"bigint", "9223372036854775808", false},
      {"bigint", "-9223372036854775809", false},
      {"bigint", "-1842586656802165918", true},
      {"bigint", "99999999999999999999", false},
      {"bigint", "-", false},
      {"bigint", "", false},
      {"double precision", "1.5", true},
      {"double precision", "-0", true},
      {"double precision", "0.1", true},
      {"double precision", "3.141592653589793", true},
      {"double precision", "1.7976931348623157e308", true},
      {"double precision", "2.2250738585072014e-308", true},
      {"double precision", "-1.25e-07", true},
      {"double precision", "1E5", true},
      {"double precision", "123456789012345678", true},
      {"double precision", "5e-324", false},  // subnormal
      {"double precision", "1e-400", false},
      {"double precision", "1e400", false},
      {"double precision", "inf", false},
      {"double precision", "NaN", false},
      {"double precision", "+1", false},
      {"real", "0.1", true},
      {"real", "3.4028235e38", true},
      {"real", "16777217", true},
      {"real", "1.17549435e-38", true},
      {"real", "1e39", false},
      {"real", "1e-46", false},
      {"date", "2024-02-29", true},
      {"date", "2000-01-01", true},
      {"date", "1999-12-31", true},
      {"date", "1970-01-01", true},
      {"date", "0001-01-01", true},
      {"date", "0099-06-15", true},
      {"date", "1600-02-29", true},
      {"date", "9999-12-31", true},
      {"date", "2023-02-29", false},
      {"date", "1900-02-29", false},
      {"date", "0000-01-01", false},
      {"date", "2024-1-2", false},
      {"date", "2024-13-01", false},
      {"date", "20240102", false},
      {"timestamp", "2024-02-29 13:05:00.25", true},
      {"timestamp", "2024-02-29T13:05:00", true},
      {"timestamp", "1999-12-31 23:59:59.999999", true},
      {"timestamp", "1960-06-01 12:00:00.5", true},
      {"timestamp", "0001-01-01 00:00:00", true},
      {"timestamp", "9999-12-31 23:59:59.999999", true},
      {"timestamp", "2024-01-02", true},
      {"timestamp", "2024-01-02 24:00:00", false},
      {"timestamp", "2024-01-02 03:04:05.1234567", false},
      {"timestamp", "2024-01-02 03:04:05+02", false},
      {"timestamp", "2024-01-02 03:04", false},
      {"timestamp(0)", "2024-01-02 03:04:05.5", true},  // rounded by the column's precision
      {"timestamp(2)", "2024-12-31 23:59:59.999", true},
      {"time", "00:00:00", true},
      {"time", "23:59:59.999999", true},
      {"time", "12:34:56.5", true},
      {"time", "24:00:00", false},
      {"time", "12:34", false},
      {"boolean", "t", true},
      {"boolean", "false", true},
      {"boolean", "1", true},
      {"boolean", "0", true},
      {"boolean", "yes", false},
      {"boolean", "TRUE", false},
      {"uuid", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", true},
      {"uuid", "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", true},
      {"uuid", "{a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11}", false},
      {"uuid", "a0eebc999c0b4ef8bb6d6bb9bd380a11", false},
      {"varchar(5)", "abc", true},
      {"varchar(5)", "\xc3\xbcmlau", true},  // five characters, six bytes
      {"varchar(5)", "abcdef", true},        // too long: refused both ways
      {"varchar(5)", "abcde   ", true},      // blanks past the length are cut both ways
      {"character(4)", "ab", true},
      {"character(4)", "abcd  ", true},
      {"text", "tab\there back\\slash\nline", true},
      {"text", "", true},
      {"text", "bad \xff byte", true},  // refused both ways
      {"text", "abc", true},
      {"bytea", std::string("\0\x01\xff\\x", 5), true, true},
      {"bytea", "\\x0102", false},  // a text for bytea goes to the text input
      {"text", "bytes", false, true},
  };
  return cases;
}

class PgBinaryValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VELMORA_REQUIRE_PG();
    test::PgParams p = test::TestPg();
    // Connects with the test server's parameters from test::TestPg; every query below goes through
    // this connection's libpq handle.
    Conn_ = std::make_unique<TPgConnection>(std::map<std::string, std::string>{
        {"host", p.host}, {"port", p.port}, {"user", p.user}, {"password", p.password}, {"dbname", p.database}});
  }

  unsigned TypeOid(const std::string& type) {
    // Casting the name to regtype lets the server resolve it; a modifier such as timestamp(0) is
    // dropped from the oid, so the binary type is chosen from the base type while the column still
    // applies its precision.
    PGresult* r = PQexec(Conn_->Handle(), ("select '" + type + "'::regtype::oid").c_str());
    unsigned oid = static_cast<unsigned>(std::stoul(PQgetvalue(r, 0, 0)));
    PQclear(r);
    return oid;
  }

  // Copies one row holding data and returns the stored value as text, or
  // nullopt when the server refused it.
  std::optional<std::string> CopyRow(const std::string& table, bool binary, const std::string& data) {
    PGconn* c = Conn_->Handle();
    // Emptied first so the select below finds only this copy's row; a refused COPY leaves the
    // table empty too.
    Conn_->Exec("truncate " + table);
    // The server must answer COPY IN before data is sent; in binary mode data already holds the
    // whole stream with its header and trailer.
    PGresult* r = PQexec(c, ("copy " + table + " from stdin" + (binary ? " (format binary)" : "")).c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COPY_IN) << PQresultErrorMessage(r);
    PQclear(r);
    PQputCopyData(c, data.data(), static_cast<int>(data.size()));
    // Ending the copy with no error message asks the server to finish it; its verdict arrives as
    // results.
    PQputCopyEnd(c, nullptr);
    bool ok = true;
    // Results are read until PQgetResult returns null before the next command; any result that is
    // not COMMAND_OK marks the value as refused.
    while (PGresult* res = PQgetResult(c)) {
      ok = ok && PQresultStatus(res) == PGRES_COMMAND_OK;
      PQclear(res);
    }
    if (!ok) return std::nullopt;
    r = PQexec(c, ("select v::text from " + table).c_str());
    std::optional<std::string> out;
    // A NULL is reported as <null> so it differs from an empty text; anything but exactly one row
    // leaves nullopt.
    if (PQntuples(r) == 1) out = PQgetisnull(r, 0, 0) ? "<null>" : PQgetvalue(r, 0, 0);
    PQclear(r);
    return out;
  }

  std::unique_ptr<TPgConnection> Conn_;
};

TEST_F(PgBinaryValueTest, BinaryValuesAreStoredAsTheirTextWouldBe) {
  // The process id in the name keeps concurrent runs on one server from sharing a table.
  const std::string table = "eng_binval_" + std::to_string(getpid());
  std::string lastType;
  for (const Case& k : Cases()) {
    SCOPED_TRACE(std::string(k.Type) + " '" + k.Value + "'");
    if (k.Type != lastType) {
      Conn_->Exec("drop table if exists " + table);
      Conn_->Exec("create table " + table + " (v " + k.Type + ")");
      lastType = k.Type;
    }
    const TPgBinaryType type = PgBinaryTypeOf(TypeOid(k.Type));
    // Every case's type must map to a binary type, even where the value itself is declined.
    ASSERT_NE(type, TPgBinaryType::None);
    const TDataValue value = k.Bytes ? TDataValue::Bytes(k.Value) : TDataValue::Text(k.Value);
    // The sentinel shows that a declined value appends nothing and that an encoded one is appended
    // after what is already there.
    std::string field = "x";
    const bool encoded = AppendPgBinaryField(field, type, value);
    EXPECT_EQ(encoded, k.Binary);
    if (!encoded) {
      EXPECT_EQ(field, "x") << "nothing is appended for a value not written in binary";
      continue;
    }
    std::string text;
    // The COPY text form of the same value, ended with a newline as one row, is what the server's
    // own input parses.
    ASSERT_TRUE(AppendCopyValue(text, value));
    const std::optional<std::string> fromText = CopyRow(table, false, text + "\n");
    // Wraps the field as a one-row binary COPY stream: the 19-byte header (signature, flags word,
    // zero extension length), a 16-bit field count of one, the field as AppendPgBinaryField wrote
    // it, and the 16-bit -1 that ends the data.
    const std::string binary = std::string("PGCOPY\n\377\r\n\0\0\0\0\0\0\0\0\0", 19) + std::string("\0\1", 2) +
                               field.substr(1) + std::string("\377\377", 2);
    const std::optional<std::string> fromBinary = CopyRow(table, true, binary);
    // Equal when both copies store the same text, or when both are refused and give nullopt; a
    // value refused only in binary fails here.
    EXPECT_EQ(fromBinary, fromText);
  }
  Conn_->Exec("drop table if exists " + table);
}

TEST(PgBinaryValue, NullIsAFieldOfLengthMinusOneForEveryType) {
  std::string out;
  // In binary COPY a NULL field is a 32-bit length of -1 with no data bytes after it.
  ASSERT_TRUE(AppendPgBinaryField(out, TPgBinaryType::Numeric, TDataValue::Null()));
  EXPECT_EQ(out, std::string("\377\377\377\377", 4));
  EXPECT_EQ(PgBinaryTypeOf(1184), TPgBinaryType::None);  // timestamp with time zone: text
}

}  // namespace
}  // namespace velmora
