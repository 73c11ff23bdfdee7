/*
 * Pins down the SQL texts of the DB2 helper: quoting and qualifying names, the MERGE statement
 * built for upserts and its errors, where a row limit goes in a SELECT, TRUNCATE, typed parameter
 * markers, fixed texts, version detection and factory registration. Parameterised suites feed
 * TextCase rows to a fresh TDB2DBHelper and compare whole strings. Any change in spacing, case or
 * line ends fails a case, and the MERGE clauses are joined with CRLF. Only the last test needs
 * RegisterDB2DBClasses to run before the factory lookups.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBLogonOption.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/kinds/DB2DBClassInit.h"
#include "dbaccess/kinds/DB2DBHelper.h"

namespace velmora {
namespace {

// One row of a parameterised string test; name becomes the gtest case name through CaseName, so it
// must be unique within its suite and use only letters, digits and underscores.
struct TextCase {
  const char* name;
  std::string input;
  std::string expected;
};

std::string CaseName(const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; }

class DB2QuoteName : public ::testing::TestWithParam<TextCase> {};

// The whole input is wrapped in double quotes and every inner quote is doubled; an already quoted
// name is not recognised, so "Orders" in quotes gets three quotes on each side.
TEST_P(DB2QuoteName, Quotes) { EXPECT_EQ(TDB2DBHelper().QuoteName(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, DB2QuoteName,
                         ::testing::Values(TextCase{"plain", "ORDERS", "\"ORDERS\""},
                                           TextCase{"blank", "Order Date", "\"Order Date\""},
                                           TextCase{"looks_quoted_is_quoted_again", "\"Orders\"", "\"\"\"Orders\"\"\""},
                                           TextCase{"inner_quote_doubled", "x\"y", "\"x\"\"y\""},
                                           TextCase{"leading_quote_only", "\"abc", "\"\"\"abc\""},
                                           TextCase{"brackets_are_plain", "[a]", "\"[a]\""}),
                         CaseName);

TEST(DB2DBHelper, QualifyName) {
  TDB2DBHelper h;
  // Blanks around schema and table are trimmed before quoting, and a schema that is blank after
  // trimming is left out, leaving only the quoted table.
  EXPECT_EQ(h.QualifyName(" APP ", " T1 "), "\"APP\".\"T1\"");
  EXPECT_EQ(h.QualifyName("  ", "T1"), "\"T1\"");
}

TEST(DB2DBHelper, UpsertIsMergeThatNeverUpdatesTheKey) {
  TDB2DBHelper h;
  // The key ID appears in ON and in INSERT but never in UPDATE SET; values go into VALUES exactly
  // as given, so the literal 'x' stands beside two markers.
  std::string sql = h.GetUpsertSQL("APP", "T", {":p_ID_0", ":p_NAME_0", "'x'"}, {"ID", "NAME", "NOTE"}, "ID");
  EXPECT_EQ(sql,
            "MERGE INTO \"APP\".\"T\" AS tab\r\n"
            "USING (VALUES\r\n"
            "\t(:p_ID_0,:p_NAME_0,'x')\r\n"
            ") AS merge (\"ID\",\"NAME\",\"NOTE\")\r\n"
            "ON tab.\"ID\" = merge.\"ID\"\r\n"
            "WHEN MATCHED THEN\r\n"
            "\tUPDATE SET tab.\"NAME\"=merge.\"NAME\",tab.\"NOTE\"=merge.\"NOTE\"\r\n"
            "WHEN NOT MATCHED THEN\r\n"
            "\tINSERT (\"ID\",\"NAME\",\"NOTE\")\r\n"
            "\tVALUES (merge.\"ID\",merge.\"NAME\",merge.\"NOTE\")");
}

TEST(DB2DBHelper, UpsertKeyMatchesAnyCaseAndKeyOnlyTableOnlyInserts) {
  TDB2DBHelper h;
  // The key "ID" matches column "Id" without regard to case, and the SQL uses the column's own
  // spelling; with the key as the only column nothing is left to update, so WHEN MATCHED is left
  // out.
  std::string sql = h.GetUpsertSQL("", "T", {"1"}, {"Id"}, "ID");
  EXPECT_EQ(sql.find("WHEN MATCHED"), std::string::npos);
  EXPECT_NE(sql.find("ON tab.\"Id\" = merge.\"Id\""), std::string::npos);
  EXPECT_NE(sql.find("WHEN NOT MATCHED THEN\r\n\tINSERT (\"Id\")"), std::string::npos);
}

// Both mismatches throw Exception with the qualified table name in the message: one where the
// value count differs from the column count, and one where the key is not among the columns.
TEST(DB2DBHelper, UpsertErrors) {
  TDB2DBHelper h;
  try {
    h.GetUpsertSQL("S", "T", {"1"}, {"A", "B"}, "A");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Upsert into \"S\".\"T\": 1 values for 2 columns");
  }
  try {
    h.GetUpsertSQL("S", "T", {"1", "2"}, {"A", "B"}, "C");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Upsert into \"S\".\"T\": the key column \"C\" is not among the columns");
  }
}

class DB2LimitRows : public ::testing::TestWithParam<TextCase> {};

TEST_P(DB2LimitRows, AppendsFetchFirst) {
  // Each input is limited to 10 rows. Trailing semicolons and whitespace are dropped. After a
  // trailing line comment the clause starts on a new line so that it is not commented out. An
  // existing top-level limit is only ever lowered.
  EXPECT_EQ(TDB2DBHelper().LimitRows(GetParam().input, 10), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DB2LimitRows,
    ::testing::Values(
        TextCase{"plain", "select * from t", "select * from t fetch first 10 rows only"},
        TextCase{"trailing_semicolon", "select * from t;\n", "select * from t fetch first 10 rows only"},
        TextCase{"trailing_line_comment", "select * from t -- all",
                 "select * from t -- all\r\n fetch first 10 rows only"},
        TextCase{"dashes_in_literal", "select '--' from t", "select '--' from t fetch first 10 rows only"},
        // DB2 reads the fetch clause before these; after them it is a syntax error.
        TextCase{"with_ur", "select * from t with ur", "select * from t fetch first 10 rows only with ur"},
        TextCase{"for_read_only", "select * from t order by k for read only",
                 "select * from t order by k fetch first 10 rows only for read only"},
        TextCase{"for_fetch_only_with_cs", "SELECT * FROM T FOR FETCH ONLY WITH CS;",
                 "SELECT * FROM T fetch first 10 rows only FOR FETCH ONLY WITH CS"},
        TextCase{"for_update", "select a from t for update of a",
                 "select a from t fetch first 10 rows only for update of a"},
        TextCase{"optimize_for", "select * from t optimize for 5 rows",
                 "select * from t fetch first 10 rows only optimize for 5 rows"},
        TextCase{"skip_locked", "select * from t skip locked data",
                 "select * from t fetch first 10 rows only skip locked data"},
        TextCase{"comment_then_with_ur", "select * from t -- all\nwith ur",
                 "select * from t -- all\nfetch first 10 rows only with ur"},
        // A statement's own limit stays where it is, with the smaller count.
        TextCase{"own_fetch_smaller", "select * from t fetch first 5 rows only with ur",
                 "select * from t fetch first 5 rows only with ur"},
        TextCase{"own_fetch_larger", "select * from t fetch first 500 rows only",
                 "select * from t fetch first 10 rows only"},
        TextCase{"own_fetch_next_row", "select * from t fetch next row only", "select * from t fetch next row only"},
        TextCase{"own_limit_larger", "select * from t limit 50 offset 5", "select * from t limit 10 offset 5"},
        TextCase{"own_limit_pair", "select * from t limit 5, 50", "select * from t limit 5, 50"},
        // The same words inside a subquery, a literal or a name are not clauses.
        TextCase{"fetch_in_subquery", "select * from (select * from t fetch first 500 rows only) x",
                 "select * from (select * from t fetch first 500 rows only) x fetch first 10 rows only"},
        TextCase{"with_ur_in_literal", "select 'with ur' from t", "select 'with ur' from t fetch first 10 rows only"},
        TextCase{"common_table_expression", "with ur as (select 1 c from t) select * from ur",
                 "with ur as (select 1 c from t) select * from ur fetch first 10 rows only"},
        TextCase{"temporal_for", "select * from t for system_time as of current timestamp",
                 "select * from t for system_time as of current timestamp fetch first 10 rows only"}),
    CaseName);

TEST(DB2DBHelper, LimitOfZeroRows) {
  TDB2DBHelper h;
  // A count of 0 is applied, not ignored: an existing "first row only" takes the count 0 and keeps
  // its own wording, and a new clause still goes before "with ur".
  EXPECT_EQ(h.LimitRows("select * from t fetch first row only", 0), "select * from t fetch first 0 row only");
  EXPECT_EQ(h.LimitRows("select * from t with ur", 0), "select * from t fetch first 0 rows only with ur");
}

// A replacing load empties the table with TRUNCATE, which DB2 only accepts
// with IMMEDIATE (without it, every load fell back to a slow DELETE).
TEST(DB2DBHelper, TruncateIsImmediate) {
  TDB2DBHelper h;
  // QualifyName output is passed in unchanged, and the blank in the table name is kept because the
  // name is quoted.
  EXPECT_EQ(h.GetTruncateSQL(h.QualifyName("APP", "Order Lines")), "TRUNCATE TABLE \"APP\".\"Order Lines\" IMMEDIATE");
}

// DB2 refuses untyped parameter markers inside VALUES in many contexts:
// each marker is cast to its column's type as the catalog gives it.
TEST(DB2DBHelper, UpsertMarkersTakeTheirColumnsTypes) {
  // Each row pairs a catalog type name with the value text expected for marker ":p"; the type is
  // upper-cased in the CAST, and any length, precision or FOR BIT DATA suffix is kept.
  struct Case {
    const char* type;
    const char* value;
  } cases[] = {
      {"integer", "CAST(:p AS INTEGER)"},
      {"bigint", "CAST(:p AS BIGINT)"},
      {"decimal(31,2)", "CAST(:p AS DECIMAL(31,2))"},
      {"varchar(30)", "CAST(:p AS VARCHAR(30))"},
      {"character(4) for bit data", "CAST(:p AS CHARACTER(4) FOR BIT DATA)"},
      {"vargraphic(50)", "CAST(:p AS VARGRAPHIC(50))"},
      {"timestamp(12)", "CAST(:p AS TIMESTAMP(12))"},
      {"date", "CAST(:p AS DATE)"},
      {"boolean", "CAST(:p AS BOOLEAN)"},
      {"decfloat", "CAST(:p AS DECFLOAT)"},
      // a LOB without a length would be CLOB(1M) and cut a longer value
      {"clob", "CAST(:p AS CLOB(2G))"},
      {"blob", "CAST(:p AS BLOB(2G))"},
      {"dbclob", "CAST(:p AS DBCLOB(1G))"},
      // no CAST for XML (XMLPARSE), the LONG types or a user-defined type
      {"xml", ":p"},
      {"long varchar", ":p"},
      {"money_t", ":p"},
      {"", ":p"},
  };
  // TypedValue is static, so no helper instance is needed; the type is streamed into the failure
  // message to show which row failed.
  for (const auto& c : cases) EXPECT_EQ(TDB2DBHelper::TypedValue(":p", c.type), c.value) << c.type;
}

// An identity column that is not the key is inserted but never updated:
// the target keeps its numbering.
TEST(DB2DBHelper, UpsertLeavesIdentityColumnsOutOfTheUpdate) {
  TDB2DBHelper h;
  TUpsertColumns extra;
  // NotUpdated is matched without regard to case, so "row_id" keeps column ROW_ID out of UPDATE
  // SET while it stays in INSERT.
  extra.NotUpdated = {"row_id"};
  // Types are matched to the columns by position, so each marker gets the CAST of its own column.
  extra.Types = {"varchar(10)", "integer", "varchar(30)"};
  std::string sql = h.GetUpsertSQL("APP", "T", {":p_CODE_0", ":p_ROW_ID_0", ":p_NAME_0"}, {"CODE", "ROW_ID", "NAME"},
                                   {"CODE"}, extra);
  EXPECT_EQ(sql,
            "MERGE INTO \"APP\".\"T\" AS tab\r\n"
            "USING (VALUES\r\n"
            "\t(CAST(:p_CODE_0 AS VARCHAR(10)),CAST(:p_ROW_ID_0 AS INTEGER),CAST(:p_NAME_0 AS VARCHAR(30)))\r\n"
            ") AS merge (\"CODE\",\"ROW_ID\",\"NAME\")\r\n"
            "ON tab.\"CODE\" = merge.\"CODE\"\r\n"
            "WHEN MATCHED THEN\r\n"
            "\tUPDATE SET tab.\"NAME\"=merge.\"NAME\"\r\n"
            "WHEN NOT MATCHED THEN\r\n"
            "\tINSERT (\"CODE\",\"ROW_ID\",\"NAME\")\r\n"
            "\tVALUES (merge.\"CODE\",merge.\"ROW_ID\",merge.\"NAME\")");
  // With the identity the only column besides the key, the upsert only inserts.
  extra.Types.clear();
  // With Types cleared the markers are written without CAST; CODE is the key and ROW_ID is not
  // updated, so nothing is left for WHEN MATCHED.
  std::string insertOnly = h.GetUpsertSQL("APP", "T", {"1", "2"}, {"CODE", "ROW_ID"}, {"CODE"}, extra);
  EXPECT_EQ(insertOnly.find("WHEN MATCHED"), std::string::npos);
}

TEST(DB2DBHelper, FixedTexts) {
  TDB2DBHelper h;
  EXPECT_EQ(h.GetTestSQL(), "select current time from (values 1) as test");
  EXPECT_TRUE(h.NeedsStringToDateFunction());
  EXPECT_EQ(h.GetStringToDateFunction(ftDateTime), "TIMESTAMP_FORMAT");
  EXPECT_EQ(h.GetParamExpr("p_A_0", "integer"), ":p_A_0");
  EXPECT_EQ(h.GetBlobTypeNames(), "BLOB");
  EXPECT_EQ(h.GetClobTypeNames(), "CLOB");
  // A negative count leaves the statement untouched, unlike the count 0 above.
  EXPECT_EQ(h.LimitRows("select 1 from t", -1), "select 1 from t");
  EXPECT_EQ(h.GetSavepointSQL("sp1"), "SAVEPOINT sp1 ON ROLLBACK RETAIN CURSORS");
}

TEST(DB2DBHelper, Version6) {
  // Both the dotted form "06.01.0000" and the packed form "6010000" count as version 6.
  EXPECT_TRUE(IsDB2Version6("06.01.0000"));
  EXPECT_TRUE(IsDB2Version6("6010000"));
  EXPECT_FALSE(IsDB2Version6("11.05.0800"));
  EXPECT_FALSE(IsDB2Version6("10050000"));
  EXPECT_FALSE(IsDB2Version6(""));  // unknown is not version 6
}

TEST(TDB2DBHelper, FamilyIsFoundByKindAndProviderName) {
  // Registration has to run before the factory can map "DB2" to the helper and the logon option;
  // the dictionary is then created from its qualified class name through RTTI.
  RegisterDB2DBClasses();
  for (const std::string name : {"DB2", "DB2"}) {
    EXPECT_NE(dynamic_cast<TDB2DBHelper*>(TDBObjectFactory::CreateHelper(name).get()), nullptr) << name;
    EXPECT_EQ(TDBObjectFactory::CreateLogonOption(name)->GetDBType(), "DB2") << name;
  }
  EXPECT_EQ(TRttiUtil::CreateObjectByName<TDBDictionary>("UDB2DBDictionary.TDB2DBDictionary")->ClassName(),
            "TDB2DBDictionary");
}

}  // namespace
}  // namespace velmora
