/*
 * These tests check the SQL texts the SQL Server helper builds. Names are quoted in brackets, an
 * upsert becomes an if-not-exists insert with an else update, and a row limit puts TOP after the
 * first top-level select. Fixed statement and type texts are compared exactly. After registration,
 * the class factory must find the SQL Server family under both its kind name and its provider
 * name.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBLogonOption.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/kinds/MsSqlDBClassInit.h"
#include "dbaccess/kinds/MsSqlDBHelper.h"

namespace velmora {
namespace {

// The name becomes the gtest instance name through CaseName, so it may hold only letters, digits
// and underscores.
struct TextCase {
  const char* name;
  std::string input;
  std::string expected;
};

std::string CaseName(const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; }

class MsSqlQuoteName : public ::testing::TestWithParam<TextCase> {};

// Every input is wrapped in brackets and every closing bracket is doubled. "[Order]" thus becomes
// "[" + "[Order]]" + "]".
TEST_P(MsSqlQuoteName, Quotes) { EXPECT_EQ(TMsSqlDBHelper().QuoteName(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, MsSqlQuoteName,
                         ::testing::Values(TextCase{"plain", "Orders", "[Orders]"},
                                           TextCase{"looks_bracketed_is_bracketed_again", "[Order]", "[[Order]]]"},
                                           TextCase{"inner_close_doubled", "a]b", "[a]]b]"},
                                           TextCase{"open_bracket_inside", "a[b", "[a[b]"},
                                           TextCase{"double_quotes_are_plain", "\"x\"", "[\"x\"]"}),
                         CaseName);

TEST(MsSqlDBHelper, UpsertLeavesKeyOutOfTheUpdate) {
  TMsSqlDBHelper h;
  // The key "ID" matches the column "id" regardless of case, and the statement uses the column's
  // own spelling. Only non-key columns appear in the update.
  std::string sql = h.GetUpsertSQL("dbo", "T", {":p_id_0", ":p_name_0"}, {"id", "name"}, "ID");
  EXPECT_EQ(sql,
            "if not exists (select 1 from [dbo].[T] where [id]=:p_id_0)\r\n"
            "\tinsert into [dbo].[T] ([id],[name]) values (:p_id_0,:p_name_0)\r\n"
            "else\r\n"
            "\tupdate [dbo].[T] set [name]=:p_name_0 where [id]=:p_id_0");
}

// An identity column that is not the key: SQL Server refuses to update it
// (error 8102 on every row), so only the insert branch writes it.
TEST(MsSqlDBHelper, UpsertLeavesIdentityColumnsOutOfTheUpdate) {
  TMsSqlDBHelper h;
  TUpsertColumns extra;
  // "row_id" leaves out the column "ROW_ID" regardless of case. Its parameter still goes into the
  // insert.
  extra.NotUpdated = {"row_id"};
  std::string sql = h.GetUpsertSQL("dbo", "T", {":p_code_0", ":p_ROW_ID_0", ":p_name_0"}, {"code", "ROW_ID", "name"},
                                   {"code"}, extra);
  EXPECT_EQ(sql,
            "if not exists (select 1 from [dbo].[T] where [code]=:p_code_0)\r\n"
            "\tinsert into [dbo].[T] ([code],[ROW_ID],[name]) values (:p_code_0,:p_ROW_ID_0,:p_name_0)\r\n"
            "else\r\n"
            "\tupdate [dbo].[T] set [name]=:p_name_0 where [code]=:p_code_0");
  // When only the key and not-updated columns remain, nothing is left to update, so the else
  // branch is omitted.
  std::string insertOnly = h.GetUpsertSQL("dbo", "T", {"1", "2"}, {"code", "row_id"}, {"code"}, extra);
  EXPECT_EQ(insertOnly,
            "if not exists (select 1 from [dbo].[T] where [code]=1)\r\n\tinsert into [dbo].[T] ([code],[row_id]) "
            "values (1,2)");
}

TEST(MsSqlDBHelper, UpsertOfKeyOnlyTableHasNoUpdate) {
  // An empty schema gives a table name without a schema prefix.
  std::string sql = TMsSqlDBHelper().GetUpsertSQL("", "T", {"5"}, {"Id"}, "id");
  EXPECT_EQ(sql, "if not exists (select 1 from [T] where [Id]=5)\r\n\tinsert into [T] ([Id]) values (5)");
}

// Column names are raw: a key "[a]" is the column of that name, not "a", and
// an identity column "[n]" leaves "n" in the update.
TEST(MsSqlDBHelper, UpsertKeysAndIdentityColumnsThatLookBracketedAreTheirOwnColumns) {
  TUpsertColumns extra;
  extra.NotUpdated = {"[n]"};
  std::string sql =
      TMsSqlDBHelper().GetUpsertSQL("", "T", {"1", "2", "3", "4"}, {"a", "[a]", "n", "[n]"}, {"[a]"}, extra);
  EXPECT_EQ(sql,
            "if not exists (select 1 from [T] where [[a]]]=2)\r\n"
            "\tinsert into [T] ([a],[[a]]],[n],[[n]]]) values (1,2,3,4)\r\n"
            "else\r\n"
            "\tupdate [T] set [a]=1,[n]=3 where [[a]]]=2");
}

TEST(MsSqlDBHelper, UpsertWithoutKeyColumnFails) {
  try {
    // The key must be among the columns. Otherwise an exception names the quoted table and the
    // key.
    TMsSqlDBHelper().GetUpsertSQL("dbo", "T", {"1"}, {"a"}, "b");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Upsert into [dbo].[T]: the key column \"b\" is not among the columns");
  }
}

class MsSqlLimitRows : public ::testing::TestWithParam<TextCase> {};

TEST_P(MsSqlLimitRows, PutsTopAfterSelect) {
  // "top 10" goes after the first select that is outside parentheses, comments, bracketed names
  // and literals, and after DISTINCT when present. That select is rewritten in lower case. A text
  // that already has TOP, has no such select, or starts with a parenthesis is returned unchanged.
  EXPECT_EQ(TMsSqlDBHelper().LimitRows(GetParam().input, 10), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MsSqlLimitRows,
    ::testing::Values(TextCase{"lower_case", "select * from t", "select top 10 * from t"},
                      TextCase{"upper_case", "SELECT * FROM t", "select top 10 * FROM t"},
                      TextCase{"distinct", "SELECT DISTINCT a FROM t", "select DISTINCT top 10 a FROM t"},
                      TextCase{"leading_comment", "-- rows\nSelect a from t", "-- rows\nselect top 10 a from t"},
                      TextCase{"cte_limits_outer_select", "with c as (select 1 x) select x from c",
                               "with c as (select 1 x) select top 10 x from c"},
                      TextCase{"word_inside_name_or_literal", "select [select], 'select' from selection",
                               "select top 10 [select], 'select' from selection"},
                      TextCase{"already_top", "select top 5 * from t", "select top 5 * from t"},
                      TextCase{"no_select", "exec sp_who", "exec sp_who"},
                      TextCase{"bracketed_union", "(select a from t) union (select b from u)",
                               "(select a from t) union (select b from u)"}),
    CaseName);

TEST(MsSqlDBHelper, FixedTexts) {
  TMsSqlDBHelper h;
  EXPECT_EQ(h.GetTestSQL(), "select getdate()");
  EXPECT_FALSE(h.NeedsStringToDateFunction());
  EXPECT_EQ(h.GetStringToDateFunction(ftDate), "");
  // A type name wraps the parameter in convert. An empty type leaves the bare parameter.
  EXPECT_EQ(h.GetParamExpr("p_A_0", "datetime2"), "convert(datetime2,:p_A_0)");
  EXPECT_EQ(h.GetLobParamExpr("p_B_0", "varbinary(max)"), "convert(varbinary(max),:p_B_0)");
  EXPECT_EQ(h.GetParamExpr("p_C_0", ""), ":p_C_0");
  EXPECT_EQ(h.GetBlobTypeNames(), "IMAGE, VARBINARY(MAX)");
  EXPECT_EQ(h.GetClobTypeNames(), "[N]TEXT, [N]VARCHAR(MAX)");
  EXPECT_EQ(h.GetSavepointSQL("sp1"), "SAVE TRANSACTION sp1");
  EXPECT_EQ(h.GetRollbackToSavepointSQL("sp1"), "ROLLBACK TRANSACTION sp1");
  // No statement is given for releasing a savepoint.
  EXPECT_EQ(h.GetReleaseSavepointSQL("sp1"), "");
}

TEST(TMsSqlDBHelper, FamilyIsFoundByKindAndProviderName) {
  // The registration must run before the factory lookups below. Both "MsSql" and "SQL Server"
  // resolve to the same helper and logon option, and the dictionary is created from its qualified
  // class name.
  RegisterMsSqlDBClasses();
  for (const std::string name : {"MsSql", "SQL Server"}) {
    EXPECT_NE(dynamic_cast<TMsSqlDBHelper*>(TDBObjectFactory::CreateHelper(name).get()), nullptr) << name;
    EXPECT_EQ(TDBObjectFactory::CreateLogonOption(name)->GetDBType(), "SQL Server") << name;
  }
  EXPECT_EQ(TRttiUtil::CreateObjectByName<TDBDictionary>("UMsSqlDBDictionary.TMsSqlDBDictionary")->ClassName(),
            "TMsSqlDBDictionary");
}

}  // namespace
}  // namespace velmora
