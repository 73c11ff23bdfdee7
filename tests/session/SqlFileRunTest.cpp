// A run whose target is an SQL file ("SaveToSqlFile"): the target database is
// not touched, the file holds one statement per row (after a DELETE for a
// replacing load), and running the file on the target gives the source's rows
// value for value.

#include <gtest/gtest.h>

#include "RunTestSupport.h"
#include "dbaccess/SqlExecutor.h"

namespace velmora {
namespace {

using test::TRow;

class SqlFileRun : public test::RunTest, public ::testing::WithParamInterface<std::string> {};

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST_P(SqlFileRun, StatementsInTheFileReproduceTheSourceRows) {
  VELMORA_START_RUN(GetParam(), GetParam());
  const std::string columns = " (id integer primary key, name varchar(40), amount decimal(12,2), d date, note text)";
  Src().ExecSQL("create table " + SrcTable("sf") + columns);
  Src().ExecSQL("insert into " + SrcTable("sf") +
                " values (1, 'O''Brien', 12.50, '2024-02-29', 'line one\nline two'),"
                " (2, 'Zoë 日本 🙂', -0.01, '0001-01-01', null),"
                " (3, null, null, null, 'it''s \"quoted\"; -- not a comment'),"
                " (4, 'NULL', 1234567890.99, '9999-12-31', '')");
  Dst().ExecSQL("create table " + DstTable("sf") + columns);
  const std::string select = "select id, name, amount, d, note from ";
  const std::vector<TRow> source = Rows(Src(), select + SrcTable("sf") + " order by id");

  struct Case {
    const char* name;
    const char* extra;
    const char* before;  // target rows before the script runs
    const char* firstStatement;
    const char* rowStatement;
  } cases[] = {
      {"replace", "LoadType=Replace\n", "(9, 'old', 1, null, null)", "delete from ", "insert into "},
      // The upsert updates row 2 and inserts the others; row 8 stays.
      {"upsert", "LoadType=Upsert\nUpdateKey=id\n", "(2, 'old', 1, null, null), (8, 'kept', 2, null, null)",
       "insert into ", "on conflict"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dst().ExecSQL("delete from " + DstTable("sf"));
    Dst().ExecSQL("insert into " + DstTable("sf") + " values " + c.before);
    const std::vector<TRow> before = Rows(Dst(), select + DstTable("sf") + " order by id");
    const std::string file = Dir.File(std::string(c.name) + "/sf.sql");
    Outcome r = Run(TableToTable("sf", std::string(c.extra) + "SaveToSqlFile=" + file + "\n"));
    ASSERT_TRUE(r.ok) << r.log;
    EXPECT_TRUE(r.exec->FailedItems.empty()) << r.log;
    EXPECT_EQ(r.exec->TotalRecords, 4);
    EXPECT_EQ(r.status().ErrorCount, 0);
    // Nothing ran on the target.
    EXPECT_EQ(Rows(Dst(), select + DstTable("sf") + " order by id"), before);

    std::string script = test::ReadFile(file);
    ASSERT_FALSE(script.empty()) << "no file " << file;
    EXPECT_EQ(script.rfind(c.firstStatement, 0), 0u) << script.substr(0, 200);
    EXPECT_EQ(Occurrences(script, c.rowStatement), 4u) << script;
    EXPECT_NE(script.find("'O''Brien'"), std::string::npos) << script;
    EXPECT_NE(script.find("'Zoë 日本 🙂'"), std::string::npos) << "text is written as UTF-8";

    TDBSqlExecutor executor(Dst());
    ASSERT_NO_THROW(executor.Execute(script)) << script;
    std::vector<TRow> expected = source;
    for (const TRow& row : before)
      if (row[0] == "8") expected.push_back(row);  // a row the upsert leaves alone
    EXPECT_EQ(Rows(Dst(), select + DstTable("sf") + " order by id"), expected);
  }
}

// Bytes are written as the target's binary literal, and a number column's
// value is checked as a database run checks it: the script gives back the
// very bytes, and a value that is no number fails its row into the
// bad-record file instead of reaching the script.
TEST_P(SqlFileRun, BinaryLiteralsAndCheckedNumbers) {
  VELMORA_START_RUN(GetParam(), GetParam());
  const bool pg = GetParam() == "Postgres";
  const std::string binary = pg ? "bytea" : "blob";
  Src().ExecSQL("create table " + SrcTable("sb") + " (id integer primary key, amount varchar(20), b " + binary + ")");
  // A binary literal the source kind reads.
  auto bin = [&](const std::string& hex) { return pg ? "'\\x" + hex + "'::bytea" : "X'" + hex + "'"; };
  Src().ExecSQL("insert into " + SrcTable("sb") + " values (1, '15', " + bin("DEAD") + "), (2, 'abc', " +
                bin("00FF27") + "), (3, '-', " + bin("") + "), (4, '7', " + bin("00FF27") + ")");
  Dst().ExecSQL("create table " + DstTable("sb") + " (id integer primary key, amount bigint, b " + binary + ")");

  const std::string file = Dir.File("sb.sql");
  Outcome r = Run(TableToTable("sb", "LoadType=Append\nErrorsToAllow=10\nSaveToSqlFile=" + file + "\n"));
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(r.exec->TotalRecords, 3);
  EXPECT_EQ(r.status().ErrorCount, 1);
  EXPECT_EQ(BadLines("sb"), (std::vector<std::string>{"\"2\",\"abc\",\"00FF27\""})) << r.log;
  EXPECT_NE(r.log.find("Column amount: 'abc' is not a number"), std::string::npos) << r.log;

  const std::string script = test::ReadFile(file);
  EXPECT_NE(script.find(pg ? "'\\xDEAD'::bytea" : "X'DEAD'"), std::string::npos) << script;
  EXPECT_EQ(script.find("abc"), std::string::npos) << script;
  TDBSqlExecutor executor(Dst());
  ASSERT_NO_THROW(executor.Execute(script)) << script;
  const std::string hex = pg ? "upper(encode(b, 'hex'))" : "hex(b)";
  EXPECT_EQ(Rows(Dst(), "select id, amount, " + hex + ", " + (pg ? "octet_length(b)" : "length(b)") + " from " +
                            DstTable("sb") + " order by id"),
            (std::vector<TRow>{test::R({"1", "15", "DEAD", "2"}), test::R({"3", nullptr, "", "0"}),
                               test::R({"4", "7", "00FF27", "3"})}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SqlFileRun, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora
