/*
 * Loads, saves and serves a table set's choice: a schema sub-model and a sub-model holding the
 * chosen table names, both written to one section. ApplyItem hands the i-th name, together with
 * the schema, to the set's single table-source model before each item is read.
 */
#include "session/models/SourceSetChoiceOptions.h"

#include "base/Exception.h"
#include "session/models/ItemMapItem.h"

namespace velmora {

void TSourceItemsOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  ini::WriteText(file, section, "SelectedItems", ListToText(Items));
}

void TSourceItemsOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  // "SelectedTables" too, as the table map reads it: a file that names its
  // tables so would otherwise load with them mapped but not chosen, and save
  // as a different session.
  std::string value = ini::ReadFirst(file, section, {"SelectedItems", "SelectedTables", "Tables", "Collections"});
  if (!value.empty()) {
    Items = TextToList(value);
    return;
  }
  // No list key gave a value, so the chosen names are taken from the source names of the
  // "TableMaps" pairs, in their order.
  Items.clear();
  for (const TItemMapItem& item : TableMapsFromText(
           file.ReadString(section, "TableMaps"), "in section [" + section + "] of file \"" + file.FileName() + "\"")) {
    Items.push_back(item.SourceName);
  }
}

bool TSourceItemsOptions::Equals(const TDataConvertModel& other) const {
  return Items == SameModel(other, *this).Items;
}

TSchemaChoiceOptions::TSchemaChoiceOptions()
    : Schema_(std::make_unique<TSourceSchemaOptions>()), Items_(std::make_unique<TSourceItemsOptions>()) {}

std::string TSchemaChoiceOptions::GetItem(int i) const {
  // Example: with three tables chosen, GetItem(3) throws and reports the count of 3.
  if (i < 0 || i >= GetItemCount()) {
    throw Exception("TSchemaChoiceOptions.GetItem(" + std::to_string(i) + "): only " + std::to_string(GetItemCount()) +
                    " tables are chosen");
  }
  return Items_->Items[i];
}

int TSchemaChoiceOptions::IndexOfItem(const std::string& name) const {
  for (std::size_t i = 0; i < Items_->Items.size(); ++i) {
    if (Items_->Items[i] == name) return static_cast<int>(i);
  }
  return -1;
}

void TSchemaChoiceOptions::ApplyItem(TSourceOptions& source, int i) {
  auto* table = dynamic_cast<TTableSourceOptions*>(&source);
  // Only a table source can take a schema and a table name; a query source fails here.
  if (!table) throw Exception("TSchemaChoiceOptions.ApplyItem: " + source.ClassName() + " is not a table source");
  table->SetSchema(Schema());
  table->SetItemName(GetItem(i));
}

std::string TSchemaChoiceOptions::GetSetCaption() const {
  // A set without a schema is captioned by the connected database's name, or by an empty string
  // when no side is bound.
  if (!Schema().empty()) return Schema();
  TDatabaseSide* side = SourceSide();
  return side ? side->DatabaseName() : std::string();
}

void TSchemaChoiceOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  Schema_->SaveToFile(file, section);
  Items_->SaveToFile(file, section);
}

void TSchemaChoiceOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  Schema_->LoadFromFile(file, section);
  Items_->LoadFromFile(file, section);
}

bool TSchemaChoiceOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  // The schemas must match, and so must the lists of names, in order.
  return Schema_->Equals(*o.Schema_) && Items_->Equals(*o.Items_);
}

}  // namespace velmora
