/*
 * Answers catalog questions about the bound connection's database through the ODBC catalog
 * functions, and builds simple statements on names that the helper qualifies. SetConnection must
 * come first, since Connection() and Helper() throw until it has run. GetTableInfo fills one
 * TTableInfo in three passes: columns, then indexes, then primary-key flags. Catalog rows are read
 * block by block with Fetch and RowsInBlock. TUniDBDictionary answers tables and views by
 * SQLTables.
 */
#include "dbaccess/DBDictionary.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBLogonOption.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/odbc/Statement.h"

namespace velmora {

namespace {
// Result columns of the ODBC catalog functions (1-based, as ODBC numbers them).
constexpr std::size_t kTablesName = 3 - 1;
// Each constant is the ODBC column number minus one, turning the 1-based catalog numbering into
// the 0-based index that Text and IsNull take; COLUMN_NAME, column 4, becomes index 3.
constexpr std::size_t kColName = 4 - 1, kColTypeName = 6 - 1, kColSize = 7 - 1, kColDigits = 9 - 1,
                      kColNullable = 11 - 1, kColDefault = 13 - 1;
constexpr std::size_t kStatNonUnique = 4 - 1, kStatIndexName = 6 - 1, kStatType = 7 - 1, kStatColumn = 9 - 1;
constexpr std::size_t kPkColumn = 4 - 1;

// Returns def when the column is absent from the result, the cell is NULL or its trimmed text does
// not parse. ReadOdbcColumns passes 1 for NULLABLE, so an unknown answer counts as nullable.
long long Number(const odbc::Statement& st, std::size_t row, std::size_t col, long long def) {
  if (col >= st.ColumnCount() || st.IsNull(row, col)) return def;
  long long v = 0;
  return TryParseInteger(Trim(st.Text(row, col)), v) ? v : def;
}

std::string TextAt(const odbc::Statement& st, std::size_t row, std::size_t col) {
  if (col >= st.ColumnCount()) return {};
  return st.Text(row, col);
}
}  // namespace

TDBDictionary::TDBDictionary() = default;
TDBDictionary::~TDBDictionary() = default;

void TDBDictionary::SetConnection(TDBConnection& connection) {
  Connection_ = &connection;
  // The dictionary gets its own helper from the factory, separate from the connection's lazily
  // created one.
  Helper_ = TDBObjectFactory::CreateHelper(connection.ProviderName());
}

TDBConnection& TDBDictionary::Connection() const {
  if (!Connection_) throw Exception("The dictionary has no connection");
  return *Connection_;
}

TDBHelper& TDBDictionary::Helper() const {
  if (!Helper_) throw Exception("The dictionary has no connection");
  return *Helper_;
}

std::string TDBDictionary::GetProviderName() const { return Connection().ProviderName(); }
std::string TDBDictionary::GetDatabaseName() const { return Connection().Database; }

bool TDBDictionary::SupportsSchemas() const {
  std::string p = LowerCase(GetProviderName());
  return p != "access" && p != "sqlite" && p != "dbf";
}

std::string TDBDictionary::GetQualifiedName(const std::string& schema, const std::string& table) const {
  return Helper().QualifyName(schema, table);
}

std::string TDBDictionary::GetSelectSQL(const std::string& schema, const std::string& table) const {
  return "select * from " + GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetCountSQL(const std::string& schema, const std::string& table) const {
  return "select count(1) from " + GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetDropTableSQL(const std::string& schema, const std::string& table) {
  return "drop table " + GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetConnectionDescription() const { return ConnectionDisplayName(Connection()); }

bool TDBDictionary::CanUseRecordCount(const std::string& sql) const {
  return Helper().CanUseRecordCount(Connection(), sql);
}

std::vector<std::string> TDBDictionary::GetFieldNames(const std::string& schema, const std::string& table) {
  // The condition matches no row, so the query only describes the result columns; a missing table
  // fails in Open instead of giving an empty list.
  std::string sql = GetSelectSQL(schema, table) + " where 1=0";
  TLog::Logger().Info("TDBDictionary.GetFieldNames: " + sql);
  TDBQuery q(Connection());
  q.SetFetchRows(1);
  q.SetSQL(sql);
  q.Open();
  std::vector<std::string> names;
  for (const TDBFieldDesc& f : q.Fields()) names.push_back(f.Name);
  return names;
}

std::string TDBDictionary::TypeText(const std::string& typeName, long long length, long long precision,
                                    long long scale) {
  std::string t = LowerCase(typeName);
  // DECIMAL with precision 10 and scale 2 gives decimal(10,2). A varchar of length -1 gives
  // varchar(MAX), and one of length 20 gives varchar(20). Other types are just the lower-cased
  // name.
  if (t == "decimal" || t == "numeric") return t + "(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
  if (t == "varchar" || t == "nvarchar" || t == "varchar2" || t == "nvarchar2" || t == "vargraphic" || t == "varbinary")
    return t + "(" + (length == -1 ? std::string("MAX") : std::to_string(length)) + ")";
  if (t == "char" || t == "nchar") return t + "(" + std::to_string(length) + ")";
  return t;
}

bool TDBDictionary::ReadOdbcColumns(const std::string& schema, const std::string& table, TTableInfo& info) {
  odbc::Statement st(Connection().Handle());
  st.ColumnsOf(GetMetaDataName(schema), GetMetaDataName(table));
  bool any = false;
  while (st.Fetch()) {
    for (std::size_t r = 0; r < st.RowsInBlock(); ++r) {
      std::string name = TextAt(st, r, kColName);
      long long size = Number(st, r, kColSize, 0);
      info.Columns.push_back(name);
      // COLUMN_SIZE serves as both length and precision, because TypeText uses the one for
      // character types and the other for decimal ones; DECIMAL_DIGITS is the scale.
      info.ColumnTypes.SetValue(name, TypeText(TextAt(st, r, kColTypeName), size, size, Number(st, r, kColDigits, 0)));
      // A NULLABLE of 0 (SQL_NO_NULLS) is stored as "-1" and anything else as "0". Every column
      // starts with IndexKinds "No".
      info.NotNullFlags.SetValue(name, Number(st, r, kColNullable, 1) == 0 ? "-1" : "0");
      info.IndexKinds.SetValue(name, "No");
      info.DefaultValues.SetValue(name, TextAt(st, r, kColDefault));
      any = true;
    }
  }
  return any;
}

std::vector<std::string> TDBDictionary::OdbcTableNames(const std::string& schema, const std::string& kind) {
  odbc::Statement st(Connection().Handle());
  st.Tables(GetMetaDataName(schema), "", kind);
  std::vector<std::string> names;
  while (st.Fetch())
    for (std::size_t r = 0; r < st.RowsInBlock(); ++r) names.push_back(TextAt(st, r, kTablesName));
  return names;
}

void TDBDictionary::GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {
  std::vector<std::string> keys;
  {
    odbc::Statement pk(Connection().Handle());
    // The primary-key columns are read in their own scope, so that statement is gone before the
    // statistics statement opens on the same connection.
    pk.PrimaryKeys(schema, table);
    while (pk.Fetch())
      for (std::size_t r = 0; r < pk.RowsInBlock(); ++r) keys.push_back(TextAt(pk, r, kPkColumn));
  }
  odbc::Statement st(Connection().Handle());
  st.Statistics(schema, table, false);
  TNameValueList columns, kinds;
  while (st.Fetch()) {
    for (std::size_t r = 0; r < st.RowsInBlock(); ++r) {
      // Rows of type SQL_TABLE_STAT describe the table rather than an index, and a missing type
      // counts as such a row; both are skipped, as are rows without an index name.
      if (Number(st, r, kStatType, SQL_TABLE_STAT) == SQL_TABLE_STAT) continue;
      std::string index = TextAt(st, r, kStatIndexName);
      if (index.empty()) continue;
      kinds.SetValue(index, Number(st, r, kStatNonUnique, 1) == 0 ? "UNIQUE" : "NON_UNIQUE");
      // Each row adds one column to its index's entry, so a two-column index ends with both names
      // in that entry.
      columns.AppendToValue(index, TextAt(st, r, kStatColumn));
    }
  }
  for (std::size_t i = 0; i < kinds.Count(); ++i) {
    const std::string& index = kinds.Name(i);
    // The primary key's own index is described by PrimaryKeyFlags.
    if (!keys.empty() && kinds.ValueAt(i) == "UNIQUE" && columns.Value(index) == Join(keys, ",")) continue;
    info.IndexKinds.SetValue(index, kinds.ValueAt(i));
    info.IndexColumns.SetValue(index, columns.Value(index));
  }
}

void TDBDictionary::GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {
  odbc::Statement st(Connection().Handle());
  st.PrimaryKeys(schema, table);
  std::vector<std::pair<int, std::string>> keys;
  while (st.Fetch())
    for (std::size_t r = 0; r < st.RowsInBlock(); ++r)
      keys.emplace_back(static_cast<int>(Number(st, r, 5 - 1, 0)), TextAt(st, r, kPkColumn));
  std::sort(keys.begin(), keys.end());
  for (const auto& k : keys) info.PrimaryKeyFlags.SetValue(k.second, "-1");
}

TNameValueList TDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
  TLog::Logger().Debug("TDBDictionary.GetDBFieldTypes: " + schema + "." + table);
  TTableInfo info;
  // A table with no catalog column is taken as not existing.
  if (!ReadOdbcColumns(schema, table, info)) throw Exception("Table " + schema + "." + table + " not found");
  return info.ColumnTypes;
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
  TLog::Logger().Debug("TDBDictionary.GetTableInfo: " + GetMetaDataName(schema) + "." + GetMetaDataName(table));
  auto info = std::make_unique<TTableInfo>();
  info->Schema = schema;
  info->TableName = table;
  if (!ReadOdbcColumns(schema, table, *info)) throw Exception("Table " + schema + "." + table + " not found");
  // Columns come first, so a missing table throws before the index and key statements run.
  GetIndexes(schema, table, *info);
  GetConstraints(schema, table, *info);
  return info;
}

std::vector<std::string> TDBDictionary::GetUniqueKeyColumns(const std::string& schema, const std::string& table) {
  TTableInfo info;
  GetIndexes(schema, table, info);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < info.IndexKinds.Count(); ++i) {
    if (info.IndexKinds.ValueAt(i) != "UNIQUE") continue;
    std::string cols = info.IndexColumns.Value(info.IndexKinds.Name(i));
    // Only one-column indexes count, so an entry holding a comma, such as "a,b", is skipped.
    // GetIndexes has already left out the primary key's own index.
    if (!cols.empty() && cols.find(',') == std::string::npos) out.push_back(cols);
  }
  return out;
}

std::vector<std::string> TUniDBDictionary::GetTables(const std::string& schema) {
  return OdbcTableNames(schema, "TABLE");
}

std::vector<std::string> TUniDBDictionary::GetViews(const std::string& schema) {
  return OdbcTableNames(schema, "VIEW");
}

}  // namespace velmora
