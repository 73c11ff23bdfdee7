/*
 * Assembles catalog statements from a kind's TCatalogWords, with schema and table names bound as
 * parameters. It also implements the kind-independent part of TCatalogDictionary: every query goes
 * through the virtual RunCatalogQuery. Listing and describing tables leave the kind-specific
 * statement, name column and column reading to ListQuery, ListNameColumn and ReadColumns.
 */
#include "dbaccess/kinds/CatalogDictionary.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"

namespace velmora {

std::string CatalogSchemaCondition(const TCatalogWords& words, const std::string& column, const std::string& schema,
                                   TCatalogQuery& query) {
  // A blank schema such as "  " adds no parameter and compares against the kind's default, giving
  // for example TABSCHEMA = CURRENT SCHEMA.
  if (Trim(schema).empty()) return column + " = " + words.DefaultSchema;
  query.Params.emplace_back("schema", Trim(schema));
  return column + " = :schema";
}

TCatalogQuery CatalogTableQuery(const TCatalogWords& words, const std::string& head, const std::string& schemaColumn,
                                const std::string& tableColumn, const std::string& schema, const std::string& table,
                                const std::string& tail) {
  TCatalogQuery q;
  std::string cond = CatalogSchemaCondition(words, schemaColumn, schema, q);
  q.Params.emplace_back("table", Trim(table));
  // With DB2's words and the columns TABSCHEMA and TABNAME, this gives head + " WHERE TABSCHEMA =
  // :schema AND TABNAME = :table" + tail, with the schema parameter bound before the table one.
  q.Sql = head + words.Where + cond + words.And + tableColumn + " = :table" + tail;
  return q;
}

TCatalogRows TCatalogDictionary::RunCatalogQuery(const TCatalogQuery& query) {
  return RunCatalogQueryOn(Connection(), query);
}

std::vector<std::string> TCatalogDictionary::ColumnTexts(const TCatalogRows& rows, const std::string& column) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < rows.Count(); ++i) texts.push_back(rows.Text(i, column));
  return texts;
}

std::string TCatalogDictionary::DisplayName(const std::string& schema, const std::string& table) {
  return CatalogTableName(Trim(schema), Trim(table));
}

std::vector<std::string> TCatalogDictionary::GetTables(const std::string& schema) {
  return ColumnTexts(RunCatalogQuery(ListQuery(schema, false)), ListNameColumn());
}

std::vector<std::string> TCatalogDictionary::GetViews(const std::string& schema) {
  return ColumnTexts(RunCatalogQuery(ListQuery(schema, true)), ListNameColumn());
}

std::unique_ptr<TTableInfo> TCatalogDictionary::NewTableInfo(const std::string& schema, const std::string& table) {
  auto info = std::make_unique<TTableInfo>();
  info->Schema = schema;
  info->TableName = table;
  // A table without columns counts as missing, so a caller never receives an empty description.
  if (!ReadColumns(schema, table, *info)) throw Exception("Table " + DisplayName(schema, table) + " not found");
  return info;
}

TNameValueList TCatalogDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
  TLog::Logger().Debug("TDBDictionary.GetDBFieldTypes: " + DisplayName(schema, table));
  return NewTableInfo(schema, table)->ColumnTypes;
}

}  // namespace velmora
