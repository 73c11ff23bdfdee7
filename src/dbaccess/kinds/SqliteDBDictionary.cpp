#include "dbaccess/kinds/SqliteDBDictionary.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/DBUtils.h"

namespace velmora {

namespace {
// The catalog of an attached database is "<schema>".sqlite_master; "main"
// (or no schema) is the database itself.
std::string MasterTable(const TDBHelper& h, const std::string& schema) {
  std::string s = Trim(schema);
  return s.empty() || SameText(s, "main") ? "sqlite_master" : h.QuoteName(s) + ".sqlite_master";
}
std::string SchemaArg(const std::string& schema) {
  std::string s = Trim(schema);
  return s.empty() ? "main" : s;
}
}  // namespace

std::vector<std::string> TSqliteDBDictionary::GetSchemas() { return {"main"}; }

std::vector<std::string> TSqliteDBDictionary::GetTables(const std::string& schema) {
  TDBQuery q(Connection());
  // The underscore is escaped because it is a LIKE wildcard; unescaped, the pattern would also
  // drop a user table such as "sqliteXdata".
  q.SetSQL("select name from " + MasterTable(Helper(), schema) +
           " where type = 'table' and name not like 'sqlite\\_%' escape '\\' order by name");
  std::vector<std::string> names;
  for (q.Open(); !q.Eof(); q.Next()) names.push_back(q.AsString(0));
  return names;
}

std::vector<std::string> TSqliteDBDictionary::GetViews(const std::string& schema) {
  TDBQuery q(Connection());
  q.SetSQL("select name from " + MasterTable(Helper(), schema) + " where type = 'view' order by name");
  std::vector<std::string> names;
  for (q.Open(); !q.Eof(); q.Next()) names.push_back(q.AsString(0));
  return names;
}

namespace {
struct SqliteColumn {
  std::string Name, Type, Default;
  bool NotNull = false;
  // The 1-based position in the primary key, or 0 for a column outside it.
  int KeySeq = 0;
};

std::vector<SqliteColumn> ReadColumns(TDBConnection& c, const std::string& schema, const std::string& table) {
  TDBQuery q(c);
  // notnull is quoted because NOTNULL is an SQLite keyword.
  q.SetSQL("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(:tab, :sch) order by cid");
  q.ParamByName("tab").SetText(table);
  q.ParamByName("sch").SetText(SchemaArg(schema));
  std::vector<SqliteColumn> cols;
  for (q.Open(); !q.Eof(); q.Next()) {
    SqliteColumn col;
    col.Name = q.AsString(0);
    col.Type = q.AsString(1);
    col.NotNull = q.AsInteger(2) != 0;
    col.Default = q.AsString(3);
    col.KeySeq = static_cast<int>(q.AsInteger(4));
    cols.push_back(std::move(col));
  }
  if (cols.empty()) throw Exception("Table " + SchemaArg(schema) + "." + table + " not found");
  return cols;
}

// SQLite keeps the declared type as written ("VARCHAR(50)", "decimal(10, 2)").
std::string SqliteTypeText(const std::string& declared) {
  // Only a comma followed by exactly one blank is joined: "DECIMAL(10, 2)" gives "decimal(10,2)".
  std::string t = LowerCase(Trim(declared));
  return ReplaceAll(t, ", ", ",");
}
}  // namespace

TNameValueList TSqliteDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
  TLog::Logger().Debug("TDBDictionary.GetDBFieldTypes: " + schema + "." + table);
  TNameValueList types;
  // Each column's declared type, normalised as in GetTableInfo, keyed by column name.
  for (const SqliteColumn& c : ReadColumns(Connection(), schema, table)) types.SetValue(c.Name, SqliteTypeText(c.Type));
  return types;
}

