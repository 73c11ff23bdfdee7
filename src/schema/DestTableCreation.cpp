/*
 * Turns a source table's description into one the target kind can create, and runs that creation.
 * TTableInfoMapper reads the description through a dictionary. MapInfo then rewrites it in place:
 * it simplifies defaults, converts types, drops NULL defaults across kinds, clears indexes and key
 * columns the target cannot take, and makes an identity column the key when no key is left.
 * TCreateDestTableCommand keeps the mapped description and hands it to a kind-specific creator:
 * the table statement runs first and the index statements later through CreateIndexes.
 * TTableCreateHelper builds name=type lists for tables made from query results.
 */
#include "schema/DestTableCreation.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBUtils.h"
#include "dbaccess/SqlExecutor.h"
#include "schema/SchemaText.h"
#include "schema/TableCreator.h"

namespace velmora {

using namespace schema;

namespace {

// True when the whole text is one bracketed group: "(...)" whose first "("
// closes at the last character.
bool WrappedInBrackets(const std::string& t) {
  // A text shorter than two characters, or one not both starting with "(" and ending with ")",
  // fails at once. Depth counts only brackets outside single quotes. A doubled quote inside a
  // literal flips the quote state twice, which leaves it unchanged.
  if (t.size() < 2 || t.front() != '(' || t.back() != ')') return false;
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '(') ++depth;
    // A group that closes before the last character means the outer brackets belong to two groups.
    // "(a)+(b)" reaches depth 0 at index 2 and returns false, while "((0))" reaches depth 0 only
    // at its end.
    if (c == ')' && --depth == 0 && i + 1 < t.size()) return false;
  }
  // An unbalanced text such as "((a)" ends above depth 0, so it is not unwrapped.
  return depth == 0;
}

}  // namespace

std::string SimplifyDefaultValue(const std::string& text) {
  // Each unwrap is trimmed again before the next test, so "( (0) )" reduces to "(0)" and then to
  // "0".
  std::string t = Trim(text);
  // Catalogs wrap defaults in brackets ("((0))", "(getdate())"): drop whole
  // outer pairs only, so that a function keeps its own "()".
  while (WrappedInBrackets(t)) t = Trim(t.substr(1, t.size() - 2));
  // A cast suffix is cut, so "'x'::character varying" becomes "'x'" and is dequoted below. A cast
  // text that mentions "seq", as nextval over a regclass does, empties the default instead, so no
  // sequence call is carried to the target.
  if (Contains(t, "::")) t = ContainsText(t, "seq") ? std::string() : Trim(t.substr(0, t.find("::")));
  // Only a leading N'...' is a national literal; 'UNKNOWN' keeps its N.
  if (t.size() >= 2 && (t[0] == 'N' || t[0] == 'n') && t[1] == '\'') t = t.substr(1);
  // Only a text both starting and ending with a quote is dequoted; per the header, "'it''s'" gives
  // "it's". "getdate()" and "CURRENT TIMESTAMP" pass through unchanged.
  if (t.size() >= 2 && t.front() == '\'' && t.back() == '\'') t = Dequote(t, '\'');
  TLog::Logger().Debug("TTableInfoMapper.SimplifyDefaultValue: " + text + " => " + t);
  return t;
}

namespace {

// True for column types the target kind cannot put in an index or key. Kind words other than
// MsSql, DB2 and Postgres never block. The type is trimmed and lower-cased first, so
// "NVARCHAR(MAX)" matches "(max)".
bool IsNonIndexableType(const std::string& destKind, const std::string& type) {
  std::string t = LowerCase(Trim(type));
  if (destKind == "MsSql") {
    return Contains(t, "(max)") || t == "text" || t == "ntext" || t == "image" || t == "xml";
  }
  if (destKind == "DB2") {
    if (t == "blob" || t == "clob" || t == "dbclob" || t == "long varchar" || t == "long vargraphic" || t == "xml" ||
        StartsWith(t, "blob(") || StartsWith(t, "clob(") || StartsWith(t, "dbclob("))
      return true;
    // For DB2, a varchar declared 1023 or longer counts as unindexable. "varchar(2000)" yields
    // "2000" between the brackets, which parses to 2000 and returns true. A length that does not
    // parse keeps the column indexable.
    if (IsVarcharType(t)) {
      long long n = 0;
      std::string len = Between(t, "(", ")");
      if (TryParseInteger(Trim(len), n) && n >= 1023) return true;
    }
    return false;
  }
  if (destKind == "Postgres") return t == "json" || t == "xml";
  return false;
}

}  // namespace

