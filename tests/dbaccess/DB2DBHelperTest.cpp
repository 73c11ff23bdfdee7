#include <gtest/gtest.h>

#include "base/Exception.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBLogonOption.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/kinds/DB2DBClassInit.h"
#include "dbaccess/kinds/DB2DBHelper.h"

namespace velmora {
namespace {

struct TextCase {
  const char* name;
  std::string input;
  std::string expected;
};

std::string CaseName(const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; }

class DB2QuoteName : public ::testing::TestWithParam<TextCase> {};

TEST_P(DB2QuoteName, Quotes) { EXPECT_EQ(TDB2DBHelper().QuoteName(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, DB2QuoteName,
                         ::testing::Values(TextCase{"plain", "ORDERS", "\"ORDERS\""},
                                           TextCase{"blank", "Order Date", "\"Order Date\""},
                                           TextCase{"already_quoted", "\"Orders\"", "\"Orders\""},
                                           TextCase{"inner_quote_doubled", "x\"y", "\"x\"\"y\""},
                                           TextCase{"leading_quote_only", "\"abc", "\"\"\"abc\""},
                                           TextCase{"brackets_are_plain", "[a]", "\"[a]\""}),
                         CaseName);

TEST(DB2DBHelper, QualifyName) {
  TDB2DBHelper h;
  EXPECT_EQ(h.QualifyName(" APP ", " T1 "), "\"APP\".\"T1\"");
  EXPECT_EQ(h.QualifyName("  ", "T1"), "\"T1\"");
}

TEST(DB2DBHelper, UpsertIsMergeThatNeverUpdatesTheKey) {
  TDB2DBHelper h;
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
  std::string sql = h.GetUpsertSQL("", "T", {"1"}, {"Id"}, "ID");
  EXPECT_EQ(sql.find("WHEN MATCHED"), std::string::npos);
  EXPECT_NE(sql.find("ON tab.\"Id\" = merge.\"Id\""), std::string::npos);
  EXPECT_NE(sql.find("WHEN NOT MATCHED THEN\r\n\tINSERT (\"Id\")"), std::string::npos);
}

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
  EXPECT_EQ(TDB2DBHelper().LimitRows(GetParam().input, 10), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DB2LimitRows,
    ::testing::Values(TextCase{"plain", "select * from t", "select * from t fetch first 10 rows only"},
                      TextCase{"trailing_semicolon", "select * from t;\n", "select * from t fetch first 10 rows only"},
                      TextCase{"trailing_line_comment", "select * from t -- all",
                               "select * from t -- all\r\n fetch first 10 rows only"},
                      TextCase{"dashes_in_literal", "select '--' from t",
                               "select '--' from t fetch first 10 rows only"}),
    CaseName);

TEST(DB2DBHelper, FixedTexts) {
  TDB2DBHelper h;
  EXPECT_EQ(h.GetTestSQL(), "select current time from (values 1) as test");
  EXPECT_TRUE(h.NeedsStringToDateFunction());
  EXPECT_EQ(h.GetStringToDateFunction(ftDateTime), "TIMESTAMP_FORMAT");
  EXPECT_EQ(h.GetParamExpr("p_A_0", "integer"), ":p_A_0");
  EXPECT_EQ(h.GetBlobTypeNames(), "BLOB");
  EXPECT_EQ(h.GetClobTypeNames(), "CLOB");
  EXPECT_EQ(h.LimitRows("select 1 from t", -1), "select 1 from t");
  EXPECT_EQ(h.GetSavepointSQL("sp1"), "SAVEPOINT sp1 ON ROLLBACK RETAIN CURSORS");
}

TEST(DB2DBHelper, Version6) {
  EXPECT_TRUE(IsDB2Version6("06.01.0000"));
  EXPECT_TRUE(IsDB2Version6("6010000"));
  EXPECT_FALSE(IsDB2Version6("11.05.0800"));
  EXPECT_FALSE(IsDB2Version6("10050000"));
  EXPECT_FALSE(IsDB2Version6(""));  // unknown is not version 6
}

TEST(TDB2DBHelper, FamilyIsFoundByKindAndProviderName) {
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