void TSqliteDBDictionary::GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {
  struct Index {
    std::string Name;
    bool Unique;
    bool Partial;
  };
  std::vector<Index> indexes;
  {
    // This block closes its result before the per-index queries open theirs.
    TDBQuery q(Connection());
    // origin 'pk' is the primary key's own index: described by PrimaryKeyFlags.
    q.SetSQL(
        "select name, \"unique\", partial from pragma_index_list(:tab, :sch) where origin <> 'pk' order by seq desc");
    q.ParamByName("tab").SetText(table);
    q.ParamByName("sch").SetText(SchemaArg(schema));
    for (q.Open(); !q.Eof(); q.Next()) indexes.push_back({q.AsString(0), q.AsInteger(1) != 0, q.AsInteger(2) != 0});
  }
  for (const Index& ix : indexes) {
    // Index entries share IndexKinds with the per-column "No" entries that GetTableInfo sets,
    // keyed here by index name.
    info.IndexKinds.SetValue(ix.Name, ix.Unique ? "UNIQUE" : "NON_UNIQUE");
    TDBQuery q(Connection());
    q.SetSQL("select name from pragma_index_info(:idx, :sch) order by seqno");
    q.ParamByName("idx").SetText(ix.Name);
    q.ParamByName("sch").SetText(SchemaArg(schema));
    std::string columns;
    bool expression = false;
    for (q.Open(); !q.Eof(); q.Next()) {
      if (!columns.empty()) columns += ",";
      expression = expression || q.IsNull(0);
      columns += q.IsNull(0) ? std::string("(expression)") : q.AsString(0);
    }
    info.IndexColumns.SetValue(ix.Name, columns);
    if (expression || ix.Partial) {
      // A column list would name "(expression)" or index rows the source
      // leaves out: the statement that made the index is kept for a target
      // of this kind.
      TDBQuery d(Connection());
      d.SetSQL("select sql from " + MasterTable(Helper(), schema) + " where type = 'index' and name = :idx");
      d.ParamByName("idx").SetText(ix.Name);
      d.Open();
      // Nothing is stored when the index has no catalog text or no keys can be taken from it.
      std::string keys = d.Eof() || d.IsNull(0) ? std::string() : IndexKeysOfDefinition(d.AsString(0), "(");
      if (!keys.empty()) info.IndexDefinitions.SetValue(ix.Name, keys);
    }
  }
}

void TSqliteDBDictionary::GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {
  std::vector<SqliteColumn> cols = ReadColumns(Connection(), schema, table);
  std::vector<const SqliteColumn*> keys;
  for (const SqliteColumn& c : cols)
    if (c.KeySeq > 0) keys.push_back(&c);
  // Sorting by KeySeq marks the key columns in key order, whatever their order in the table.
  std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return a->KeySeq < b->KeySeq; });
  for (const SqliteColumn* k : keys) info.PrimaryKeyFlags.SetValue(k->Name, "-1");
  // A single INTEGER PRIMARY KEY column is the rowid: the database numbers it.
  bool rowidAlias = keys.size() == 1 && SameText(Trim(keys[0]->Type), "integer");
  // The type must be exactly "integer" apart from case and blanks, so a single key column declared
  // INT or BIGINT is not flagged as identity.
  for (const SqliteColumn& c : cols) {
    if (c.KeySeq == 0) info.PrimaryKeyFlags.SetValue(c.Name, "0");
    info.IdentityFlags.SetValue(c.Name, rowidAlias && c.KeySeq > 0 ? "-1" : "0");
  }
}

std::unique_ptr<TTableInfo> TSqliteDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
  TLog::Logger().Debug("TDBDictionary.GetTableInfo: " + schema + "." + table);
  auto info = std::make_unique<TTableInfo>();
  info->Schema = schema;
  info->TableName = table;
  for (const SqliteColumn& c : ReadColumns(Connection(), schema, table)) {
    info->Columns.push_back(c.Name);
    info->ColumnTypes.SetValue(c.Name, SqliteTypeText(c.Type));
    info->NotNullFlags.SetValue(c.Name, c.NotNull || c.KeySeq > 0 ? "-1" : "0");
    info->IndexKinds.SetValue(c.Name, "No");
    info->DefaultValues.SetValue(c.Name, c.Default);
  }
  GetIndexes(schema, table, *info);
  GetConstraints(schema, table, *info);
  return info;
}

std::string TSqliteDBDictionary::GetConnectionDescription() const { return Connection().Database; }

}  // namespace velmora