void TTableInfoMapper::MapInfo(TTableInfo& info, const std::string& sourceKind, const std::string& destKind) {
  std::string from = KindWord(sourceKind), to = KindWord(destKind);
  // differ gates the steps that apply only between different kinds. The defaults and the types are
  // mapped in every case.
  bool differ = from != to;

  // Defaults, source side (last column first).
  for (std::size_t i = info.DefaultValues.Count(); i-- > 0;) {
    const std::string name = info.DefaultValues.Name(i);
    std::string old = info.DefaultValues.ValueAt(i);
    std::string simple = SimplifyDefaultValue(old);
    if (simple != old)
      TLog::Logger().Debug("TTableInfoMapper.ConvertDefaultValuesBySourceDBType: " + old + " => " + simple);
    // Each default is rewritten under its own name, so the list keeps its entries and only their
    // values change.
    info.DefaultValues.SetValue(name, simple);
  }

  // Types.
  TypeMap_.SetSourceDBType(from);
  TypeMap_.SetTargetDBType(to);
  // The types are run through the source-to-target map, and the returned pairs replace ColumnTypes
  // as a whole. The index and key checks below therefore judge target types.
  TNameTypeList types(info.ColumnTypes.Items().begin(), info.ColumnTypes.Items().end());
  TNameValueList mapped;
  for (const auto& [name, type] : TypeMap_.ConvertTypes(types)) mapped.SetValue(name, type);
  info.ColumnTypes = mapped;

  if (differ) {
    for (const auto& column : info.Columns)
      if (info.IsIdentity(column) && LowerCase(info.ColumnTypes.Value(column)) == "numeric(18,0)")
        info.ColumnTypes.SetValue(column, "bigint");
    // A NULL default on another kind: no default, which gives NULL just the
    // same (a 0 in its place would change what later inserts get).
    for (std::size_t i = info.DefaultValues.Count(); i-- > 0;) {
      const std::string name = info.DefaultValues.Name(i);
      std::string old = info.DefaultValues.ValueAt(i);
      // Only a default that SameText finds equal to "null" is emptied; every other default is left
      // as the first loop made it.
      if (!SameText(old, "null")) continue;
      std::string now;
      info.DefaultValues.SetValue(name, now);
      TLog::Logger().Debug("TTableInfoMapper.ConvertDefaultValuesByDestDBType: " + old + " => " + now);
    }
  }

  // Indexes on expressions or over part of the rows are written in the
  // source kind's SQL: only a target of that kind can take them.
  Notes_.clear();
  // leaveOut logs a note and records it, then empties the index's columns, kind and definition
  // rather than removing the entry. Notes_ is cleared just before, so Notes lists only this call's
  // omissions.
  auto leaveOut = [&](const std::string& index, const std::string& why) {
    std::string note = "Index " + index + " of " + info.TableName + " is not created: " + why;
    TLog::Logger().Info("TTableInfoMapper: " + note);
    Notes_.push_back(note);
    info.IndexColumns.SetValue(index, "");
    info.IndexKinds.SetValue(index, "");
    info.IndexDefinitions.SetValue(index, "");
  };
  for (std::size_t i = info.IndexColumns.Count(); i-- > 0;) {
    const std::string index = info.IndexColumns.Name(i);
    const std::string* definition = info.IndexDefinitions.Find(index);
    // An index with a definition is on expressions or on part of the rows; on the same kind it is
    // kept as written.
    if (!definition || definition->empty()) continue;
    if (differ)
      leaveOut(index, "it is an index on expressions or on part of the rows (" + *definition + "), written for " +
                          from + ", which " + to + " does not read");
  }
  // Indexes and keys on columns the target cannot index.
  for (std::size_t i = info.IndexColumns.Count(); i-- > 0;) {
    const std::string index = info.IndexColumns.Name(i);
    const std::string* definition = info.IndexDefinitions.Find(index);
    if (definition && !definition->empty()) continue;  // its keys are no column list
    std::vector<std::string> columns = info.IndexColumnList(index);
    // A column-list index is dropped when any one of its columns has a type the target cannot
    // index.
    bool bad = std::any_of(columns.begin(), columns.end(),
                           [&](const std::string& c) { return IsNonIndexableType(to, info.ColumnTypes.Value(c)); });
    if (!bad) continue;
    leaveOut(index, "on " + info.IndexColumns.ValueAt(i) + ", " + to + " cannot index its column type");
  }
  for (const auto& column : info.Columns)
    if (info.IsPrimaryKey(column) && IsNonIndexableType(to, info.ColumnTypes.Value(column))) {
      TLog::Logger().Info("TTableInfoMapper: column " + column + " leaves the primary key: " + to +
                          " cannot index its type " + info.ColumnTypes.Value(column));
      // Setting "0" takes the column out of the key. If every key column falls out here,
      // PrimaryKeyColumns below finds none and any identity column becomes the key.
      info.PrimaryKeyFlags.SetValue(column, "0");
    }

  // A table without a key is keyed by its identity column. A table that has
  // a key keeps it as it is: adding the identity column would weaken it.
  if (info.PrimaryKeyColumns().empty())
    for (const auto& column : info.Columns)
      if (info.IsIdentity(column)) info.PrimaryKeyFlags.SetValue(column, "-1");
}

