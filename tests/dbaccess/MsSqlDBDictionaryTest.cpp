/*
 * These tests check the SQL Server dictionary without a server. A subclass replaces
 * RunCatalogQuery with canned rows, chosen by a substring of each statement's text, and records
 * every query it is asked. GetTableInfo is then driven through these answers and its column, key,
 * index and identity lists are compared. The static statement builders are checked against exact
 * texts, and the year and type-text parsers are checked on sample strings.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/Exception.h"
#include "dbaccess/kinds/MsSqlDBDictionary.h"

namespace velmora {
namespace {

using Row = std::vector<std::optional<std::string>>;

// Each row must have one entry per column. std::nullopt stands for an SQL NULL.
TCatalogRows Rows(std::vector<std::string> columns, std::vector<Row> rows) {
  TCatalogRows r(std::move(columns));
  for (Row& row : rows) r.AddRow(std::move(row));
  return r;
}

class FixtureMsSqlDictionary : public TMsSqlDBDictionary {
 public:
  // Answers are tried in insertion order, and the first key found anywhere in the statement text
  // wins. A key that also occurs inside another statement's text must therefore come after the
  // more specific keys.
  std::vector<std::pair<std::string, std::function<TCatalogRows()>>> Answers;
  std::vector<TCatalogQuery> Seen;

 protected:
  TCatalogRows RunCatalogQuery(const TCatalogQuery& query) override {
    Seen.push_back(query);
    for (auto& [key, answer] : Answers) {
      if (query.Sql.find(key) != std::string::npos) return answer();
    }
    // A statement with no matching key gets empty rows. In MissingTableIsAnError, the columns
    // query is unanswered, so the table counts as not found.
    return {};
  }
};

void AddOrdersTable(FixtureMsSqlDictionary& d) {
  d.Answers.push_back(
      {"@@version", [] { return Rows({""}, {{"Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64)"}}); }});
  d.Answers.push_back({"INFORMATION_SCHEMA.COLUMNS", [] {
                         // In these rows, a CHARACTER_MAXIMUM_LENGTH of "-1" turns nvarchar into
                         // nvarchar(MAX), and precision 18 with scale 4 gives decimal(18,4).
                         // IS_NULLABLE "NO" becomes a NotNull flag of -1 and "YES" becomes 0.
                         return Rows({"COLUMN_NAME", "DATA_TYPE", "COLUMN_DEFAULT", "IS_NULLABLE", "NUMERIC_PRECISION",
                                      "NUMERIC_SCALE", "CHARACTER_MAXIMUM_LENGTH"},
                                     {{"id", "int", std::nullopt, "NO", "10", "0", std::nullopt},
                                      {"name", "nvarchar", "(N'x')", "YES", std::nullopt, std::nullopt, "-1"},
                                      {"amount", "decimal", "((0))", "YES", "18", "4", std::nullopt},
                                      {"code", "char", std::nullopt, "NO", std::nullopt, std::nullopt, "10"},
                                      {"hash", "binary", std::nullopt, "YES", std::nullopt, std::nullopt, "16"},
                                      {"note", "varchar", std::nullopt, "YES", std::nullopt, std::nullopt, "200"}});
                       }});
  d.Answers.push_back({"sys.indexes", [] {
                         // The rows come in index order. The primary-key row feeds only
                         // PrimaryKeyFlags, UX_code is unique, and the two IX_name_note rows join,
                         // in row order, into "name,note".
                         return Rows({"is_unique", "is_primary_key", "IndexName", "ColumnName"},
                                     {{"1", "1", "PK_orders", "id"},
                                      {"1", "0", "UX_code", "code"},
                                      {"0", "0", "IX_name_note", "name"},
                                      {"0", "0", "IX_name_note", "note"}});
                       }});
  d.Answers.push_back({"is_identity", [] { return Rows({"column_name"}, {{"id"}}); }});
}

TEST(MsSqlDBDictionary, TableInfoFromCatalogRows) {
  FixtureMsSqlDictionary d;
  AddOrdersTable(d);
  std::unique_ptr<TTableInfo> info = d.GetTableInfo("dbo", "orders");
  EXPECT_EQ(info->Columns, (std::vector<std::string>{"id", "name", "amount", "code", "hash", "note"}));
  EXPECT_EQ(info->ColumnTypes.Text(),
            "id=int\r\nname=nvarchar(MAX)\r\namount=decimal(18,4)\r\ncode=char(10)\r\nhash=binary(16)\r\n"
            "note=varchar(200)");
  EXPECT_EQ(info->NotNullFlags.Text(), "id=-1\r\nname=0\r\namount=0\r\ncode=-1\r\nhash=0\r\nnote=0");
  EXPECT_EQ(info->DefaultValues.Value("name"), "(N'x')");
  // The primary key enters only the key flags; only key columns are listed.
  EXPECT_EQ(info->PrimaryKeyFlags.Text(), "id=-1");
  EXPECT_EQ(info->IndexColumns.Text(), "UX_code=code\r\nIX_name_note=name,note");
  EXPECT_EQ(info->IndexKinds.Text(), "UX_code=UNIQUE\r\nIX_name_note=NON_UNIQUE");
  EXPECT_EQ(info->IdentityFlags.Text(), "id=-1");
}

TEST(MsSqlDBDictionary, MissingTableIsAnError) {
  FixtureMsSqlDictionary d;
  d.Answers.push_back({"@@version", [] { return Rows({""}, {{"Microsoft SQL Server 2022 (RTM)"}}); }});
  try {
    d.GetTableInfo("dbo", "nope");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Table dbo.nope not found");
  }
}

TEST(MsSqlDBDictionary, StatementTextsBindNamesAndOrderRows) {
  // The table name "it's" appears only in Params, not in the text, so its quote needs no escaping.
  TCatalogQuery columns = TMsSqlDBDictionary::ColumnsQuery("dbo", "it's");
  EXPECT_EQ(columns.Sql,
            "select COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE,"
            " CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = :schema and TABLE_NAME ="
            " :table order by ORDINAL_POSITION");
  EXPECT_EQ(columns.Params, (std::vector<std::pair<std::string, std::string>>{{"schema", "dbo"}, {"table", "it's"}}));
  EXPECT_EQ(TMsSqlDBDictionary::IndexesQuery("dbo", "t").Sql,
            "select i.is_unique, i.is_primary_key, i.name as IndexName, co.name as ColumnName from sys.indexes i"
            " join sys.objects o on i.object_id = o.object_id join sys.schemas s on s.schema_id = o.schema_id"
            " join sys.index_columns ic on ic.object_id = i.object_id and ic.index_id = i.index_id"
            " join sys.columns co on co.object_id = i.object_id and co.column_id = ic.column_id"
            " where s.name = :schema and o.name = :table and ic.is_included_column = 0 and i.is_hypothetical = 0"
            " order by i.index_id, ic.key_ordinal");
  // An empty schema turns the schema test into SCHEMA_NAME(), the caller's default schema.
  EXPECT_EQ(TMsSqlDBDictionary::IdentityQuery("", "t").Sql,
            "select c.name as column_name from sys.objects o join sys.columns c on o.object_id = c.object_id"
            " join sys.schemas s on s.schema_id = o.schema_id where s.name = SCHEMA_NAME() and o.name = :table"
            " and c.is_identity = 1 order by c.column_id");
  // Schemas whose names begin with "db_" are left out.
  EXPECT_EQ(TMsSqlDBDictionary::SchemasQuery().Sql,
            "select name from sys.schemas where left(name, 3) <> 'db_' order by name");
  // Passing true asks for views rather than base tables.
  EXPECT_EQ(TMsSqlDBDictionary::TableNamesQuery("sales", true).Sql,
            "select TABLE_NAME from INFORMATION_SCHEMA.TABLES where TABLE_SCHEMA = :schema and TABLE_TYPE = 'VIEW'"
            " order by TABLE_NAME");
}

TEST(MsSqlDBDictionary, ServerYear) {
  // The doubled blank before the year is still read. The Azure text has no year and the empty text
  // has none either, so both give 0.
  EXPECT_EQ(TMsSqlDBDictionary::ServerYearOf("Microsoft SQL Server  2000 - 8.00.2039 (Intel X86)"), 2000);
  EXPECT_EQ(TMsSqlDBDictionary::ServerYearOf("Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64)"), 2019);
  EXPECT_EQ(TMsSqlDBDictionary::ServerYearOf("Microsoft SQL Server 2008 R2 (SP2) - 10.50.4000.0"), 2008);
  EXPECT_EQ(TMsSqlDBDictionary::ServerYearOf("Microsoft SQL Azure (RTM) - 12.0.2000.8"), 0);
  EXPECT_EQ(TMsSqlDBDictionary::ServerYearOf(""), 0);
}

TEST(MsSqlDBDictionary, TypeTexts) {
  // A length of "-1" becomes MAX. Precision and scale are used only when given, and datetime2 gets
  // no parentheses.
  EXPECT_EQ(TMsSqlDBDictionary::TypeTextOf("varbinary", "", "", "-1"), "varbinary(MAX)");
  EXPECT_EQ(TMsSqlDBDictionary::TypeTextOf("nchar", "", "", "5"), "nchar(5)");
  EXPECT_EQ(TMsSqlDBDictionary::TypeTextOf("numeric", "9", "0", ""), "numeric(9,0)");
  EXPECT_EQ(TMsSqlDBDictionary::TypeTextOf("datetime2", "", "", ""), "datetime2");
}

}  // namespace
}  // namespace velmora
