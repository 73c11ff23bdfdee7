/*
 * Models a target database table as a conversion's destination. TDestSchemaOptions holds the
 * schema, TDestTableOptions holds the table name and load settings, and TTableDestOptions owns one
 * of each plus the table's cached columns and the listed destination columns it inherits from
 * TDestOptions. The schema lives in both sub-models and is copied across by the constructor, by
 * SetSchema and after loading. All three models write their own keys into one ini section. Columns
 * read by Refresh through the bound target side are used to resolve listed names,
 * case-insensitively, when fields are saved and when the writer's structure is filled.
 */
#include "session/models/TableDestOptions.h"

#include <algorithm>

#include "base/Exception.h"
#include "schema/TableStruct.h"

namespace velmora {

TDestSchemaOptions::TDestSchemaOptions() {
  if (TDatabaseSide* side = TargetSide()) Schema = side->CurrentSchema();
}

void TDestSchemaOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  ini::WriteText(file, section, "DestSchema", Schema);
}

void TDestSchemaOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  // ReadFirst tries DestSchema and falls back to the Schema key, so files in either form load.
  Schema = ini::ReadFirst(file, section, {"DestSchema", "Schema"});
}

bool TDestSchemaOptions::Equals(const TDataConvertModel& other) const {
  // The other model, taken as this type through SameModel, matches only when its schema does.
  return Schema == SameModel(other, *this).Schema;
}

const std::vector<std::string>& TDestTableOptions::LoadTypeNames() {
  // Each position is the number written to LoadType, so reordering or inserting names changes how
  // saved files read. kStructOnly is not among them and has no number.
  static const std::vector<std::string> kNames = {"Append", "Replace", "Update", "Upsert"};
  return kNames;
}

void TDestTableOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  ini::WriteText(file, section, "DestTable", Table);
  // Saving changes an empty load type on the object itself, so after a save LoadType reads
  // "Replace".
  if (LoadType.empty()) LoadType = "Replace";
  if (LoadType == kStructOnly) {
    file.DeleteKey(section, "LoadType");
  } else {
    const auto& names = LoadTypeNames();
    // -1 marks no match. The names are distinct, so at most one index is found; for example,
    // "Update" gives 2.
    long long number = -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == LoadType) number = static_cast<long long>(i);
    }
    // Any load type other than the four names and kStructOnly stops the save here, after DestTable
    // has already been written.
    if (number < 0) throw Exception("Unknown load type \"" + LoadType + "\" of target table " + Table);
    file.WriteInteger(section, "LoadType", number);
  }
  if (UsesUpdateKey()) {
    ini::WriteText(file, section, "UpdateKey", UpdateKey);
  } else {
    file.DeleteKey(section, "UpdateKey");
  }
  ini::WriteText(file, section, "SaveToSqlFile", SaveToSqlFile);
  ini::WriteText(file, section, "SqlToSqlEncoding", SqlToSqlEncoding);
}

void TDestTableOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  Table = ini::ReadFirst(file, section, {"DestTable", "Table"});
  const auto& names = LoadTypeNames();
  // Files written by hand may name the load type instead of numbering it.
  std::string text = Trim(file.ReadString(section, "LoadType"));
  // The match ignores case and stores the listed spelling, so "upsert" loads as "Upsert" and also
  // reads UpdateKey.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (LowerCase(text) == LowerCase(names[i])) {
      LoadType = names[i];
      UpdateKey = UsesUpdateKey() ? file.ReadString(section, "UpdateKey") : std::string();
      SaveToSqlFile = file.ReadString(section, "SaveToSqlFile");
      SqlToSqlEncoding = file.ReadString(section, "SqlToSqlEncoding");
      return;
    }
  }
  // No name matched, so the value is read as a number; an absent key gives 0, which is "Append".
  std::int64_t number = ini::ReadCheckedInt(file, section, "LoadType", 0, false);
  // Only the upper bound is tested here: 4 or more throws EInputError listing the accepted values.
  if (number >= static_cast<std::int64_t>(names.size())) {
    throw EInputError("Invalid value \"" + std::to_string(number) + "\" of key \"LoadType\" in section [" + section +
                      "] of file \"" + file.FileName() + "\": 0 Append, 1 Replace, 2 Update or 3 Upsert expected (or the name)");
  }
  LoadType = names[static_cast<std::size_t>(number)];
  // As saving does: a key left in the file from an earlier load type is
  // not part of the setting (else a saved session reads back different).
  UpdateKey = UsesUpdateKey() ? file.ReadString(section, "UpdateKey") : std::string();
  SaveToSqlFile = file.ReadString(section, "SaveToSqlFile");
  SqlToSqlEncoding = file.ReadString(section, "SqlToSqlEncoding");
}

