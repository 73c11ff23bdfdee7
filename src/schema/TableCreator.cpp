/*
 * Builds the CREATE TABLE text and its CREATE INDEX texts for one table description, then runs
 * them through the executor. BuildSQL is the hub. It marks key columns not null in the
 * description, then cuts and de-duplicates column names into ColumnNames_. It writes each column
 * through the kind's virtual hooks and appends a named primary key constraint. Finally it fills
 * the index statements and the after-load statements. CreateTable, CreateTableOnly and
 * CreateIndexes need SetTableInfo and SetSqlExecutor first; CreateIndexes reuses the statements of
 * the last BuildSQL. The Clean and Check methods shape and vet names against the same character
 * lists and length limits.
 */
#include "schema/TableCreator.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBUtils.h"
#include "dbaccess/SqlExecutor.h"
#include "dbaccess/TableInfo.h"
#include "schema/DBImportSettings.h"
#include "schema/DefaultFunctions.h"
#include "schema/SchemaText.h"

namespace velmora {

using namespace schema;

namespace {

const char* const kCrLf = "\r\n";

// The source's definition of an index that is not a plain column list, when
// the description carries one.
const std::string* FindIndexDefinition(const TTableInfo& info, const std::string& index) {
  // A definition that is missing or only blank counts as none, so the index falls back to its
  // plain column list.
  const std::string* definition = info.IndexDefinitions.Find(index);
  return definition && !Trim(*definition).empty() ? definition : nullptr;
}

bool HasNoCase(const std::vector<std::string>& names, const std::string& name) {
  // Names are compared without case through SameText, so "ID" and "id" count as the same name when
  // de-duplicating.
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

// A plain identifier (letters, digits, "_", not starting with a digit) is
// written as it is; anything else goes through the kind's quoting.
std::string ObjectName(const TDBHelper& helper, const std::string& name) {
  bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
  // c > 0 also rejects a NUL byte. For example, pk_Orders stays bare, while 2ix or my-ix goes
  // through QuoteName.
  for (char c : name) plain = plain && c > 0 && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  return plain ? name : helper.QuoteName(name);
}

std::string TypeWord(const std::string& type) {
  std::string t = LowerCase(Trim(type));
  std::size_t open = t.find('(');
  // The type name is lowercased and stripped of its size. For example, " Decimal(18, 2) " gives
  // "decimal", and "double precision" stays whole because only '(' ends the word.
  return Trim(open == std::string::npos ? t : t.substr(0, open));
}

bool IsDateTimeColumnWord(const std::string& word) {
  static const std::set<std::string> words = {"date",          "time",           "timestamp",   "datetime", "datetime2",
                                              "smalldatetime", "datetimeoffset", "timestamptz", "timetz"};
  // "timestamp with time zone" and the like start with one of the words.
  std::string first = word.substr(0, word.find(' '));
  return words.count(first) > 0;
}

}  // namespace

TTableCreator::~TTableCreator() = default;

// Each kind's constructor calls this rather than the base constructor, so the pure virtual Fill
// and CreateHelper calls reach the kind's overrides. The column types must be filled first,
// because TypeModes starts from the kind's DefaultColumnType.
void TTableCreator::Initialize() {
  FillColumnTypes();
  FillNonKeyTypes();
  Helper_ = CreateHelper();
  TypeModes.clear();
  TypeModes.push_back(LowerCase(DefaultColumnType));
  for (const auto& name : Split(Helper_->GetClobTypeNames(), ",")) TypeModes.push_back(LowerCase(Trim(name)));
  // The settings override replaces DefaultColumnType only after TypeModes has taken the kind's own
  // default.
  if (!TDBImportSettings::DefaultFieldType().empty()) DefaultColumnType = TDBImportSettings::DefaultFieldType();
}

TTableInfo& TTableCreator::TableInfo() const {
  // Every method that reaches the description through TableInfo() throws this when SetTableInfo
  // was never called.
  if (!TableInfo_) throw Exception("No table description");
  return *TableInfo_;
}

std::string TTableCreator::GetQualifiedTableName() const {
  return Helper_->QualifyName(TableInfo().Schema, TableInfo().TableName);
}

bool TTableCreator::IsNumericType(const std::string& columnType) const {
  static const std::set<std::string> numeric = {
      "smallint", "integer",  "int",   "bigint", "tinyint", "decimal", "numeric", "real",   "double",
      "float",    "decfloat", "money", "int2",   "int4",    "int8",    "float4",  "float8", "double precision"};
  // The check goes by TypeWord, so "numeric(10,2)" and "INT8" count as numeric.
  return numeric.count(TypeWord(columnType)) > 0;
}

// The checks run in a fixed order: NULL, a time function fitted to date or time columns, any
// function the kind maps, date/time constants, booleans, numbers, and finally quoted text. For
// example, on an integer column "yes" gives 1, "12.5" stays bare when IsStrictNumber accepts it,
// and "abc" becomes 'abc' through EscapeText.
std::string TTableCreator::DefaultLiteral(const std::string& columnType, const std::string& value) const {
  std::string v = Trim(value);
  if (SameText(v, "null")) return "NULL";
  std::string word = TypeWord(columnType);
  // A time function takes the column's own kind of value: now() on a date
  // column is the current date.
  if (DefaultFunctionOf(v) != TDefaultFunction::None) {
    // The standard names are handed to the kind's own mapping, so each kind spells the current
    // date or time its own way.
    if (word == "date") return MapDefaultFunction("CURRENT_DATE");
    if (word == "time") return MapDefaultFunction("CURRENT_TIME");
  }
  std::string function = MapDefaultFunction(v);
  if (!function.empty()) return function;
  TDefaultDateTime moment;
  // A constant is recognised only on date/time column words and only when ReadDefaultDateTime
  // parses it. Anything else falls through to the later checks.
  if (IsDateTimeColumnWord(word) && ReadDefaultDateTime(v, moment)) return DateTimeLiteral(columnType, moment);
  std::string lower = LowerCase(v);
  bool isTrue = lower == "true" || lower == "t" || lower == "yes" || lower == "y";
  bool isFalse = lower == "false" || lower == "f" || lower == "no" || lower == "n";
  // "1" and "0" are read as truth values only on boolean columns; numeric columns keep them as
  // numbers.
  if (word == "boolean" || word == "bool") {
    if (isTrue || lower == "1") return "TRUE";
    if (isFalse || lower == "0") return "FALSE";
  }
  if (IsNumericType(columnType)) {
    if (isTrue) return "1";
    if (isFalse) return "0";
    if (IsStrictNumber(v)) return v;
  }
  // This fallback also covers numeric columns whose default is neither a truth word nor a strict
  // number.
  return "'" + Helper_->EscapeText(v) + "'";
}

std::string TTableCreator::DateTimeLiteral(const std::string&, const TDefaultDateTime& value) const {
  return "'" + value.StandardText() + "'";
}

// This reads FieldInfo, which holds the current column only while BuildSQL's column loop runs.
std::string TTableCreator::GetDefaultClause() const {
  return " DEFAULT " + DefaultLiteral(FieldInfo.ColumnType, FieldInfo.DefaultValue) + " ";
}

// This writes into the caller's own description, not a copy, so the key columns stay flagged after
// BuildSQL returns.
void TTableCreator::PrepareKeyFlags() {
  TTableInfo& info = TableInfo();
  // Key columns must not be NULL. Every other column keeps the nullability
  // the description carries: a column of a unique index may hold NULLs in the
  // source, and making it NOT NULL would refuse those rows (the kinds whose
  // unique indexes admit one NULL only get an index that admits several, see
  // GetUniqueIndexFilter).
  for (const auto& column : info.Columns)
    if (info.IsPrimaryKey(column)) info.NotNullFlags.SetValue(column, "-1");
}

// A limit of zero or less means no limit. For example, with limit 5, "abcdé" is 6 bytes and
// name[5] is a UTF-8 continuation byte, so the cut steps back to 4 and gives "abcd".
std::string TTableCreator::CutName(const std::string& name, int limit) const {
  if (limit <= 0 || name.size() <= static_cast<std::size_t>(limit)) return name;
  // Cut in bytes, at a character boundary (some servers count bytes).
  std::size_t end = static_cast<std::size_t>(limit);
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

void TTableCreator::BuildSQL() {
  TTableInfo& info = TableInfo();
  if (info.Columns.empty()) throw Exception("Table " + info.TableName + " has no column");
  PrepareKeyFlags();

  int limit = GetMaxFieldNameLength();
  ColumnNames_.clear();
  for (const auto& column : info.Columns) {
    std::string name = CutName(column, limit);
    if (HasNoCase(ColumnNames_, name)) {
      // When the cut name already fills the limit, two bytes are removed first so that the
      // "_2"-style suffix fits. For example, "Order" then "order" gives "Order" and "order_2".
      if (static_cast<int>(name.size()) >= limit) name = CutName(name, limit - 2);
      for (int n = 2;; ++n) {
        std::string candidate = name + "_" + std::to_string(n);
        if (!HasNoCase(ColumnNames_, candidate)) {
          name = candidate;
          break;
        }
      }
    }
    ColumnNames_.push_back(name);
  }

  // AdjustColumn gets keyCount so a kind can tell a single-column key from a composite one.
  std::size_t keyCount = 0;
  for (const auto& column : info.Columns)
    if (info.IsPrimaryKey(column)) ++keyCount;

  IdentityColumns_.clear();
  std::string text = "create table " + GetQualifiedTableName() + " (" + kCrLf;
  std::string keys;
  for (std::size_t i = 0; i < info.Columns.size(); ++i) {
    const std::string& source = info.Columns[i];
    // FieldInfo is reset for each column so no flag or default carries over from the previous one.
    FieldInfo = TFieldInfo();
    FieldInfo.Name = ColumnNames_[i];
    FieldInfo.ColumnType = Trim(info.ColumnTypes.Value(source));
    // A column with no type gets DefaultColumnType, which may be the DefaultFieldType override.
    if (FieldInfo.ColumnType.empty()) FieldInfo.ColumnType = DefaultColumnType;
    FieldInfo.NotNull = info.IsNotNull(source);
    FieldInfo.PrimaryKey = info.IsPrimaryKey(source);
    // A column is an identity column only where the kind supports auto increment.
    FieldInfo.Identity = info.IsIdentity(source) && SupportsAutoIncrement();
    FieldInfo.DefaultValue = Trim(info.DefaultValues.Value(source));
    // AdjustColumn may change the type or clear Identity. It must run before the identity list and
    // the clauses below read those fields.
    AdjustColumn(FieldInfo, keyCount);
    if (FieldInfo.Identity) IdentityColumns_.push_back(FieldInfo.Name);

    text += Helper_->QuoteName(FieldInfo.Name) + " " + GetColumnTypeText(FieldInfo.ColumnType);
    // An identity column takes its values from the server: no DEFAULT beside it.
    if (!FieldInfo.DefaultValue.empty() && !FieldInfo.Identity && SupportsDefaultValue()) text += GetDefaultClause();
    if (FieldInfo.NotNull && SupportsNotNull()) text += " not null ";
    if (FieldInfo.Identity) text += GetIdentityClause();
    text += std::string(",") + kCrLf;
    if (FieldInfo.PrimaryKey) keys += Helper_->QuoteName(FieldInfo.Name) + ",";
  }
  // A named constraint is added only when ContainsText finds no PRIMARY KEY in the text built so
  // far, for example from an identity clause. The last column line's comma then stays in front of
  // the constraint.
  if (!keys.empty() && !ContainsText(text, "PRIMARY KEY")) {
    keys.pop_back();
    // For example, table "Order Items-x" gives "pk_OrderItems_x". That name is cut to the limit,
    // then written bare or quoted by ObjectName.
    std::string pk = CutName(ReplaceAll(ReplaceAll("pk_" + info.TableName, " ", ""), "-", "_"), limit);
    text += "CONSTRAINT " + ObjectName(*Helper_, pk) + " PRIMARY KEY(" + keys + ")";
  } else {
    // Trim drops the final CR LF so that the trailing comma becomes the last character and can be
    // removed.
    text = Trim(text);
    if (!text.empty() && text.back() == ',') text.pop_back();
  }
  text += std::string(kCrLf) + ")" + GetTableSuffix();
  SQL_ = text;
  // The index statements look up final names in ColumnNames_ through FinalColumnName, so they must
  // be built after the column loop.
  BuildIndexSQLs();
  BuildAfterLoadSQLs();
}

void TTableCreator::BuildIndexSQLs() {
  TTableInfo& info = TableInfo();
  IndexSQLs_.clear();
  int limit = GetMaxFieldNameLength();
  std::vector<std::string> used;
  for (std::size_t i = 0; i < info.IndexColumns.Count(); ++i) {
    const std::string& index = info.IndexColumns.Name(i);
    std::vector<std::string> columns = info.IndexColumnList(index);
    if (columns.empty()) continue;  // an index the mapping removed
    bool hasKey =
        std::any_of(columns.begin(), columns.end(), [&](const std::string& c) { return info.IsPrimaryKey(c); });
    // Any index that includes a primary key column is skipped entirely, whatever its other
    // columns.
    if (hasKey) continue;

    std::string name = index;
    // When names must be unique per schema, ix_a on table T becomes ix_a_T, unless the name
    // already ends with the table name.
    if (!IndexNamesPerTable() && !EndsText(name, info.TableName)) name += "_" + info.TableName;
    name = ReplaceAll(name, " ", "");
    name = CutName(name, limit);
    // Dots become "_" only after the cut, so replacing them does not change the name's length.
    name = ReplaceAll(name, ".", "_");
    if (HasNoCase(used, name)) {
      // A short name keeps all of itself: a clash must never stay a clash.
      std::string stem = name.size() > 3 ? name.substr(0, name.size() - 3) : name;
      for (int n = 1; HasNoCase(used, name); ++n) {
        std::string suffix = "_" + std::to_string(n);
        name = CutName(stem, limit - static_cast<int>(suffix.size())) + suffix;
      }
    }
    used.push_back(name);

    // Only the kind text "unique", in any case, makes a unique index.
    bool unique = UpperCase(info.IndexKinds.Value(index)) == "UNIQUE";
    std::string keys;
    if (const std::string* definition = FindIndexDefinition(info, index)) {
      // An expression or partial index of the same kind: its keys and
      // options as the source wrote them.
      keys = *definition;
    } else {
      std::vector<std::string> quoted, nullable;
      for (const auto& c : columns) {
        quoted.push_back(Helper_->QuoteName(FinalColumnName(c)));
        if (!info.IsNotNull(c)) nullable.push_back(quoted.back());
      }
      keys = "(" + Join(quoted, ",") + ")";
      // The filter is added only to unique indexes that have at least one nullable column.
      if (unique && !nullable.empty()) keys += GetUniqueIndexFilter(nullable);
    }
    IndexSQLs_.push_back(GetIndexSQL(unique, ObjectName(*Helper_, name), keys));
  }
}

// The lookup is by exact, case-sensitive source name and by position. A column that is not found
// keeps its own name.
std::string TTableCreator::FinalColumnName(const std::string& column) const {
  const TTableInfo& info = TableInfo();
  for (std::size_t i = 0; i < info.Columns.size() && i < ColumnNames_.size(); ++i)
    if (info.Columns[i] == column) return ColumnNames_[i];
  return column;
}

std::string TTableCreator::GetIndexSQL(bool unique, const std::string& name, const std::string& keys) const {
  return "create " + std::string(unique ? "unique " : "") + "index " + name + " on " + GetQualifiedTableName() + " " +
         keys;
}

std::string TTableCreator::GetSQLText() const {
  std::string text = SQL_ + kCrLf;
  for (const auto& s : IndexSQLs_) text += s + kCrLf;
  return text;
}

bool TTableCreator::CreateTableOnly() {
  if (!Executor_) throw Exception("No script executor for creating tables");
  BuildSQL();
  // BeforeCreate and AfterCreate bracket the CREATE TABLE. The index statements stay in IndexSQLs_
  // for a later CreateIndexes.
  BeforeCreate();
  bool ok = Executor_->Execute(SQL_);
  AfterCreate();
  return ok;
}

bool TTableCreator::CreateTable() {
  if (!Executor_) throw Exception("No script executor for creating tables");
  BuildSQL();
  BeforeCreate();
  bool ok = Executor_->Execute(SQL_);
  // The catch lets AfterCreate still run when index failures propagate, then rethrows the same
  // exception.
  try {
    if (ok) RunIndexes(IndexSQLs_, true);
  } catch (...) {
    AfterCreate();
    throw;
  }
  AfterCreate();
  return ok;
}

void TTableCreator::CreateIndexes() {
  if (!Executor_) throw Exception("No script executor for creating tables");
  // The statements are copied so IndexSQLs_ stays as built. The after-load statements run last.
  std::vector<std::string> statements = IndexSQLs_;
  for (const auto& s : GetAfterLoadSQLs()) statements.push_back(s);
  RunIndexes(statements, false);
}

// Each statement runs even when earlier ones fail. Only std::exception is caught; anything else
// leaves at once. For example, one failure among three statements gives "2 of 3".
void TTableCreator::RunIndexes(const std::vector<std::string>& statements, bool tableCreatedNow) {
  std::vector<std::string> failures;
  for (const auto& statement : statements) {
    try {
      Executor_->Execute(statement);
    } catch (const std::exception& e) {
      TLog::Logger().Error("TTableCreator: " + statement + "\r\n" + e.what());
      failures.push_back(statement + "\r\n" + e.what());
    }
  }
  if (failures.empty()) return;
  std::string ran = std::to_string(statements.size() - failures.size()) + " of " + std::to_string(statements.size());
  std::string head =
      tableCreatedNow ? "Table " + GetQualifiedTableName() + " was created and " + ran +
                            " of its index statements ran; these failed:"
                      : "Table " + GetQualifiedTableName() + ": " + ran + " of its index statements ran; these failed:";
  throw Exception(head + "\r\n" + Join(failures, "\r\n"));
}

// Characters are removed first, then field names have their dotted paths shortened, then
// separators become "_", and finally the name is cut and normalized. For example,
// "Orders.Order.Id": "Orders" equals "Order" + "s", so t becomes "Order.Id", and the dot then
// gives "Order_Id".
std::string TTableCreator::CleanName(const std::string& name, int limit, bool field) const {
  std::string t = Trim(name);
  for (const auto& c : RemovedChars) t = ReplaceAll(t, c, "");
  for (const auto& c : RemovedChars2) t = ReplaceAll(t, c, "");
  if (field && Contains(t, ".")) {
    // Dotted names of nested sources: "Orders.Order.Id" -> "Order.Id", and
    // "Item-List.ListId" -> "Item.ListId".
    std::vector<std::string> parts = SplitAt(t, '.');
    // The loop walks the parts of the original split while t itself shrinks. Each find is done on
    // the current t.
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
      const std::string& part = parts[k];
      const std::string& next = parts[k + 1];
      if (part.empty()) continue;
      if (part == next + "s") {
        std::size_t p = t.find(part + ".");
        if (p != std::string::npos) t = t.substr(p + part.size() + 1);
      } else if (Contains(part, "-")) {
        std::string before = part.substr(0, part.find('-'));
        std::string after = part.substr(part.find('-') + 1);
        if (StartsWith(next, after)) {
          std::size_t p = t.find(part);
          if (p != std::string::npos) t.replace(p, part.size(), before);
        }
      }
    }
  }
  for (const auto& c : ReplacedChars) t = ReplaceAll(t, c, "_");
  for (const auto& c : ReplacedChars2) t = ReplaceAll(t, c, "_");
  return NormalizeName(CutName(t, limit));
}

std::string TTableCreator::CleanTableName(const std::string& name) const {
  return CleanName(name, GetMaxTableNameLength(), false);
}
std::string TTableCreator::CleanFieldName(const std::string& name) const {
  return CleanName(name, GetMaxFieldNameLength(), true);
}

std::string TTableCreator::CheckName(const std::string& what, const std::string& name, int limit) const {
  // Length is counted in characters by CharCount, not bytes. Only the characters of RemovedChars2
  // and ReplacedChars are reported; RemovedChars is not checked.
  if (static_cast<int>(CharCount(name)) > limit) return what + " length can not > " + std::to_string(limit) + ".";
  std::string found;
  for (const auto* list : {&RemovedChars2, &ReplacedChars})
    for (const auto& c : *list)
      if (Contains(name, c)) found += c + " ";
  if (found.empty()) return {};
  return what + " can not contain char \" " + found + " \".";
}

std::string TTableCreator::CheckTableName(const std::string& name) const {
  return CheckName("Table Name", name, GetMaxTableNameLength());
}
std::string TTableCreator::CheckFieldName(const std::string& name) const {
  return CheckName("Field Name", name, GetMaxFieldNameLength());
}
std::string TTableCreator::CheckIndexName(const std::string& name) const {
  return CheckName("Index Name", name, GetMaxFieldNameLength());
}

std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& kind) {
  // The class is looked up by the name DBKindClassName builds from the kind, so an unregistered
  // kind fails in the registry.
  return TRttiUtil::CreateObjectByName<TTableCreator>(DBKindClassName(kind, "TableCreator"));
}

}  // namespace velmora
