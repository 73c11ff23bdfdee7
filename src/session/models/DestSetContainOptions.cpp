/*
 * Schema containers for a set of tables. TDestBatchDBOptions holds the load type for the whole
 * set. TSchemaContainOptions pairs that load type with a schema model, lists the schema's existing
 * tables through the bound target side, and points a table destination at each item. Refresh must
 * run before IsNewItem, because IsNewItem only looks at the cached TableNames. ApplyItem relies on
 * both of them.
 */
#include "session/models/DestSetContainOptions.h"

#include "base/Exception.h"

namespace velmora {

std::string TDestSetContainOptions::MapItemName(const std::string& name) const {
  // The backslashes are replaced first, then the slashes: "a\b/c" becomes "a_b_c".
  return ReplaceAll(ReplaceAll(name, "\\", "_"), "/", "_");
}

void TDestBatchDBOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  ini::WriteText(file, section, "LoadType", LoadType);
}

void TDestBatchDBOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  // The value is trimmed, so " 1 " also reads as "Append". The comparisons below are
  // case-sensitive.
  std::string value = Trim(file.ReadString(section, "LoadType"));
  if (value == "0") {
    LoadType = "Replace";
  } else if (value == "1") {
    LoadType = "Append";
  } else if (value.empty()) {
    LoadType = "Replace";
  } else if (value == "Replace" || value == "Append" || value == TDestTableOptions::kStructOnly) {
    LoadType = value;
  } else {
    throw EInputError("Invalid value \"" + value + "\" of key \"LoadType\" in section [" + section + "] of file \"" +
                      file.FileName() + "\": \"Replace\", \"Append\" or \"Struct Only\" expected");
  }
}

bool TDestBatchDBOptions::Equals(const TDataConvertModel& other) const {
  return LoadType == SameModel(other, *this).LoadType;
}

TSchemaContainOptions::TSchemaContainOptions()
    : Schema_(std::make_unique<TDestSchemaOptions>()), Batch_(std::make_unique<TDestBatchDBOptions>()) {}

void TSchemaContainOptions::Refresh() {
  // Without a bound target side, TableNames is left as it was, so names that were set directly
  // stay.
  if (TDatabaseSide* side = TargetSide()) TableNames = side->TableNames(Schema(), false);
}

bool TSchemaContainOptions::IsNewItem(const std::string& name) const {
  for (const std::string& table : TableNames) {
    if (table == name) return false;
  }
  // Where case tells tables apart, "order" existing does not make "Order" exist.
  TDatabaseSide* side = TargetSide();
  // With no side bound, the case-insensitive pass below still runs.
  if (side && !side->NamesIgnoreCase()) return true;
  for (const std::string& table : TableNames) {
    if (SameText(table, name)) return false;
  }
  return true;
}

void TSchemaContainOptions::ApplyItem(TDestOptions& dest, const TItemMapItem& item) {
  auto* table = dynamic_cast<TTableDestOptions*>(&dest);
  if (!table) throw Exception("TSchemaContainOptions.ApplyItem: " + dest.ClassName() + " is not a table destination");
  // The schema and the mapped table are set before IsNewItem, so the check sees the name the table
  // will really have, e.g. "dbo/Orders" is checked as "dbo_Orders".
  table->SetSchema(Schema());
  table->SetTable(MapItemName(item.DestName));
  table->TableOptions().LoadType = LoadType();
  table->ClearFields();
  // A table still to be created has no columns to read yet.
  if (IsNewItem(table->Table())) {
    table->SetTableColumns({});
  } else {
    table->Refresh();
  }
}

std::string TSchemaContainOptions::GetSetCaption() const {
  // A schema name wins. Otherwise the caption is the database name, or "" with no bound side.
  if (!Schema().empty()) return Schema();
  TDatabaseSide* side = TargetSide();
  return side ? side->DatabaseName() : std::string();
}

void TSchemaContainOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  // Both submodels write into the same section, so their keys must not collide.
  Schema_->SaveToFile(file, section);
  Batch_->SaveToFile(file, section);
}

void TSchemaContainOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  Schema_->LoadFromFile(file, section);
  Batch_->LoadFromFile(file, section);
}

bool TSchemaContainOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  return Schema_->Equals(*o.Schema_) && Batch_->Equals(*o.Batch_);
}

}  // namespace velmora
