// The texts the parsers produce, handed to real servers: PostgreSQL reads the
// standard text and the ISO text to the same instant, SQLite's date
// functions read the ISO text. A text that a server shifts or rejects would
// store wrong dates or fail every row.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>

#include "engine/parsing/IsoTextDateFormatParser.h"
#include "engine/parsing/MsSqlDateFormatParser.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

// One value read by the servers, with the layout it is parsed by.
struct ServerCase {
  const char* Value;
  const char* Format;
  const char* Utc;  // the instant, as PostgreSQL prints it in UTC
};

// Mixed offsets, a DB2 fraction of 1 microsecond, a 12-hour time and a spreadsheet serial; values
// without an offset are read in the session's UTC.
const ServerCase kCases[] = {
    {"2020-01-31T23:59:59.005-05:30", "yyyy-mm-ddThh24:mi:ss.fffTZR", "2020-02-01 05:29:59.005"},
    {"Thu, 31 Dec 2020 23:59:59 +0100", "dy, dd mon yyyy hh24:mi:ss TZR", "2020-12-31 22:59:59"},
    {"2020-12-31-23.59.59.000001", "yyyy-mm-dd-hh24.mi.ss.ffffff", "2020-12-31 23:59:59.000001"},
    {"12/31/20 11:59 PM", "mm/dd/yy hh:mi AM", "2020-12-31 23:59:00"},
    {"44196.5", "Excel DateTime", "2020-12-31 12:00:00"},
};

TEST(DateTextOnServers, PostgresReadsStandardAndIsoTextsToTheSameInstant) {
  VELMORA_REQUIRE_PG();
  test::PgParams pg = test::TestPg();
  std::string conninfo = "host=" + pg.host + " port=" + pg.port + " user=" + pg.user + " password=" + pg.password +
                         " dbname=" + pg.database;
  PGconn* conn = PQconnectdb(conninfo.c_str());
  ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
  // With the session in UTC, offset-free texts are taken as UTC and every result prints with
  // "+00", so the expected texts do not depend on the server's zone.
  PQclear(PQexec(conn, "set timezone = 'UTC'"));

  TMsSqlDateFormatParser parser(TFormatLocale::English());
  TPostgresDateFormatParser iso(TFormatLocale::English());
  for (const auto& c : kCases) {
    // The same value goes in as the standard text and as the ISO text, and both must name the same
    // instant.
    std::string standard = parser.ConvertDateText(c.Value, c.Format);
    std::string isoText = iso.NormalizeDateText(c.Value, c.Format);
    const char* params[2] = {standard.c_str(), isoText.c_str()};
    // The parameters are sent untyped as text; the timestamptz casts do the reading, then print
    // the instant back as text.
    PGresult* r = PQexecParams(conn, "select $1::timestamptz::text, $2::timestamptz::text", 2, nullptr, params, nullptr,
                               nullptr, 0);
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << standard << ": " << PQerrorMessage(conn);
    std::string expected = std::string(c.Utc) + "+00";
    EXPECT_EQ(PQgetvalue(r, 0, 0), expected) << standard;
    EXPECT_EQ(PQgetvalue(r, 0, 1), expected) << isoText;
    PQclear(r);
  }
  PQfinish(conn);
}

TEST(DateTextOnServers, SqliteDateFunctionsReadTheIsoText) {
  test::ScopedTempDir dir;
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)));
  // The ODBC version is set on the environment before the connection handle is allocated from it.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)));
  std::string cs = "Driver=SQLite3;Database=" + dir.File("dates.db") + ";";
  SQLRETURN rc =
      SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  // The handles are freed first, since GTEST_SKIP leaves the test at once.
  if (!SQL_SUCCEEDED(rc)) {
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    GTEST_SKIP() << "the SQLite3 ODBC driver is not installed";
  }
  TSqliteDateFormatParser parser(TFormatLocale::English());
  for (const auto& c : kCases) {
    std::string text = parser.NormalizeDateText(c.Value, c.Format);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)));
    // The length is passed explicitly, so the driver reads exactly the text's bytes.
    SQLLEN len = static_cast<SQLLEN>(text.size());
    SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, text.size(), 0, (SQLPOINTER)text.data(), 0,
                     &len);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"select strftime('%Y-%m-%d %H:%M:%f', ?)", SQL_NTS)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(stmt)));
    char buf[64] = {0};
    SQLLEN got = 0;
    SQLGetData(stmt, 1, SQL_C_CHAR, buf, sizeof buf, &got);
    // SQLite keeps milliseconds; the instant is in UTC like PostgreSQL's.
    std::string expected = std::string(c.Utc).substr(0, 19) + "." + (std::string(c.Utc) + ".000").substr(20, 3);
    EXPECT_EQ(std::string(buf), expected) << text;
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}

}  // namespace
}  // namespace velmora