bool TDestTableOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  // Schema is left out because it is a copy of the sibling schema model, which compares it.
  return Table == o.Table && LoadType == o.LoadType && UpdateKey == o.UpdateKey && SaveToSqlFile == o.SaveToSqlFile &&
         SqlToSqlEncoding == o.SqlToSqlEncoding;
}

TTableDestOptions::TTableDestOptions()
    : Schema_(std::make_unique<TDestSchemaOptions>()), Table_(std::make_unique<TDestTableOptions>()) {
  // The table sub-model starts with the same schema the schema sub-model took from the target
  // side.
  Table_->Schema = Schema_->Schema;
}

void TTableDestOptions::SetSchema(const std::string& schema) {
  Schema_->Schema = schema;
  Table_->Schema = schema;
}

const TColumnInfo* TTableDestOptions::FindColumn(const std::string& name) const {
  // Linear search with SameText, so "id" finds column "ID"; when two names differ only in case,
  // the first wins.
  for (const TColumnInfo& c : TableColumns_) {
    if (SameText(c.Name, name)) return &c;
  }
  return nullptr;
}

std::vector<TColumnInfo> TTableDestOptions::StructColumns() const {
  // With no listed columns the whole table is written. Example: listed "name","ID" over table
  // columns ID, NAME, CREATED gives NAME then ID, in listed order.
  if (DestFieldNames.empty()) return TableColumns_;
  std::vector<TColumnInfo> columns;
  for (const std::string& name : DestFieldNames) {
    const TColumnInfo* c = FindColumn(name);
    if (!c) {
      throw Exception("The target table " + (Schema().empty() ? "" : Schema() + ".") + Table() + " has no column \"" +
                      name + "\"");
    }
    columns.push_back(*c);
  }
  return columns;
}

void TTableDestOptions::FillDBTableStruct(TDBTableStruct& s) const {
  s.Clear();
  s.Schema = Schema();
  // Statements name tables without blanks at their ends (catalogs pad names
  // with them): a table whose name has such blanks would be written under
  // another name, another table's perhaps.
  if (Table() != Trim(Table())) {
    throw Exception("The target table name \"" + Table() +
                    "\" begins or ends with a blank, which statements drop: the rows would go to \"" + Trim(Table()) +
                    "\". Rename the table or choose another");
  }
  s.TableName = Trim(Table());
  // An empty load type becomes "Replace", matching what SaveToFile writes. The key column is
  // passed only for Update and Upsert.
  s.WriteMode = Table_->LoadType.empty() ? "Replace" : Table_->LoadType;
  s.KeyField = Table_->UsesUpdateKey() ? Table_->UpdateKey : std::string();
  // FillStruct loads the full column list first, so listed names are checked against s.FieldNames
  // rather than the cached TableColumns_.
  s.FillStruct();
  if (DestFieldNames.empty()) return;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < DestFieldNames.size(); ++i) {
    const std::string& wanted = DestFieldNames[i];
    auto it = std::find_if(s.FieldNames.begin(), s.FieldNames.end(),
                           [&](const std::string& n) { return SameText(n, wanted); });
    if (it == s.FieldNames.end()) {
      throw Exception("The target table " + (Schema().empty() ? "" : Schema() + ".") + Table() + " has no column \"" +
                      wanted + "\"");
    }
    // The catalog's spelling is kept, so a listed "id" becomes "ID", both in the structure and as
    // the key of its format and NULL marker.
    names.push_back(*it);
    int pos = static_cast<int>(i);
    // Position i pairs each listed name with its date format and NULL marker; only non-empty ones
    // are set.
    if (!GetDateFormat(pos).empty()) s.DateFormats.SetValue(*it, GetDateFormat(pos));
    if (!GetNullIf(pos).empty()) s.NullValues.SetValue(*it, GetNullIf(pos));
  }
  s.SetFieldNames(names);
}

void TTableDestOptions::Refresh() {
  TDatabaseSide* side = TargetSide();
  // With no bound side or a blank table name the cached columns stay, so columns given through
  // SetTableColumns survive.
  if (!side || Trim(Table()).empty()) return;
  TableColumns_ = side->TableColumns(Schema(), Trim(Table()));
}

