/*
 * Reads PostgreSQL's catalog to answer the dictionary's questions about schemas, tables, views,
 * columns, indexes and keys. Queries about one relation splice kRelation in as subquery r and fill
 * its three parameters through BindRelation. ReadColumns is shared by field types, table info and
 * constraints, and it throws when the relation yields no columns. GetTableInfo fills the column
 * lists first, then calls GetIndexes and GetConstraints on the same TTableInfo. Boolean catalog
 * values are accepted as "1", "t" or "true" in any case.
 */
#include "dbaccess/kinds/PostgresDBDictionary.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/DBUtils.h"

namespace velmora {

namespace {
// Collects the first column of every row; "sch" is bound only when the SQL declares it, so
// parameterless queries such as current_schema() may pass an empty schema.
std::vector<std::string> Names(TDBConnection& c, const std::string& sql, const std::string& schema) {
  TDBQuery q(c);
  q.SetSQL(sql);
  if (q.FindParam("sch")) q.ParamByName("sch").SetText(schema);
  std::vector<std::string> names;
  for (q.Open(); !q.Eof(); q.Next()) names.push_back(q.AsString(0));
  return names;
}

// The relation of schema.table; an empty schema means the search path's.
const char* kRelation =
    "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
    "where c.relname = :tab and (n.nspname = :sch or (:sch2 = '' and pg_table_is_visible(c.oid))) "
    "and c.relkind in ('r', 'p', 'v', 'm', 'f')";

// kRelation names the schema twice, as :sch and :sch2, so both are bound with the trimmed schema;
// when it is empty the search path decides which relation is meant. The table name is bound as
// given, untrimmed.
void BindRelation(TDBQuery& q, const std::string& schema, const std::string& table) {
  q.ParamByName("tab").SetText(table);
  q.ParamByName("sch").SetText(Trim(schema));
  q.ParamByName("sch2").SetText(Trim(schema));
}

struct PgColumn {
  std::string Name, Type, Default;
  bool NotNull = false;
  bool Identity = false;
};

// format_type() names, shortened to the names other catalogs use.
std::string PgTypeText(const std::string& formatted) {
  static const std::pair<const char*, const char*> kShort[] = {
      {"character varying", "varchar"},
      {"character", "char"},
      {"timestamp without time zone", "timestamp"},
      {"timestamp with time zone", "timestamptz"},
      {"time without time zone", "time"},
      {"time with time zone", "timetz"},
  };
  // Matching is on the lower-cased text, so the table's entries must stay lower case.
  std::string t = LowerCase(formatted);
  for (const auto& [longName, shortName] : kShort) {
    std::string l = longName;
    if (t == l) return shortName;
    // A type modifier is carried over, e.g. "character varying(50)" becomes "varchar" + "(50)" =
    // "varchar(50)".
    if (t.rfind(l + "(", 0) == 0) return shortName + t.substr(l.size());
  }
  // "timestamp(3) without time zone" -> "timestamp(3)"
  for (const char* suffix : {" without time zone", " with time zone"}) {
    std::string s = suffix;
    // Only texts with a "(" reach this loop, because the plain forms were already matched by the
    // table above; e.g. "time(6) without time zone" becomes "time(6)".
    if (t.size() > s.size() && t.compare(t.size() - s.size(), s.size(), s) == 0 && t.find('(') != std::string::npos)
      return t.substr(0, t.size() - s.size()) + (s == " with time zone" ? "tz" : "");
  }
  // Every other type is returned lower-cased and otherwise as the server formats it, e.g.
  // "numeric(10,2)".
  return t;
}

// Columns come in attnum order, skipping system columns (attnum <= 0) and dropped ones; the left
// join leaves Default empty for a column without a default.
std::vector<PgColumn> ReadColumns(TDBConnection& c, const std::string& schema, const std::string& table) {
  TDBQuery q(c);
  q.SetSQL(std::string("select a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                       "pg_get_expr(d.adbin, d.adrelid), a.attidentity <> '' "
                       "from pg_attribute a join (select c.oid ") +
           kRelation +
           ") r on r.oid = a.attrelid "
           "left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
           "where a.attnum > 0 and not a.attisdropped order by a.attnum");
  BindRelation(q, schema, table);
  std::vector<PgColumn> cols;
  for (q.Open(); !q.Eof(); q.Next()) {
    PgColumn col;
    col.Name = q.AsString(0);
    col.Type = PgTypeText(q.AsString(1));
    col.NotNull = q.AsString(2) == "1" || SameText(q.AsString(2), "t") || SameText(q.AsString(2), "true");
    col.Default = q.AsString(3);
    bool identity = q.AsString(4) == "1" || SameText(q.AsString(4), "t") || SameText(q.AsString(4), "true");
    // serial columns: a default that draws from a sequence.
    col.Identity = identity || StartsText(col.Default, "nextval(");
    cols.push_back(std::move(col));
  }
  // A missing relation and a relation without user columns end here alike; with an empty schema
  // the message reads ".table".
  if (cols.empty()) throw Exception("Table " + schema + "." + table + " not found");
  return cols;
}
}  // namespace

std::vector<std::string> TPostgresDBDictionary::GetSchemas() {
  // Underscores are escaped in the LIKE patterns so that they match a literal "_" and not any
  // single character.
  return Names(Connection(),
               "select nspname from pg_namespace where nspname not in ('pg_catalog', 'information_schema', "
               "'pg_toast') and nspname not like 'pg\\_temp\\_%' escape '\\' "
               "and nspname not like 'pg\\_toast\\_temp\\_%' escape '\\' order by nspname",
               "");
}

std::string TPostgresDBDictionary::GetDefaultSchema() {
  auto names = Names(Connection(), "select current_schema()", "");
  // No row gives an empty string rather than an exception.
  return names.empty() ? std::string() : names.front();
}

// Unlike kRelation, an empty schema is compared literally here, with no search-path fallback.
std::vector<std::string> TPostgresDBDictionary::GetTables(const std::string& schema) {
  return Names(Connection(),
               "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
               "where n.nspname = :sch and c.relkind in ('r', 'p') and not c.relispartition order by c.relname",
               Trim(schema));
}

std::vector<std::string> TPostgresDBDictionary::GetViews(const std::string& schema) {
  return Names(Connection(),
               "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
               "where n.nspname = :sch and c.relkind in ('v', 'm') order by c.relname",
               Trim(schema));
}

TNameValueList TPostgresDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
  TLog::Logger().Debug("TDBDictionary.GetDBFieldTypes: " + schema + "." + table);
  TNameValueList types;
  // The result is keyed by column name, so it holds one entry per column.
  for (const PgColumn& c : ReadColumns(Connection(), schema, table)) types.SetValue(c.Name, c.Type);
  return types;
}

