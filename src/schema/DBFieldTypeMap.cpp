#include "schema/DBFieldTypeMap.h"

#include <map>
#include <set>

#include "base/Exception.h"
#include "base/Log.h"
#include "schema/DBImportSettings.h"
#include "schema/SchemaText.h"

namespace velmora {

using namespace schema;

namespace {

using TypeTable = std::map<std::string, std::string>;

// Source type word -> neutral word, per kind. A word that is missing maps to "other".

// DB2 databases are UTF-8 unless created otherwise, and every value reaches
// us as Unicode: its character types go to the national (UTF-16) types, so
// that a target collation whose code page lacks a character cannot turn it
// into "?". A DB2 length counts bytes, and a text of n UTF-8 bytes never
// needs more than n UTF-16 code units, so the lengths carry over as they are.
const TypeTable kFromDb2 = {
    {"smallint", "int"},  // widened on purpose: a DB2 SMALLINT becomes int, as it always has
    {"integer", "int"},
    {"bigint", "bigint"},
    {"decimal", "decimal"},
    {"numeric", "decimal"},
    {"real", "real"},
    {"double", "double"},
    {"character", "nchar"},
    {"char", "nchar"},
    {"varchar", "nvarchar"},
    {"graphic", "nvarchar"},
    {"vargraphic", "nvarchar"},
    {"date", "date"},
    {"time", "time"},
    {"timestamp", "timestamp"},
    {"blob", "blob"},
    {"clob", "nclob"},
    {"dbclob", "nclob"},
    {"long varchar", "nclob"},
    {"long vargraphic", "nclob"},
    {"xml", "xml"},
    {"boolean", "bit"},
    {"binary", "raw"},
    {"varbinary", "varbinary"},
    {"character for bit data", "raw"},
    {"char for bit data", "raw"},
    {"varchar for bit data", "varbinary"},
    {"long varchar for bit data", "blob"},
};
// The older rows, kept for sites whose target columns must stay
// single-byte (the "DB2CharAsVarchar" setting).
const TypeTable kFromDb2CharAsVarchar = [] {
  TypeTable t = kFromDb2;
  t["character"] = t["char"] = "char";
  t["varchar"] = "varchar";
  t["clob"] = "clob";
  return t;
}();
const TypeTable kFromMsSql = {
    {"char", "char"},
    {"nchar", "nchar"},
    {"varchar", "varchar"},
    {"nvarchar", "nvarchar"},
    {"varchar(max)", "clob"},
    {"nvarchar(max)", "nclob"},
    {"varbinary(max)", "blob"},
    {"text", "clob"},
    {"ntext", "nclob"},
    {"image", "blob"},
    {"binary", "raw"},
    {"varbinary", "varbinary"},
    {"bigint", "bigint"},
    {"int", "int"},
    {"smallint", "smallint"},
    {"tinyint", "tinyint"},
    {"bit", "bit"},
    {"xml", "xml"},
    {"date", "date"},
    {"time", "time"},
    {"datetime", "datetime"},
    {"smalldatetime", "datetime"},
    {"datetime2", "timestamp"},
    {"datetimeoffset", "timestamptz"},
    {"real", "real"},
    {"float", "double"},  // SQL Server float is 8 bytes
    {"decimal", "decimal"},
    {"numeric", "numeric"},
    {"money", "money"},
    {"smallmoney", "money"},
    {"uniqueidentifier", "uuid"},
};
// SQLite and PostgreSQL text is Unicode, so their character types map to
// the national (Unicode) types of targets that distinguish them.
// Every integer spelling of SQLite maps to bigint, by SqliteIntegerWord.
const TypeTable kFromSqlite = {
    {"boolean", "bit"},
    {"bool", "bit"},
    {"real", "real"},
    {"double", "double"},
    {"double precision", "double"},
    {"float", "double"},
    {"decimal", "decimal"},
    {"numeric", "numeric"},
    {"char", "nchar"},
    {"character", "nchar"},
    {"nchar", "nchar"},
    {"varchar", "nvarchar"},
    {"nvarchar", "nvarchar"},
    {"text", "nclob"},
    {"clob", "nclob"},
    {"blob", "blob"},
    {"date", "date"},
    {"time", "time"},
    {"datetime", "datetime"},
    {"timestamp", "timestamp"},
    {"timestamptz", "timestamptz"},
    {"uuid", "uuid"},
    {"xml", "xml"},
    {"json", "json"},
};
const TypeTable kFromPostgres = {
    {"smallint", "smallint"},
    {"int2", "smallint"},
    {"smallserial", "smallint"},
    {"integer", "int"},
    {"int", "int"},
    {"int4", "int"},
    {"serial", "int"},
    {"bigint", "bigint"},
    {"int8", "bigint"},
    {"bigserial", "bigint"},
    {"boolean", "bit"},
    {"bool", "bit"},
    {"real", "real"},
    {"float4", "real"},
    {"double precision", "double"},
    {"float8", "double"},
    {"numeric", "decimal"},
    {"decimal", "decimal"},
    {"money", "money"},
    {"character varying", "nvarchar"},
    {"varchar", "nvarchar"},
    {"character", "nchar"},
    {"char", "nchar"},
    {"bpchar", "nchar"},
    {"text", "nclob"},
    {"bytea", "blob"},
    {"date", "date"},
    {"time", "time"},
    {"time without time zone", "time"},
    {"timetz", "time"},
    {"time with time zone", "time"},
    {"timestamp", "timestamp"},
    {"timestamp without time zone", "timestamp"},
    {"timestamptz", "timestamptz"},
    {"timestamp with time zone", "timestamptz"},
    {"xml", "xml"},
    {"uuid", "uuid"},
    {"json", "json"},
    {"jsonb", "json"},
};

// Neutral word -> target type text, per kind. "other" is the fallback row.
const TypeTable kToMsSql = {
    {"char", "char"},
    {"nchar", "nchar"},
    {"varchar", "varchar"},
    {"nvarchar", "nvarchar"},
    {"blob", "varbinary(MAX)"},
    {"clob", "varchar(MAX)"},
    {"nclob", "nvarchar(MAX)"},
    {"raw", "binary"},
    {"varbinary", "varbinary"},
    {"bigint", "bigint"},
    {"int", "int"},
    {"smallint", "smallint"},
    {"tinyint", "tinyint"},
    {"bit", "bit"},
    {"xml", "xml"},
    // date, time and datetime2 keep DB2's full range (0001-01-01) and its
    // microseconds; datetime would refuse years before 1753 and round.
    {"date", "date"},
    {"time", "time"},
    {"datetime", "datetime"},
    {"timestamp", "datetime2"},
    {"timestamptz", "datetimeoffset"},
    {"real", "real"},
    {"double", "float"},  // real would keep only 7 digits of a double
    {"decimal", "decimal"},
    {"float", "float"},
    {"numeric", "numeric"},
    {"money", "money"},
    {"uuid", "uniqueidentifier"},
    {"json", "nvarchar(MAX)"},
    {"other", "varchar"},
};
// SQL Server 2005 and older have no date, time, datetime2 or datetimeoffset.
const TypeTable kToMsSqlBefore2008 = [] {
  TypeTable t = kToMsSql;
  for (const char* w : {"date", "time", "timestamp", "timestamptz"}) t[w] = "datetime";
  return t;
}();
const TypeTable kToDb2 = {
    {"char", "char"},
    {"nchar", "graphic"},
    {"varchar", "varchar"},
    {"nvarchar", "vargraphic"},
    {"blob", "blob"},
    {"clob", "clob"},
    {"nclob", "dbclob"},
    // BINARY/VARBINARY columns: unconfirmed before DB2 LUW 9.7; an older
    // server refuses the statement rather than storing the bytes as text.
    {"raw", "binary"},
    {"varbinary", "varbinary"},
    {"bigint", "bigint"},
    {"int", "integer"},
    {"smallint", "smallint"},
    {"tinyint", "smallint"},
    {"bit", "smallint"},  // BOOLEAN columns only exist from DB2 11.1
    {"xml", "xml"},
    {"date", "date"},
    {"time", "time"},
    {"datetime", "timestamp"},
    {"timestamp", "timestamp"},
    {"timestamptz", "timestamp"},  // DB2 LUW has no zoned timestamp
    {"real", "real"},
    {"double", "double"},
    {"decimal", "decimal"},
    {"float", "double"},
    {"numeric", "decimal"},
    {"money", "decimal(19,4)"},
    {"uuid", "char(36)"},
    {"json", "clob"},
    {"other", "varchar"},
};
const TypeTable kToPostgres = {
    {"char", "char"},
    {"nchar", "char"},
    {"varchar", "varchar"},
    {"nvarchar", "varchar"},
    {"blob", "bytea"},
    {"clob", "text"},
    {"nclob", "text"},
    {"raw", "bytea"},
    {"varbinary", "bytea"},
    {"bigint", "bigint"},
    {"int", "integer"},
    {"smallint", "smallint"},
    {"tinyint", "smallint"},
    {"bit", "boolean"},
    {"xml", "xml"},
    {"date", "date"},
    {"time", "time"},
    {"datetime", "timestamp"},
    {"timestamp", "timestamp"},
    {"timestamptz", "timestamptz"},
    {"real", "real"},
    {"double", "double precision"},
    {"decimal", "numeric"},
    {"float", "double precision"},
    {"numeric", "numeric"},
    {"money", "numeric(19,4)"},
    {"uuid", "uuid"},
    {"json", "json"},
    {"other", "varchar"},
};
const TypeTable kToSqlite = {
    {"char", "char"},
    {"nchar", "nchar"},
    {"varchar", "varchar"},
    {"nvarchar", "nvarchar"},
    {"blob", "blob"},
    {"clob", "text"},
    {"nclob", "text"},
    {"raw", "blob"},
    {"varbinary", "blob"},
    {"bigint", "bigint"},
    {"int", "integer"},
    {"smallint", "smallint"},
    {"tinyint", "tinyint"},
    {"bit", "boolean"},
    {"xml", "text"},
    {"date", "date"},
    {"time", "time"},
    {"datetime", "datetime"},
    {"timestamp", "timestamp"},
    {"timestamptz", "timestamptz"},
    {"real", "real"},
    {"double", "double"},
    {"decimal", "decimal"},
    {"float", "double"},
    {"numeric", "numeric"},
    {"money", "decimal(19,4)"},
    {"uuid", "uuid"},
    {"json", "text"},
    {"other", "varchar"},
};

// Target type words that take a length, precision or scale, per kind; any
// other word drops the source's suffix (bytea(50) or int(10) would not be
// accepted).
const std::set<std::string> kSuffixMsSql = {"char",    "nchar",   "varchar",   "nvarchar", "binary",        "varbinary",
                                            "decimal", "numeric", "datetime2", "time",     "datetimeoffset"};
const std::set<std::string> kSuffixDb2 = {"char",    "varchar", "graphic", "vargraphic", "binary",   "varbinary",
                                          "decimal", "blob",    "clob",    "dbclob",     "timestamp"};
const std::set<std::string> kSuffixPostgres = {"char", "varchar", "numeric", "timestamp", "time", "timestamptz"};
const std::set<std::string> kSuffixSqlite = {"char", "nchar", "varchar", "nvarchar", "decimal", "numeric"};

// SQLite stores the integers of every column in 64 bits, whatever its
// declared spelling ("int", "smallint", "unsigned big int", "int2" ...): a
// column declared INT holds 3000000000 as well as one declared BIGINT, so
// each such spelling is mapped by what the column can hold.
bool SqliteIntegerWord(const std::string& word) {
  static const std::set<std::string> spellings = {"int",  "integer", "tinyint", "smallint", "mediumint",
                                                  "bigint", "int2",    "int4",    "int8"};
  for (const std::string& token : Split(word, " "))
    if (spellings.count(Trim(token))) return true;
  return false;
}

// Splits "decimal(10,2)" into the word "decimal" and the size "(10,2)"; a
// text after the size joins the word ("timestamp(6) with time zone" ->
// "timestamp with time zone", "(6)"). "(max)" belongs to the word.
void SplitType(const std::string& t, std::string& word, std::string& size) {
  std::size_t open = t.find('(');
  if (open == std::string::npos || Contains(t, "(max)")) {
    word = t;
    size.clear();
    return;
  }
  std::size_t close = t.find(')', open);
  if (close == std::string::npos) {
    word = Trim(t.substr(0, open));
    size = t.substr(open);
    return;
  }
  std::string after = Trim(t.substr(close + 1));
  word = Trim(t.substr(0, open)) + (after.empty() ? "" : " " + after);
  size = t.substr(open, close - open + 1);
}

// The integer inside "(n)" or "(n,m)" before the comma; -1 when there is none.
long long FirstNumber(const std::string& size) {
  if (size.size() < 3) return -1;
  std::string inner = size.substr(1, size.size() - 2);
  std::string first = Trim(inner.substr(0, inner.find(',')));
  if (!IsIntegerText(first) || first.size() > 12) return -1;
  return std::stoll(first);
}

std::string WordOf(const std::string& type) {
  std::size_t open = type.find('(');
  return Trim(open == std::string::npos ? type : type.substr(0, open));
}

std::string SizeOf(const std::string& type) {
  std::size_t open = type.find('(');
  return open == std::string::npos ? std::string() : type.substr(open);
}

// Neutral words whose size is a number of fraction digits, where "(0)" is
// a precision of its own and not a missing length.
bool IsFractionWord(const std::string& neutral) {
  return neutral == "timestamp" || neutral == "time" || neutral == "timestamptz";
}

std::string AdjustMsSql(std::string r) {
  static const std::set<std::string> bare = {"varchar", "varchar2", "nvarchar", "nvarchar2", "char", "nchar"};
  if (bare.count(r)) return r + "(255)";
  if (r == "binary") return "binary(255)";
  if (r == "varbinary") return "varbinary(MAX)";
  std::string word = LowerCase(WordOf(r));
  long long n = FirstNumber(SizeOf(r));
  if (Contains(r, "varchar") && Contains(r, "(") && Contains(r, ")")) {
    std::size_t open = r.find('('), close = r.find(')', open);
    std::string len = close == std::string::npos ? std::string() : r.substr(open + 1, close - open - 1);
    if (!IsIntegerText(len) && UpperCase(len) != "MAX") return r.substr(0, open) + "(255)";
    if (IsIntegerText(len) && n > 4000) return word + "(MAX)";
    return r;
  }
  // Fixed-length types beyond the page limit would be refused by the server.
  if (word == "char" && n > 8000) return "varchar(MAX)";
  if (word == "nchar" && n > 4000) return "nvarchar(MAX)";
  if ((word == "binary" || word == "varbinary") && n > 8000) return "varbinary(MAX)";
  if ((word == "decimal" || word == "numeric") && n > 38) return "varchar(" + std::to_string(n + 2) + ")";
  // datetime2, time and datetimeoffset keep at most 7 fraction digits (100
  // ns); DB2 timestamps may have up to 12. The writer fails a value whose
  // digits beyond the column's are not all zero, so none is cut silently.
  if ((word == "datetime2" || word == "time" || word == "datetimeoffset") && n > 7) return word + "(7)";
  return r;
}

std::string AdjustDb2(std::string r) {
  if (r == "varchar" || r == "char" || r == "graphic" || r == "vargraphic") return r + "(255)";
  std::string word = WordOf(r);
  long long n = FirstNumber(SizeOf(r));
  if (word == "varchar" && n > 32672) return "clob";
  if (word == "vargraphic" && n > 16336) return "dbclob";
  if (word == "char" && n > 254) return n > 32672 ? "clob" : "varchar(" + std::to_string(n) + ")";
  if (word == "graphic" && n > 127) return n > 16336 ? "dbclob" : "vargraphic(" + std::to_string(n) + ")";
  // DECFLOAT(34) holds 34 digits exactly; wider decimals are kept as text.
  if ((word == "decimal") && n > 31) return n <= 34 ? "decfloat(34)" : "varchar(" + std::to_string(n + 2) + ")";
  return r;
}

std::string AdjustPostgres(std::string r) {
  // char without a length is char(1) in PostgreSQL; varchar without one is unlimited.
  if (r == "char") return "char(255)";
  std::string word = WordOf(r);
  long long n = FirstNumber(SizeOf(r));
  if ((word == "varchar" || word == "char") && n > 10485760) return "text";
  // PostgreSQL keeps 6 fraction digits and would reduce a larger precision itself.
  if ((word == "timestamp" || word == "time" || word == "timestamptz" || word == "timestamp with time zone" ||
       word == "timestamp without time zone") &&
      n > 6)
    return word + "(6)";
  return r;
}

std::string AdjustSqlite(std::string r) {
  // NUMERIC affinity keeps only 15 significant digits; wider decimals are kept as text.
  std::string word = WordOf(r);
  if ((word == "decimal" || word == "numeric") && FirstNumber(SizeOf(r)) > 15) return "text";
  return r;
}

// What the map does differently for each kind, one row per kind.
struct TKindTypes {
  const TypeTable& From;  // source type word -> neutral word
  const TypeTable& To;    // neutral word -> target type
  const std::set<std::string>& SuffixWords;
  std::string (*Adjust)(std::string);            // the target's limits, applied to a mapped type
  bool IntegersAre64Bit = false;                 // as a source: every integer spelling holds 64 bits
  const TypeTable* FromCharAsVarchar = nullptr;  // the "DB2CharAsVarchar" rows
  const TypeTable* ToBefore2008 = nullptr;       // a SQL Server before 2008
};

// The row of a kind word; null for a kind the map does not know.
const TKindTypes* KindTypes(const std::string& kind) {
  static const std::map<std::string, TKindTypes> kinds = {
      {"DB2", {kFromDb2, kToDb2, kSuffixDb2, AdjustDb2, false, &kFromDb2CharAsVarchar}},
      {"MsSql", {kFromMsSql, kToMsSql, kSuffixMsSql, AdjustMsSql, false, nullptr, &kToMsSqlBefore2008}},
      {"Postgres", {kFromPostgres, kToPostgres, kSuffixPostgres, AdjustPostgres}},
      {"Sqlite", {kFromSqlite, kToSqlite, kSuffixSqlite, AdjustSqlite, true}},
  };
  auto it = kinds.find(kind);
  return it == kinds.end() ? nullptr : &it->second;
}

// Source type word -> neutral word. db2CharAsVarchar selects the older DB2
// rows for CHARACTER, VARCHAR and CLOB.
const TypeTable& FromTable(const TKindTypes& k, bool db2CharAsVarchar) {
  return db2CharAsVarchar && k.FromCharAsVarchar ? *k.FromCharAsVarchar : k.From;
}

}  // namespace

void TDBFieldTypeMap::SetSourceDBType(const std::string& kind) {
  std::string k = KindWord(kind);
  if (KindTypes(k)) SourceKind_ = k;
}

void TDBFieldTypeMap::SetTargetDBType(const std::string& kind) {
  std::string k = KindWord(kind);
  if (KindTypes(k)) TargetKind_ = k;
}

int TDBFieldTypeMap::GetSqlServerVersion() const {
  if (Trim(ServerVersionText_).empty()) return 12;
  std::string t = ServerVersionText_;
  std::size_t p = LowerCase(t).find("microsoft sql server");
  if (p != std::string::npos) t = t.substr(p + std::string("microsoft sql server").size());
  t = Trim(t);
  std::string digits;
  for (char c : t) {
    if (c < '0' || c > '9') break;
    digits += c;
  }
  if (digits.empty() || digits.size() > 5 ||
      (digits.size() < t.size() && t[digits.size()] != '.' && t[digits.size()] != ' '))
    throw Exception("Cannot read the SQL Server version from \"" + ServerVersionText_ + "\"");
  int v = std::stoi(digits);
  if (v >= 2000) {
    // A release year ("Microsoft SQL Server 2008 ...") rather than a version number.
    static const std::pair<int, int> years[] = {{2022, 16}, {2019, 15}, {2017, 14}, {2016, 13}, {2014, 12},
                                                {2012, 11}, {2008, 10}, {2005, 9},  {2000, 8}};
    for (auto [year, version] : years)
      if (v >= year) return version;
  }
  return v;
}

std::string TDBFieldTypeMap::AdjustForOldSqlServer(const std::string& type) const {
  if (TargetKind_ != "MsSql") return type;
  int version = GetSqlServerVersion();
  if (version > 8) return type;
  std::string u = UpperCase(type), r = type;
  if (u == "VARCHAR(MAX)") r = "TEXT";
  if (u == "NVARCHAR(MAX)") r = "NTEXT";
  if (u == "VARBINARY(MAX)") r = "IMAGE";
  if (r != type) TLog::Logger().Debug("For SQL Server version : " + std::to_string(version) + " => " + r);
  return r;
}

std::string TDBFieldTypeMap::ConvertType(const std::string& typeText) const {
  const TKindTypes* source = KindTypes(SourceKind_);
  const TKindTypes* target = KindTypes(TargetKind_);
  if (!source || !target) return {};
  // Letter case does not matter: "DECIMAL(10,2)" maps like "decimal(10,2)".
  std::string t = LowerCase(Trim(typeText));
  std::string word, size;
  SplitType(t, word, size);
  const TypeTable& from = FromTable(*source, TDBImportSettings::DB2CharAsVarchar());
  auto f = from.find(word);
  std::string neutral = f == from.end() ? "other" : f->second;
  if (source->IntegersAre64Bit && SqliteIntegerWord(word)) neutral = "bigint";
  const bool old = target->ToBefore2008 && GetSqlServerVersion() < 10;
  const TypeTable& to = old ? *target->ToBefore2008 : target->To;
  auto g = to.find(neutral);
  std::string type = g == to.end() ? to.at("other") : g->second;

  if (size == "(,)") size.clear();
  if (size == "(0)" && !IsFractionWord(neutral)) size = "(255)";
  if (Contains(type, "(") || !target->SuffixWords.count(type)) size.clear();
  std::string r = target->Adjust(Trim(type + size));
  TLog::Logger().Debug("TDBFieldTypeMap.ConvertType: " + SourceKind_ + " " + typeText + " => " + TargetKind_ + " " + r);
  return AdjustForOldSqlServer(r);
}

std::vector<std::string> TDBFieldTypeMap::SourceTypeWords(const std::string& kind) {
  std::vector<std::string> words;
  const TKindTypes* k = KindTypes(KindWord(kind));
  if (!k) return words;
  for (const auto& [word, neutral] : k->From) words.push_back(word);
  return words;
}

TNameTypeList TDBFieldTypeMap::ConvertTypes(const TNameTypeList& types) const {
  TNameTypeList out;
  out.reserve(types.size());
  bool same = SourceKind_ == TargetKind_;
  for (const auto& [name, type] : types) out.emplace_back(name, same ? AdjustForOldSqlServer(type) : ConvertType(type));
  return out;
}

}  // namespace velmora
