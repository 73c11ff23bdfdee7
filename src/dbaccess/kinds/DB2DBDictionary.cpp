#include "dbaccess/kinds/DB2DBDictionary.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"

namespace velmora {

namespace {

// An empty schema is the session's CURRENT SCHEMA (the one an unqualified
// name means).
const TCatalogWords kWords = {" WHERE ", " AND ", "CURRENT SCHEMA"};

TCatalogQuery TableQuery(const std::string& head, const std::string& schemaColumn, const std::string& tableColumn,
                         const std::string& schema, const std::string& table, const std::string& tail) {
  return CatalogTableQuery(kWords, head, schemaColumn, tableColumn, schema, table, tail);
}

}  // namespace

TCatalogQuery TDB2DBDictionary::SchemasQuery() {
  return {"SELECT SCHEMANAME FROM SYSCAT.SCHEMATA ORDER BY SCHEMANAME", {}};
}

TCatalogQuery TDB2DBDictionary::ColumnsQuery(const std::string& schema, const std::string& table) {
  // DEFAULT is a keyword: the column is named in quotes.
  return TableQuery("SELECT COLNAME, TYPENAME, LENGTH, SCALE, NULLS, \"DEFAULT\", CODEPAGE FROM SYSCAT.COLUMNS",
                    "TABSCHEMA", "TABNAME", schema, table, " ORDER BY COLNO");
}

TCatalogQuery TDB2DBDictionary::ConstraintsQuery(const std::string& schema, const std::string& table) {
  return TableQuery("SELECT COLNAME, KEYSEQ, GENERATED FROM SYSCAT.COLUMNS", "TABSCHEMA", "TABNAME", schema, table,
                    " ORDER BY COLNO");
}

TCatalogQuery TDB2DBDictionary::IndexesQuery(const std::string& schema, const std::string& table) {
  // UNIQUERULE P is the primary key's own index; COLORDER I an INCLUDE
  // column, which is stored in the index but is not part of its key.
  return TableQuery(
      "SELECT i.INDNAME, i.UNIQUERULE, u.COLNAME, u.COLSEQ FROM SYSCAT.INDEXES i"
      " JOIN SYSCAT.INDEXCOLUSE u ON u.INDSCHEMA = i.INDSCHEMA AND u.INDNAME = i.INDNAME",
      "i.TABSCHEMA", "i.TABNAME", schema, table,
      " AND i.UNIQUERULE <> 'P' AND u.COLORDER <> 'I' ORDER BY i.INDNAME, u.COLSEQ");
}

TCatalogQuery TDB2DBDictionary::TableNamesQuery(const std::string& schema, bool views) {
  TCatalogQuery q;
  std::string cond = CatalogSchemaCondition(kWords, "TABSCHEMA", schema, q);
  q.Sql = "SELECT TABNAME FROM SYSCAT.TABLES WHERE " + cond +
          (views ? " AND TYPE IN ('V', 'W')" : " AND TYPE IN ('T', 'U', 'S')") + " ORDER BY TABNAME";
  return q;
}

std::string TDB2DBDictionary::TypeTextOf(const std::string& typeName, long long length, long long scale,
                                         const std::string& codePage) {
  const std::string t = LowerCase(Trim(typeName));
  std::string text = t;
  if (t == "decimal" || t == "numeric") {
    text = t + "(" + std::to_string(length) + "," + std::to_string(scale < 0 ? 0 : scale) + ")";
  } else if (t == "character" || t == "char" || t == "varchar" || t == "graphic" || t == "vargraphic" ||
             t == "binary" || t == "varbinary") {
    text = t + "(" + std::to_string(length) + ")";
  } else if (t == "timestamp" && scale >= 0 && scale <= 12) {
    // SCALE holds a timestamp's fraction digits (0 to 12; 6 for a plain
    // TIMESTAMP): without them a TIMESTAMP(9) would be created with the
    // target's default precision and lose its last digits.
    text = t + "(" + std::to_string(scale) + ")";
  }
  // Character columns FOR BIT DATA hold bytes; their CODEPAGE is 0 (value
  // code from public catalog queries, not from IBM's own text: unconfirmed).
  if ((t == "character" || t == "char" || t == "varchar" || t == "long varchar") && Trim(codePage) == "0") {
    text += " for bit data";
  }
  return text;
}

std::vector<std::string> TDB2DBDictionary::GetSchemas() {
  std::vector<std::string> names;
  try {
    TCatalogRows rows = RunCatalogQuery(SchemasQuery());
    for (std::size_t i = 0; i < rows.Count(); ++i) names.push_back(Trim(rows.Text(i, "SCHEMANAME")));
    return names;
  } catch (const std::exception& first) {
    // DB2 servers without the SYSCAT views (other DB2 platforms) still list
    // the creators of their tables.
    TLog::Logger().Error("TDB2DBDictionary.GetSchemas: SYSCAT.SCHEMATA: " + std::string(first.what()));
    try {
      TCatalogRows rows = RunCatalogQuery({"SELECT DISTINCT CREATOR FROM SYSIBM.SYSTABLES ORDER BY CREATOR", {}});
      for (std::size_t i = 0; i < rows.Count(); ++i) names.push_back(Trim(rows.Text(i, "CREATOR")));
      return names;
    } catch (const std::exception& second) {
      TLog::Logger().Error("TDB2DBDictionary.GetSchemas: SYSIBM.SYSTABLES: " + std::string(second.what()));
      throw Exception(WithContext("Can not list the schemas of the DB2 database", first));
    }
  }
}

std::string TDB2DBDictionary::GetDefaultSchema() {
  try {
    TCatalogRows rows = RunCatalogQuery({"SELECT CURRENT SCHEMA FROM SYSIBM.SYSDUMMY1", {}});
    if (rows.Count() == 0 || rows.Columns().empty()) return {};
    return Trim(rows.Text(0, rows.Columns()[0]));
  } catch (const std::exception& e) {
    TLog::Logger().Error("TDB2DBDictionary.GetDefaultSchema: " + std::string(e.what()));
    return {};
  }
}

bool TDB2DBDictionary::ReadColumns(const std::string& schema, const std::string& table, TTableInfo& info) {
  TCatalogRows rows = RunCatalogQuery(ColumnsQuery(schema, table));
  for (std::size_t i = 0; i < rows.Count(); ++i) {
    const std::string name = rows.Text(i, "COLNAME");
    info.Columns.push_back(name);
    // A SCALE the catalog leaves out is no scale at all (-1), not 0.
    info.ColumnTypes.SetValue(name, TypeTextOf(rows.Text(i, "TYPENAME"), rows.Integer(i, "LENGTH"),
                                               rows.Integer(i, "SCALE", -1), rows.Text(i, "CODEPAGE")));
    // NULLS is "N" for NOT NULL columns, "Y" otherwise.
    info.NotNullFlags.SetValue(name, SameText(Trim(rows.Text(i, "NULLS")), "N") ? "-1" : "0");
    info.IndexKinds.SetValue(name, "No");
    info.DefaultValues.SetValue(name, rows.Text(i, "DEFAULT"));
  }
  return rows.Count() > 0;
}

void TDB2DBDictionary::GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {
  TLog::Logger().Debug("TDB2DBDictionary.GetConstraints: " + DisplayName(schema, table));
  TCatalogRows rows = RunCatalogQuery(ConstraintsQuery(schema, table));
  for (std::size_t i = 0; i < rows.Count(); ++i) {
    const std::string name = rows.Text(i, "COLNAME");
    info.PrimaryKeyFlags.SetValue(name, rows.Integer(i, "KEYSEQ") > 0 ? "-1" : "0");
    // Only GENERATED BY DEFAULT ("D") columns take the source's values on a
    // copy; GENERATED ALWAYS ("A") ones are left to the target to generate.
    info.IdentityFlags.SetValue(name, Trim(rows.Text(i, "GENERATED")) == "D" ? "-1" : "0");
  }
}

void TDB2DBDictionary::GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {
  TCatalogRows rows = RunCatalogQuery(IndexesQuery(schema, table));
  for (std::size_t i = 0; i < rows.Count(); ++i) {
    const std::string index = Trim(rows.Text(i, "INDNAME"));
    // UNIQUERULE: "U" unique, "D" duplicates allowed ("P" is filtered out).
    info.IndexKinds.SetValue(index, Trim(rows.Text(i, "UNIQUERULE")) == "U" ? "UNIQUE" : "NON_UNIQUE");
    info.IndexColumns.AppendToValue(index, rows.Text(i, "COLNAME"));
  }
}

std::unique_ptr<TTableInfo> TDB2DBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
  TLog::Logger().Debug("TDBDictionary.GetTableInfo: " + DisplayName(schema, table));
  std::unique_ptr<TTableInfo> info = NewTableInfo(schema, table);
  GetIndexes(schema, table, *info);
  GetConstraints(schema, table, *info);
  return info;
}

}  // namespace velmora