// Rows are ordered by index name, then by key position, so AppendToValue builds each index's
// column list in key order. The k.attnum > 0 condition keeps expression parts from matching a
// column, which leaves attname null so that coalesce shows the expression text instead.
void TPostgresDBDictionary::GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {
  TDBQuery q(Connection());
  // Key columns only (not INCLUDE columns); an expression shows its text.
  q.SetSQL(
      std::string("select ic.relname, i.indisunique, coalesce(a.attname, pg_get_indexdef(i.indexrelid, k.ord::int, "
                  "true)) from pg_index i join (select c.oid ") +
      kRelation +
      ") r on r.oid = i.indrelid "
      "join pg_class ic on ic.oid = i.indexrelid "
      "cross join lateral unnest(i.indkey) with ordinality as k(attnum, ord) "
      "left join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum and k.attnum > 0 "
      "where not i.indisprimary and k.ord <= i.indnkeyatts order by ic.relname, k.ord");
  BindRelation(q, schema, table);
  for (q.Open(); !q.Eof(); q.Next()) {
    std::string index = q.AsString(0);
    std::string unique = q.AsString(1);
    bool isUnique = unique == "1" || SameText(unique, "t") || SameText(unique, "true");
    // This runs once per key column; every row of an index writes the same kind, so repeating it
    // is harmless.
    info.IndexKinds.SetValue(index, isUnique ? "UNIQUE" : "NON_UNIQUE");
    info.IndexColumns.AppendToValue(index, q.AsString(2));
  }
  // Indexes on expressions or over part of the rows: a column list would
  // name columns that do not exist, or index rows the source leaves out, so
  // their definition is kept for a target of this kind.
  TDBQuery d(Connection());
  d.SetSQL(std::string("select ic.relname, pg_get_indexdef(i.indexrelid) from pg_index i join (select c.oid ") +
           kRelation +
           ") r on r.oid = i.indrelid join pg_class ic on ic.oid = i.indexrelid "
           "where not i.indisprimary and (i.indexprs is not null or i.indpred is not null)");
  BindRelation(d, schema, table);
  for (d.Open(); !d.Eof(); d.Next()) {
    std::string keys = IndexKeysOfDefinition(d.AsString(1), "using ");
    // An index whose definition gives no key text is not added to IndexDefinitions.
    if (!keys.empty()) info.IndexDefinitions.SetValue(d.AsString(0), keys);
  }
}

void TPostgresDBDictionary::GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {
  // Reading the columns first makes an unknown table throw before the key query runs.
  std::vector<PgColumn> cols = ReadColumns(Connection(), schema, table);
  TDBQuery q(Connection());
  q.SetSQL(std::string("select a.attname from pg_index i join (select c.oid ") + kRelation +
           ") r on r.oid = i.indrelid "
           "cross join lateral unnest(i.indkey) with ordinality as k(attnum, ord) "
           "join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum "
           "where i.indisprimary order by k.ord");
  BindRelation(q, schema, table);
  // Key columns are entered first, in key order, so they head PrimaryKeyFlags; the loop below then
  // adds the remaining columns in attnum order.
  for (q.Open(); !q.Eof(); q.Next()) info.PrimaryKeyFlags.SetValue(q.AsString(0), "-1");
  for (const PgColumn& c : cols) {
    if (!info.PrimaryKeyFlags.Contains(c.Name)) info.PrimaryKeyFlags.SetValue(c.Name, "0");
    info.IdentityFlags.SetValue(c.Name, c.Identity ? "-1" : "0");
  }
}

std::unique_ptr<TTableInfo> TPostgresDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
  TLog::Logger().Debug("TDBDictionary.GetTableInfo: " + schema + "." + table);
  auto info = std::make_unique<TTableInfo>();
  info->Schema = schema;
  info->TableName = table;
  for (const PgColumn& c : ReadColumns(Connection(), schema, table)) {
    info->Columns.push_back(c.Name);
    info->ColumnTypes.SetValue(c.Name, c.Type);
    info->NotNullFlags.SetValue(c.Name, c.NotNull ? "-1" : "0");
    // Every column starts with "No" in IndexKinds; GetIndexes then adds entries for the index
    // names.
    info->IndexKinds.SetValue(c.Name, "No");
    info->DefaultValues.SetValue(c.Name, c.Default);
  }
  // GetIndexes must run after the column loop and before GetConstraints, which reads the columns
  // again to fill PrimaryKeyFlags and IdentityFlags.
  GetIndexes(schema, table, *info);
  GetConstraints(schema, table, *info);
  return info;
}

}  // namespace velmora
