// Statements built for every kind around names that hold quotes, brackets,
// semicolons, comment starts, "%" and "_", blanks, mixed case, non-ASCII
// letters and reserved words. DB2 and SQL Server cannot run here, so the
// texts themselves are checked: lexed with the kind's own rules, every name
// is one quoted identifier that reads back as the name, nothing of a name is
// left outside quotes, and catalog lookups carry the names only as bound
// values.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "SchemaTestSupport.h"
#include "base/TextUtils.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/SqlLexer.h"
#include "dbaccess/TableInfo.h"
#include "dbaccess/kinds/DB2DBDictionary.h"
#include "dbaccess/kinds/MsSqlDBDictionary.h"
#include "schema/SqlCreator.h"
#include "schema/TableCreator.h"
#include "schema/TableStruct.h"

namespace velmora {
namespace {

const char* const kKinds[] = {"DB2", "MsSql", "Postgres", "Sqlite"};

// Each name is used as schema, table, column and index name in turn.
const std::string kNames[] = {
    "Order",                     // reserved word, mixed case
    "select",                    //
    "we\"ird; drop table x --",  // double quote, statement end, comment
    "a]b[c",                     // brackets, unbalanced
    "x\"]y",                     // both closing quotes
    "'; delete from t; --",      // a literal's end
    "/* c */ d",                 // block comment
    "a_b%c",                     // LIKE wildcards
    "Mixed Case Name",           // blanks inside
    "naïve 表",                  // non-ASCII
    "it's",                      //
    "\"q\"",                     // a complete quoted identifier of another name
    "[x]",                       // the same in brackets
    "\"a\"\"b\"",                // with a doubled quote inside
};

// The pieces of a statement as the kind's lexer sees them.
struct Lexed {
  std::vector<std::string> Identifiers;  // quoted identifiers, unquoted
  std::vector<std::string> Literals;     // '...' literals, inner quotes undoubled
  std::string Rest;                      // everything outside quotes
  bool Broken = false;                   // an unclosed quote or a comment
};

Lexed Lex(const std::string& sql, const TSqlDialect& dialect) {
  Lexed out;
  std::size_t i = 0;
  while (i < sql.size()) {
    bool unclosed = false;
    std::size_t end = SkipQuotedOrComment(sql, i, dialect, &unclosed);
    if (end == i) {
      out.Rest += sql[i++];
      continue;
    }
    if (unclosed) out.Broken = true;
    std::string token = sql.substr(i, end - i);
    char open = token[0];
    if (open == '-' || open == '/') {
      out.Broken = true;  // nothing here writes comments: one is a name's text
    } else if (open == '\'') {
      out.Literals.push_back(ReplaceAll(token.substr(1, token.size() - 2), "''", "'"));
    } else {
      char close = open == '[' ? ']' : open;
      std::string inner = token.substr(1, token.size() - 2);
      out.Identifiers.push_back(ReplaceAll(inner, std::string(2, close), std::string(1, close)));
    }
    out.Rest += ' ';
    i = end;
  }
  return out;
}

// The name is a whole quoted identifier of the statement, and no piece of it
// that could change the statement stands outside quotes.
void ExpectNameQuoted(const std::string& kind, const std::string& what, const std::string& sql,
                      const std::string& name) {
  Lexed lexed = Lex(sql, TDBObjectFactory::CreateHelper(kind)->GetSqlDialect());
  std::string where = kind + " " + what + " with name [" + name + "]:\n" + sql;
  EXPECT_FALSE(lexed.Broken) << where;
  EXPECT_NE(std::find(lexed.Identifiers.begin(), lexed.Identifiers.end(), name), lexed.Identifiers.end()) << where;
  for (const char* piece : {";", "--", "/*", "drop table", "delete from t", "%", "表", "ïve", "Case Name", "]b"})
    EXPECT_EQ(lexed.Rest.find(piece), std::string::npos) << "\"" << piece << "\" outside quotes in " << where;
}

TTableInfo OneTable(const std::string& schema, const std::string& table, const std::string& column) {
  TTableInfo info;
  info.Schema = schema;
  info.TableName = table;
  info.Columns = {"ID", column};
  info.ColumnTypes.SetValue("ID", "int");
  info.ColumnTypes.SetValue(column, "varchar(20)");
  info.PrimaryKeyFlags.SetValue("ID", "-1");
  info.PrimaryKeyFlags.SetValue(column, "0");
  info.IndexColumns.SetValue(column, column);  // an index named as its column
  info.IndexKinds.SetValue(column, "NON_UNIQUE");
  return info;
}

TEST(HostileNameSql, TableAndIndexCreation) {
  test::EnsureSchemaTestEnvironment();
  for (const char* kind : kKinds) {
    for (const std::string& name : kNames) {
      auto creator = CreateTableCreator(kind);
      TTableInfo info = OneTable(std::string(kind) == "Sqlite" ? "" : name, name, name);
      creator->SetTableInfo(info);
      creator->BuildSQL();
      ExpectNameQuoted(kind, "create table", creator->SQL(), name);
      ASSERT_EQ(creator->IndexSQLs().size(), 1u) << kind << " " << name;
      ExpectNameQuoted(kind, "create index", creator->IndexSQLs()[0], name);
    }
  }
}

TEST(HostileNameSql, RowStatements) {
  test::EnsureSchemaTestEnvironment();
  TRttiUtil::RegisterClassType("UDB2DateFormatParser.TDB2DateFormatParser",
                               [] { return std::unique_ptr<TObject>(new test::TTestDB2DateParser()); });
  for (const char* kind : kKinds) {
    for (const std::string& name : kNames) {
      TDBTableStruct s;
      s.SetDBType(kind);
      s.Schema = name;
      s.TableName = name;
      s.FieldNames = {name, "V"};
      s.FieldTypes[name] = ftInteger;
      s.FieldTypes["V"] = ftString;
      s.KeyField = name;
      TSqlCreator c;
      c.SetTableStruct(s);
      const std::pair<const char*, std::function<std::string()>> statements[] = {
          {"insert", [&] { return c.GetPlainInsertSQL(); }},
          {"insert with value expressions", [&] { return c.GetWriteSQL(); }},
          {"update", [&] { return c.GetUpdateSQL(); }},
          {"upsert", [&] { return c.GetUpsertSQL(); }},
          {"delete", [&] { return c.GetDeleteSQL(); }},
          {"truncate", [&] { return c.GetTruncateSQL(); }},
      };
      for (const auto& [what, make] : statements) ExpectNameQuoted(kind, what, make(), name);
    }
  }
}

// The catalog statements of the kinds that cannot run here: the names travel
// as bound values, so "_" and "%" match only themselves and a quote cannot
// end a literal.
TEST(HostileNameSql, CatalogLookupsBindTheNames) {
  using MakeQuery = std::function<TCatalogQuery(const std::string&)>;
  const std::pair<const char*, MakeQuery> queries[] = {
      {"DB2 columns", [](const std::string& n) { return TDB2DBDictionary::ColumnsQuery(n, n); }},
      {"DB2 constraints", [](const std::string& n) { return TDB2DBDictionary::ConstraintsQuery(n, n); }},
      {"DB2 indexes", [](const std::string& n) { return TDB2DBDictionary::IndexesQuery(n, n); }},
      {"DB2 tables", [](const std::string& n) { return TDB2DBDictionary::TableNamesQuery(n, false); }},
      {"SQL Server columns", [](const std::string& n) { return TMsSqlDBDictionary::ColumnsQuery(n, n); }},
      {"SQL Server indexes", [](const std::string& n) { return TMsSqlDBDictionary::IndexesQuery(n, n); }},
      {"SQL Server identity", [](const std::string& n) { return TMsSqlDBDictionary::IdentityQuery(n, n); }},
      {"SQL Server tables", [](const std::string& n) { return TMsSqlDBDictionary::TableNamesQuery(n, false); }},
  };
  for (const auto& [what, make] : queries) {
    for (const std::string& name : kNames) {
      TCatalogQuery q = make(name);
      EXPECT_EQ(q.Sql, make("plain").Sql) << what << " puts [" << name << "] into its text";
      bool bound = std::any_of(q.Params.begin(), q.Params.end(), [&](const auto& p) { return p.second == name; });
      EXPECT_TRUE(bound) << what << " does not bind [" << name << "]";
    }
  }
}

}  // namespace
}  // namespace velmora
