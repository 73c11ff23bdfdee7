/*
 * Looks up the target column type for a platform field type name. KindRows holds one fixed table
 * per target kind, built once on first use, plus a second SQL Server table for servers before
 * 2008. SetTargetDBType records a kind only when such a table exists. MapFieldType reduces a type
 * name to its row word, reads the table for the selected kind and server version, and falls back
 * to the "unknown" row.
 */
#include "schema/PlatformFieldTypeMap.h"

#include <map>

#include "schema/DBImportSettings.h"
#include "schema/SchemaText.h"

namespace velmora {

using namespace schema;

namespace {

using Table = std::map<std::string, std::string>;

// A kind's rows, and for SQL Server those of the versions before 2008.
struct TKindRows {
  const Table* Rows;
  // Null for every kind except SQL Server.
  const Table* Before2008;
};

// The rows of a kind word; null for a kind the map does not know. Rows are
// platform type words: the type name lower-cased without "ft". Large texts
// and binaries get the large types (a varchar(255) would cut them); exact
// decimals (bcd, fmtbcd) stay text because a query result does not say
// their precision.
const TKindRows* KindRows(const std::string& kind) {
  // Every table carries the same row words, "unknown" among them, so the fallback in MapFieldType
  // always finds a row.
  static const Table mssql = {
      {"integer", "int"},
      {"largeint", "bigint"},
      {"smallint", "smallint"},
      {"shortint", "smallint"},
      {"byte", "tinyint"},
      {"word", "int"},
      {"longword", "bigint"},
      {"autoinc", "int"},
      {"bytes", "varbinary(MAX)"},
      {"varbytes", "varbinary(MAX)"},
      {"boolean", "bit"},
      {"string", "varchar(255)"},
      {"fixedchar", "varchar(255)"},
      {"widestring", "nvarchar(255)"},
      {"fixedwidechar", "nvarchar(255)"},
      {"datetime", "datetime2"},
      {"date", "date"},
      {"time", "time"},
      {"timestamp", "datetime2"},
      {"timestampoffset", "datetimeoffset"},
      {"float", "float"},
      {"extended", "float"},
      {"single", "real"},
      {"currency", "money"},
      {"blob", "varbinary(MAX)"},
      {"graphic", "varbinary(MAX)"},
      {"orablob", "varbinary(MAX)"},
      {"memo", "varchar(MAX)"},
      {"fmtmemo", "varchar(MAX)"},
      {"widememo", "nvarchar(MAX)"},
      {"oraclob", "nvarchar(MAX)"},
      {"unknown", "varchar(255)"},
      {"guid", "uniqueidentifier"},
  };
  // The copy keeps every SQL Server row and maps all five date and time words to datetime, because
  // older servers lack the newer date types.
  static const Table mssqlOld = [] {
    Table t = mssql;
    for (const char* w : {"datetime", "date", "time", "timestamp", "timestampoffset"}) t[w] = "datetime";
    return t;
  }();
  // DB2 gets smallint for boolean and byte, char(36) for guid, varchar(40) for an offset
  // timestamp, and clob or dbclob for long texts.
  static const Table db2 = {
      {"integer", "integer"},
      {"largeint", "bigint"},
      {"smallint", "smallint"},
      {"shortint", "smallint"},
      {"byte", "smallint"},
      {"word", "integer"},
      {"longword", "bigint"},
      {"autoinc", "integer"},
      {"bytes", "blob"},
      {"varbytes", "blob"},
      {"boolean", "smallint"},
      {"string", "varchar(255)"},
      {"fixedchar", "varchar(255)"},
      {"widestring", "vargraphic(255)"},
      {"fixedwidechar", "vargraphic(255)"},
      {"datetime", "timestamp"},
      {"date", "date"},
      {"time", "time"},
      {"timestamp", "timestamp"},
      {"timestampoffset", "varchar(40)"},
      {"float", "double"},
      {"extended", "double"},
      {"single", "real"},
      {"currency", "decimal(19,4)"},
      {"blob", "blob"},
      {"graphic", "blob"},
      {"orablob", "blob"},
      {"memo", "clob"},
      {"fmtmemo", "clob"},
      {"widememo", "dbclob"},
      {"oraclob", "dbclob"},
      {"unknown", "varchar(255)"},
      {"guid", "char(36)"},
  };
  // Postgres maps narrow and wide strings alike to varchar(255), and every long text to text.
  static const Table postgres = {
      {"integer", "integer"},
      {"largeint", "bigint"},
      {"smallint", "smallint"},
      {"shortint", "smallint"},
      {"byte", "smallint"},
      {"word", "integer"},
      {"longword", "bigint"},
      {"autoinc", "integer"},
      {"bytes", "bytea"},
      {"varbytes", "bytea"},
      {"boolean", "boolean"},
      {"string", "varchar(255)"},
      {"fixedchar", "varchar(255)"},
      {"widestring", "varchar(255)"},
      {"fixedwidechar", "varchar(255)"},
      {"datetime", "timestamp"},
      {"date", "date"},
      {"time", "time"},
      {"timestamp", "timestamp"},
      {"timestampoffset", "timestamptz"},
      {"float", "double precision"},
      {"extended", "double precision"},
      {"single", "real"},
      {"currency", "numeric(19,4)"},
      {"blob", "bytea"},
      {"graphic", "bytea"},
      {"orablob", "bytea"},
      {"memo", "text"},
      {"fmtmemo", "text"},
      {"widememo", "text"},
      {"oraclob", "text"},
      {"unknown", "varchar(255)"},
      {"guid", "uuid"},
  };
  static const Table sqlite = {
      {"integer", "integer"},
      {"largeint", "bigint"},
      {"smallint", "smallint"},
      {"shortint", "smallint"},
      {"byte", "tinyint"},
      {"word", "integer"},
      {"longword", "bigint"},
      {"autoinc", "integer"},
      {"bytes", "blob"},
      {"varbytes", "blob"},
      {"boolean", "boolean"},
      {"string", "varchar(255)"},
      {"fixedchar", "varchar(255)"},
      {"widestring", "nvarchar(255)"},
      {"fixedwidechar", "nvarchar(255)"},
      {"datetime", "datetime"},
      {"date", "date"},
      {"time", "time"},
      {"timestamp", "timestamp"},
      {"timestampoffset", "timestamptz"},
      {"float", "double"},
      {"extended", "double"},
      {"single", "real"},
      {"currency", "decimal(19,4)"},
      {"blob", "blob"},
      {"graphic", "blob"},
      {"orablob", "blob"},
      {"memo", "text"},
      {"fmtmemo", "text"},
      {"widememo", "text"},
      {"oraclob", "text"},
      {"unknown", "varchar(255)"},
      {"guid", "uuid"},
  };
  // Keys are the words KindWord yields, so a lookup has to use a normalised word.
  static const std::map<std::string, TKindRows> kinds = {
      {"MsSql", {&mssql, &mssqlOld}},
      {"DB2", {&db2, nullptr}},
      {"Postgres", {&postgres, nullptr}},
      {"Sqlite", {&sqlite, nullptr}},
  };
  auto it = kinds.find(kind);
  return it == kinds.end() ? nullptr : &it->second;
}

}  // namespace

void TPlatformFieldTypeMap::SetTargetDBType(const std::string& kind) {
  // Normalising first lets a provider name select the same table. An unknown kind leaves
  // TargetKind_ unchanged, and TargetKind_ is empty until a call succeeds.
  std::string k = KindWord(kind);
  if (KindRows(k)) TargetKind_ = k;
}

std::string TPlatformFieldTypeMap::MapFieldType(const std::string& typeName) const {
  const TKindRows* kind = KindRows(TargetKind_);
  if (!kind) return {};
  // Every "ft" is removed after lower-casing, so "ftLargeint" becomes "largeint" and "ftWideMemo"
  // becomes "widememo".
  std::string word = ReplaceAll(LowerCase(typeName), "ft", "");
  // The DefaultFieldType setting, when not empty, overrides the string row for every kind and
  // server version.
  if (word == "string" && !TDBImportSettings::DefaultFieldType().empty()) return TDBImportSettings::DefaultFieldType();
  // With SqlServerVersion_ 9, "ftDate" reads the old table and gives "datetime"; with the default
  // 12 it gives "date". Other kinds have no old table, so the version does not matter for them.
  const Table& t = kind->Before2008 && SqlServerVersion_ < 10 ? *kind->Before2008 : *kind->Rows;
  auto it = t.find(word);
  // A word without a row, or a row with an empty value, takes the "unknown" row. "ftVariant"
  // becomes "variant", which has no row, so every kind gets varchar(255).
  if (it == t.end() || it->second.empty()) return t.at("unknown");
  return it->second;
}

}  // namespace velmora
