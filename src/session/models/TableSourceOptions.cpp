/*
 * Models a source database table. TSourceSchemaOptions holds the schema, the show-views flag and
 * the schema's table names, TSourceTableOptions holds the table name, and TTableSourceOptions owns
 * one of each on top of TSourceOptions' column selection. Schema and ShowViews are copied into the
 * table model after construction, by SetSchema and after loading. SQL text and column structures
 * come through the source side, which quotes names and reads the catalog. Every model writes into
 * the one section that also holds the base's keys.
 */
#include "session/models/TableSourceOptions.h"

#include "schema/TableStruct.h"

namespace velmora {

TSourceSchemaOptions::TSourceSchemaOptions() {
  if (TDatabaseSide* side = SourceSide()) Schema = side->CurrentSchema();
}

void TSourceSchemaOptions::Refresh() {
  // ShowViews is passed on so views are listed with tables; with no bound side, TableNames keeps
  // its old contents.
  if (TDatabaseSide* side = SourceSide()) TableNames = side->TableNames(Schema, ShowViews);
}

void TSourceSchemaOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  ini::WriteText(file, section, "SourceSchema", Schema);
  file.WriteBool(section, "ShowViews", ShowViews);
}

void TSourceSchemaOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  Schema = ini::ReadFirst(file, section, {"SourceSchema", "Schema"});
  ShowViews = file.ReadBool(section, "ShowViews", false);
  // Loading re-reads the table names, so it reaches the database whenever a source side is bound.
  Refresh();
}

bool TSourceSchemaOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  return Schema == o.Schema && ShowViews == o.ShowViews;
}

void TSourceTableOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  ini::WriteText(file, section, "SourceTable", Table);
}

void TSourceTableOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  Table = ini::ReadFirst(file, section, {"SourceTable", "Table"});
}

bool TSourceTableOptions::Equals(const TDataConvertModel& other) const {
  return Table == SameModel(other, *this).Table;
}

TTableSourceOptions::TTableSourceOptions()
    : Schema_(std::make_unique<TSourceSchemaOptions>()), Table_(std::make_unique<TSourceTableOptions>()) {
  Table_->Schema = Schema_->Schema;
}

void TTableSourceOptions::SetSchema(const std::string& schema) {
  Schema_->Schema = schema;
  Table_->Schema = schema;
}

std::string TTableSourceOptions::QualifiedTableName() const {
  const TDatabaseSide& side = RequireSource();
  std::string table = side.QuoteName(Table());
  // Example: schema S and table T give quoted S, a dot, then quoted T, each part quoted on its
  // own.
  return Schema().empty() ? table : side.QuoteName(Schema()) + "." + table;
}

std::string TTableSourceOptions::BuildSelectSql() const {
  const TDatabaseSide& side = RequireSource();
  std::vector<std::string> quoted;
  // Columns come from GetSelectedColumnNames; the table's own column list is not consulted here.
  for (const std::string& name : GetSelectedColumnNames()) quoted.push_back(side.QuoteName(name));
  return "select " + Join(quoted, ",") + " from " + QualifiedTableName();
}

void TTableSourceOptions::FillDBTableStruct(TDBTableStruct& s) const {
  s.Clear();
  s.Schema = Schema();
  s.TableName = Table();
  s.FillStruct();
  // Narrowing happens only when positions are selected; names alone, as after reading the unload
  // keys, leave the full column list.
  if (!SelectedColumnIndexes.empty()) s.SetFieldNames(GetSelectedColumnNames());
}

void TTableSourceOptions::FillTableStruct() {
  TableStruct.clear();
  TDatabaseSide& side = RequireSource();
  std::vector<TColumnInfo> all = side.TableColumns(Schema(), Table());
  if (SelectedColumnIndexes.empty()) {
    TableStruct = std::move(all);
    return;
  }
  // Selected order is kept and names match by exact case; a name the table lacks is left out
  // without an error.
  for (const std::string& name : GetSelectedColumnNames()) {
    for (const TColumnInfo& column : all) {
      if (column.Name == name) {
        TableStruct.push_back(column);
        break;
      }
    }
  }
}

std::string TTableSourceOptions::GetItemCaption() const {
  TDatabaseSide* side = SourceSide();
  std::string db = side ? side->DatabaseName() : std::string();
  return "DB: " + db + ", Table: " + (Schema().empty() ? "" : Schema() + ".") + Table();
}

void TTableSourceOptions::SetItemName(const std::string& name) {
  Table_->Table = name;
  // The table and both item names are set together to the same value.
  ItemName = name;
  OriginItemName = name;
}

std::string TTableSourceOptions::GetDescription() const {
  std::vector<std::string> types, dbTypes;
  // Both lists stay empty until FillTableStruct has run.
  for (const TColumnInfo& c : TableStruct) {
    types.push_back(FieldTypeName(c.FieldType));
    dbTypes.push_back(c.DBType);
  }
  return TSourceOptions::GetDescription() + "\r\nSource Field Type:\r\n" + Join(types, ",") +
         "\r\nSource Field DB Type:\r\n" + Join(dbTypes, ",");
}

void TTableSourceOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  // Base keys are written first, then the schema and table keys, all into one section.
  TSourceOptions::SaveToFile(file, section);
  Schema_->SaveToFile(file, section);
  Table_->SaveToFile(file, section);
}

void TTableSourceOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  TSourceOptions::LoadFromFile(file, section);
  Schema_->LoadFromFile(file, section);
  Table_->LoadFromFile(file, section);
  Table_->Schema = Schema_->Schema;
  Table_->ShowViews = Schema_->ShowViews;
  // Both item names follow the loaded table name.
  ItemName = OriginItemName = Table_->Table;
  // Files of the older unload tool named their columns in other keys.
  if (LowerCase(section) == "unload" && SelectedColumnNames.empty()) {
    std::string fields = file.ReadString(section, "SelectedFields");
    if (fields.empty()) fields = file.ReadString(section, "UnloadFields");
    if (!fields.empty()) {
      std::vector<std::string> names;
      // Double quotes are stripped from each part, so "ID","NAME" gives ID and NAME; blanks around
      // the commas are kept.
      for (const std::string& part : Split(fields, ",")) names.push_back(ReplaceAll(part, "\"", ""));
      SelectedColumnNames = std::move(names);
      // Positions are found from the names when the columns are known (Prepare).
      SelectedColumnIndexes.clear();
    }
  }
}

bool TTableSourceOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  return Schema_->Equals(*o.Schema_) && Table_->Equals(*o.Table_) && TSourceOptions::Equals(other);
}

}  // namespace velmora