std::unique_ptr<TTableInfo> TTableInfoMapper::Map(const std::string& sourceKind, const std::string& sourceSchema,
                                                  const std::string& destTable, const std::string& destSchema,
                                                  const std::string& destKind, const std::string& sourceTable) {
  TLog::Logger().Debug("TTableInfoMapper.Map: " + sourceKind + " " + sourceSchema + "." + sourceTable + " to " +
                       destKind + " " + destSchema + "." + destTable);
  if (!Dictionary_) throw Exception("TTableInfoMapper.Map: no source dictionary");
  // Schema and TableName are set to the target's before mapping, so the notes and log lines name
  // the target table.
  std::unique_ptr<TTableInfo> info = Dictionary_->GetTableInfo(sourceSchema, sourceTable);
  info->Schema = destSchema;
  info->TableName = destTable;
  MapInfo(*info, sourceKind, destKind);
  return info;
}

// FieldColumnTypes is cleared first, so a second call keeps none of the first call's fields. With
// an unknown kind the type map keeps its earlier kind, and with none ever set each field maps to
// "".
void TTableCreateHelper::BuildFieldTypes(const TNameValueList& fields, const std::string& destKind) {
  TLog::Logger().Debug("Source DB Type: Query");
  TLog::Logger().Debug(fields.Text());
  TLog::Logger().Debug("Dest DB Type: " + destKind);
  TypeMap_.SetTargetDBType(destKind);
  FieldColumnTypes.Clear();
  for (const auto& [name, type] : fields.Items()) FieldColumnTypes.SetValue(name, TypeMap_.MapFieldType(type));
  TLog::Logger().Debug(FieldColumnTypes.Text());
}

// FieldNamesOnly {"ID", "", "ID", "ID"} gives ID, Field_1, ID_2, ID_3. The counter starts at 2 for
// each repeat and climbs past suffixes already taken.
TNameValueList TTableCreateHelper::ProposedFields(const std::string& defaultColumnType) const {
  if (!FieldColumnTypes.Empty()) return FieldColumnTypes;
  TNameValueList out;
  for (std::size_t i = 0; i < FieldNamesOnly.size(); ++i) {
    std::string name = Trim(FieldNamesOnly[i]);
    if (name.empty()) name = "Field_" + std::to_string(i);
    if (out.Contains(name)) {
      int n = 2;
      while (out.Contains(name + "_" + std::to_string(n))) ++n;
      name += "_" + std::to_string(n);
    }
    out.SetValue(name, defaultColumnType);
  }
  return out;
}

// DestKind_ stores the normalised kind word for mapping, while the creator is chosen from the text
// as passed. The creator is given the executor's address, so the executor has to outlive this
// command.
TCreateDestTableCommand::TCreateDestTableCommand(TSqlExecutor& executor, const std::string& destKind)
    : DestKind_(KindWord(destKind)), Creator_(CreateTableCreator(destKind)) {
  Creator_->SetSqlExecutor(&executor);
}

TCreateDestTableCommand::~TCreateDestTableCommand() = default;

std::string TCreateDestTableCommand::CreateFromSourceTable(TDBDictionary& sourceDictionary,
                                                           const std::string& sourceKind,
                                                           const std::string& sourceSchema,
                                                           const std::string& destTable, const std::string& destSchema,
                                                           const std::string& sourceTable,
                                                           const std::string& targetServerVersionText) {
  TTableInfoMapper mapper(sourceDictionary);
  mapper.SetTargetServerVersionText(targetServerVersionText);
  // The mapper gets DestKind_, the normalised word, and its notes are copied before the mapper
  // goes out of scope.
  Info_ = mapper.Map(sourceKind, sourceSchema, destTable, destSchema, DestKind_, sourceTable);
  Notes_ = mapper.Notes();
  Creator_->SetTableInfo(*Info_);
  // Only the table is created here; the indexes wait for CreateIndexes, after the rows are loaded.
  Creator_->CreateTableOnly();
  return Info_->TableName;
}

void TCreateDestTableCommand::CreateIndexes() {
  // Before any table has been created there is no description, so the call does nothing.
  if (!Info_) return;
  Creator_->CreateIndexes();
}

std::string TCreateDestTableCommand::CreateFromFieldList(const std::string& schema, const std::string& table,
                                                         const TNameValueList& nameTypes) {
  auto info = std::make_unique<TTableInfo>();
  info->Schema = schema;
  info->TableName = Creator_->CleanTableName(table);
  for (const auto& [entry, type] : nameTypes.Items()) {
    std::string name = Creator_->CleanFieldName(entry);
    info->Columns.push_back(name);
    info->ColumnTypes.SetValue(name, type);
    // The flags "false" make each column nullable, outside any key and not an identity column.
    // IndexKinds gets "no" under each column name.
    info->NotNullFlags.SetValue(name, "false");
    info->PrimaryKeyFlags.SetValue(name, "false");
    info->IdentityFlags.SetValue(name, "false");
    info->IndexKinds.SetValue(name, "no");
  }
  // Info_ takes the new description before the creator is given it, and the previous description
  // is released here.
  Info_ = std::move(info);
  Creator_->SetTableInfo(*Info_);
  Creator_->CreateTable();
  return Info_->TableName;
}

}  // namespace velmora
