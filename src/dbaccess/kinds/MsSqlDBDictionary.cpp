/*
 * Builds the SQL Server catalog statements as TCatalogQuery values and turns their result rows
 * into dictionary answers. The static builders, TypeTextOf and ServerYearOf only work on text; the
 * instance methods send those queries through RunCatalogQuery and read the rows by column name.
 * GetTableInfo asks GetServerYear first and hands a 2000 server to the base class; otherwise it
 * fills a TTableInfo from index rows and identity rows. ReadColumns fills the column names, types,
 * not-null flags and defaults of a TTableInfo. Every per-table statement goes through TableQuery,
 * which hands the shared kWords to CatalogTableQuery.
 */
#include "dbaccess/kinds/MsSqlDBDictionary.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"

namespace velmora {

namespace {

// An empty schema is the user's default schema.
const TCatalogWords kWords = {" where ", " and ", "SCHEMA_NAME()"};

// Every per-table builder here uses the same kWords, so only the select head, the schema and table
// column names, the two values and the tail differ between them.
TCatalogQuery TableQuery(const std::string& head, const std::string& schemaColumn, const std::string& tableColumn,
                         const std::string& schema, const std::string& table, const std::string& tail) {
  return CatalogTableQuery(kWords, head, schemaColumn, tableColumn, schema, table, tail);
}

}  // namespace

TCatalogQuery TMsSqlDBDictionary::SchemasQuery() {
  // LIKE would read "_" as a wildcard: the prefix is compared as text.
  return {"select name from sys.schemas where left(name, 3) <> 'db_' order by name", {}};
}

TCatalogQuery TMsSqlDBDictionary::TableNamesQuery(const std::string& schema, bool views) {
  // q is handed to CatalogSchemaCondition before Sql is assigned, so whatever that call puts into
  // q stays with the query built here.
  TCatalogQuery q;
  std::string cond = CatalogSchemaCondition(kWords, "TABLE_SCHEMA", schema, q);
  // The type filter picks 'VIEW' or 'BASE TABLE', so one builder serves both lists that ListQuery
  // asks for.
  q.Sql = "select TABLE_NAME from INFORMATION_SCHEMA.TABLES where " + cond +
          (views ? " and TABLE_TYPE = 'VIEW'" : " and TABLE_TYPE = 'BASE TABLE'") + " order by TABLE_NAME";
  return q;
}

TCatalogQuery TMsSqlDBDictionary::ColumnsQuery(const std::string& schema, const std::string& table) {
  return TableQuery(
      "select COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE,"
      " CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS",
      "TABLE_SCHEMA", "TABLE_NAME", schema, table, " order by ORDINAL_POSITION");
}

TCatalogQuery TMsSqlDBDictionary::IndexesQuery(const std::string& schema, const std::string& table) {
  // Gives one row per key column of each index, ordered by index and then key position; the tail
  // begins with " and " so it continues the schema and table conditions, and it drops included
  // columns and hypothetical indexes.
  return TableQuery(
      "select i.is_unique, i.is_primary_key, i.name as IndexName, co.name as ColumnName from sys.indexes i"
      " join sys.objects o on i.object_id = o.object_id"
      " join sys.schemas s on s.schema_id = o.schema_id"
      " join sys.index_columns ic on ic.object_id = i.object_id and ic.index_id = i.index_id"
      " join sys.columns co on co.object_id = i.object_id and co.column_id = ic.column_id",
      "s.name", "o.name", schema, table,
      " and ic.is_included_column = 0 and i.is_hypothetical = 0 order by i.index_id, ic.key_ordinal");
}

TCatalogQuery TMsSqlDBDictionary::IdentityQuery(const std::string& schema, const std::string& table) {
  // Gives the identity columns in column order; GetTableInfo marks each one with "-1" in
  // IdentityFlags.
  return TableQuery(
      "select c.name as column_name from sys.objects o"
      " join sys.columns c on o.object_id = c.object_id"
      " join sys.schemas s on s.schema_id = o.schema_id",
      "s.name", "o.name", schema, table, " and c.is_identity = 1 order by c.column_id");
}

std::string TMsSqlDBDictionary::TypeTextOf(const std::string& dataType, const std::string& precision,
                                           const std::string& scale, const std::string& maxLength) {
  // The type is trimmed and lower-cased first, so " NVARCHAR " with length "-1" gives
  // "nvarchar(MAX)", "decimal" with "10" and "2" gives "decimal(10,2)", and "int" gives "int".
  const std::string t = LowerCase(Trim(dataType));
  const std::string length = Trim(maxLength);
  // find rather than ==, so any type text that contains decimal or numeric gets (precision,scale).
  if (t.find("decimal") != std::string::npos || t.find("numeric") != std::string::npos) {
    return t + "(" + Trim(precision) + "," + Trim(scale) + ")";
  }
  if (t == "varchar" || t == "nvarchar" || t == "varbinary") return t + "(" + (length == "-1" ? "MAX" : length) + ")";
  // binary(n) keeps its length too: without it a new column would be binary(1).
  if (t == "char" || t == "nchar" || t == "binary") return t + "(" + length + ")";
  return t;
}

// Trace: "Microsoft SQL Server 2019 (RTM) - 15.0" leaves rest "2019 (RTM) - 15.0", the digit run
// ends at 4, and the result is 2019; "Microsoft SQL Server vNext" has no leading digit and gives
// 0, as does text without the product name.
int TMsSqlDBDictionary::ServerYearOf(const std::string& versionText) {
  const std::string product = "Microsoft SQL Server";
  std::size_t at = versionText.find(product);
  if (at == std::string::npos) return 0;
  // "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 ...": the first word
  // after the product name, before any edition text or the "-".
  std::string rest = Trim(versionText.substr(at + product.size()));
  std::size_t end = 0;
  while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') ++end;
  long long year = 0;
  // A digit run that TryParseInteger cannot parse, or a value above 9999, gives 0; the limit also
  // keeps the cast to int in range.
  if (end == 0 || !TryParseInteger(rest.substr(0, end), year) || year > 9999) return 0;
  return static_cast<int>(year);
}

std::vector<std::string> TMsSqlDBDictionary::GetSchemas() {
  return ColumnTexts(RunCatalogQuery(SchemasQuery()), "name");
}

int TMsSqlDBDictionary::GetServerYear() {
  TCatalogRows rows = RunCatalogQuery({"select @@version", {}});
  // With no row or no column the year is 0; the first column is read under whatever name it has,
  // because "select @@version" gives the column no alias.
  if (rows.Count() == 0 || rows.Columns().empty()) return 0;
  return ServerYearOf(rows.Text(0, rows.Columns()[0]));
}

std::vector<std::string> TMsSqlDBDictionary::GetDatabases() {
  // The alias DATABASENAME is the column name that ColumnTexts reads back.
  return ColumnTexts(RunCatalogQuery({"SELECT name AS DATABASENAME FROM master.dbo.sysdatabases ORDER BY name", {}}),
                     "DATABASENAME");
}

// Reads one row per column in ordinal order, using "-1" for true and "0" for false as GetTableInfo
// does; it returns false when no row came back, so the caller can tell that the table has no
// columns.
bool TMsSqlDBDictionary::ReadColumns(const std::string& schema, const std::string& table, TTableInfo& info) {
  TCatalogRows rows = RunCatalogQuery(ColumnsQuery(schema, table));
  for (std::size_t i = 0; i < rows.Count(); ++i) {
    const std::string name = rows.Text(i, "COLUMN_NAME");
    info.Columns.push_back(name);
    info.ColumnTypes.SetValue(
        name, TypeTextOf(rows.Text(i, "DATA_TYPE"), rows.Text(i, "NUMERIC_PRECISION"), rows.Text(i, "NUMERIC_SCALE"),
                         rows.Text(i, "CHARACTER_MAXIMUM_LENGTH")));
    // IS_NULLABLE "NO", in any case and with spaces trimmed, marks the column not null.
    info.NotNullFlags.SetValue(name, SameText(Trim(rows.Text(i, "IS_NULLABLE")), "NO") ? "-1" : "0");
    info.DefaultValues.SetValue(name, rows.Text(i, "COLUMN_DEFAULT"));
  }
  return rows.Count() > 0;
}

std::unique_ptr<TTableInfo> TMsSqlDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
  // GetServerYear gives 0 when @@version cannot be read, so only an exact 2000 takes the fallback
  // below; an unreadable version still uses the sys views.
  TLog::Logger().Debug("TMsSqlDBDictionary.GetTableInfo: " + DisplayName(schema, table));
  // SQL Server 2000 has none of the sys views used below.
  if (GetServerYear() == 2000) return TUniDBDictionary::GetTableInfo(schema, table);

  std::unique_ptr<TTableInfo> info = NewTableInfo(schema, table);

  TCatalogRows indexes = RunCatalogQuery(IndexesQuery(schema, table));
  for (std::size_t i = 0; i < indexes.Count(); ++i) {
    const std::string column = indexes.Text(i, "ColumnName");
    // A primary-key row sets only the column's flag and skips the index maps, so the primary-key
    // index never appears in IndexColumns or IndexKinds.
    if (indexes.Flag(i, "is_primary_key")) {
      info->PrimaryKeyFlags.SetValue(column, "-1");
      continue;
    }
    const std::string index = indexes.Text(i, "IndexName");
    // Columns are appended in key order because the query sorts by index and then key_ordinal;
    // IndexKinds is set again with the same value for each column of one index.
    info->IndexColumns.AppendToValue(index, column);
    info->IndexKinds.SetValue(index, indexes.Flag(i, "is_unique") ? "UNIQUE" : "NON_UNIQUE");
  }

  TCatalogRows identity = RunCatalogQuery(IdentityQuery(schema, table));
  for (std::size_t i = 0; i < identity.Count(); ++i)
    info->IdentityFlags.SetValue(identity.Text(i, "column_name"), "-1");
  return info;
}

}  // namespace velmora