bool TTableDestOptions::AcceptsDateFormat(const std::string& column) const {
  const TColumnInfo* c = FindColumn(column);
  // A column missing from the cached list never accepts a date format.
  return c && IsDateTimeType(c->FieldType);
}

std::string TTableDestOptions::GetItemCaption() const {
  TDatabaseSide* side = TargetSide();
  std::string db = side ? side->DatabaseName() : std::string();
  return "DB: " + db + ", Table: " + (Schema().empty() ? "" : Schema() + ".") + Table();
}

void TTableDestOptions::AddAllDestFields() {
  // Adds one item per cached column, in table order; before any Refresh or SetTableColumns,
  // nothing is added.
  for (const TColumnInfo& c : TableColumns_) AddDestItem({c.Name, "auto detect", "", false});
}

std::string TTableDestOptions::GetDescription() const {
  std::vector<std::string> types, dbTypes;
  for (const TColumnInfo& c : TableColumns_) {
    // Selected types match names by exact case, while the DB type list covers every table column
    // whatever is selected.
    if (DestFieldNames.empty() ||
        std::find(DestFieldNames.begin(), DestFieldNames.end(), c.Name) != DestFieldNames.end()) {
      types.push_back(FieldTypeName(c.FieldType));
    }
    dbTypes.push_back(c.DBType);
  }
  return TDestOptions::GetDescription() + "\r\nDest Selected Field Type:\r\n" + Join(types, ",") +
         "\r\nDest All Field DB Type:\r\n" + Join(dbTypes, ",");
}

void TTableDestOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  // The sub-models write their keys first. Each listed column then becomes name;db type;date
  // format;NULL marker, with entries joined by "|", e.g.
  // "ID;INTEGER;;|CREATED;TIMESTAMP;YYYY-MM-DD;".
  Schema_->SaveToFile(file, section);
  Table_->SaveToFile(file, section);
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < DestFieldNames.size(); ++i) {
    const std::string& name = DestFieldNames[i];
    const TColumnInfo* c = FindColumn(name);
    int pos = static_cast<int>(i);
    // The DB type is empty for a column not in the cached list; LoadFromFile never reads that
    // part.
    entries.push_back(name + ";" + (c ? c->DBType : std::string()) + ";" + GetDateFormat(pos) + ";" + GetNullIf(pos));
  }
  ini::WriteText(file, section, "DestFields", Join(entries, "|"));
}

void TTableDestOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  Schema_->LoadFromFile(file, section);
  Table_->LoadFromFile(file, section);
  // The table model's schema is set to the schema model's value, so the two agree after loading.
  Table_->Schema = Schema_->Schema;
  // Items are cleared before parsing so earlier columns never mix with these; an empty value
  // leaves the list empty.
  ClearFields();
  std::string value = ini::ReadFirst(file, section, {"DestFields", "Fields"});
  if (value.empty()) return;
  std::string separator = ";";
  // Entries may use another part separator: ";" wins when present, else the first of ",", "#", "*"
  // found, so "ID,INTEGER,NULL" splits on ",".
  if (value.find(';') == std::string::npos) {
    for (const char* candidate : {",", "#", "*"}) {
      if (value.find(candidate) != std::string::npos) {
        separator = candidate;
        break;
      }
    }
  }
  for (const std::string& entry : Split(value, "|")) {
    std::vector<std::string> parts = Split(entry, separator);
    if (parts.size() < 3) {
      throw EInputError("TTableDestOptions.LoadFromFile, Parse Fields Error.\r\nEntry \"" + entry +
                        "\" of key \"DestFields\" in section [" + section + "] of file \"" + file.FileName() +
                        "\" needs a column name, a type and a NULL marker");
    }
    TDestItemInfo info;
    info.Name = parts[0];
    // Three parts mean name, type and NULL marker with no date format. Four or more put the format
    // third and the marker fourth, and extra parts are ignored. The type part is never read.
    if (parts.size() == 3) {
      info.NullIf = parts[2];
    } else {
      info.DateFormat = parts[2];
      info.NullIf = parts[3];
    }
    AddDestItemRaw(info);
  }
}

bool TTableDestOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  // Equal only when both sub-models and the base's destination items all agree.
  return Schema_->Equals(*o.Schema_) && Table_->Equals(*o.Table_) && TDestOptions::Equals(other);
}

}  // namespace velmora
