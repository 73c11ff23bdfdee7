/*
 * Column models for copying a set of tables into a schema. The source model fills the pair list it
 * shares with the item map. For each item, the destination model works in four steps. MapDestName
 * decides whether the target exists and records a TCreateTableRequest. StoreOrApplyFieldMap builds
 * or applies the column mapping. CreateDestItem creates the table, and CreateDestIndexes runs the
 * creating command's index step after the rows are loaded. IsNewTable, Pending_ and Command_ carry
 * state between these calls, so the calls must run in that order for each item.
 */
#include "session/models/ItemMapColumnOptions.h"

#include "base/DBGlobalStore.h"
#include "base/Exception.h"
#include "base/Log.h"
#include "dbaccess/DBObjectFactory.h"
#include "schema/DestTableCreation.h"
#include "session/FieldsMapStringTranslator.h"
#include "session/models/QuerySourceOptions.h"
#include "session/models/TableDestOptions.h"
#include "session/models/TableSourceOptions.h"

namespace velmora {

// Defined here, where TCreateDestTableCommand is a complete type, so that the unique_ptr member
// can destroy it.
TTableItemMapDestColumnOptions::TTableItemMapDestColumnOptions() = default;
TTableItemMapDestColumnOptions::~TTableItemMapDestColumnOptions() = default;

void TItemMapSourceColumnOptions::FillItems(const std::vector<std::string>& names) {
  // Without a shared list, the call does nothing.
  if (!Items_) return;
  Items_->clear();
  for (const std::string& name : names) Items_->push_back({true, name, ""});
}

void TTableItemMapSourceColumnOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  std::string value = ini::ReadFirst(file, section, {"SelectedItems", "SelectedTables", "Tables"});
  // When none of the keys is found, or the value is empty, the pair list is left empty.
  FillItems(value.empty() ? std::vector<std::string>() : TextToList(value));
}

std::string TItemMapDestColumnOptions::GetDestName(int i) const {
  // Both negative and past-end indexes give "", e.g. i = 3 with three pairs.
  if (!Items_ || i < 0 || static_cast<std::size_t>(i) >= Items_->size()) return {};
  return (*Items_)[i].DestName;
}

std::string TTableItemMapDestColumnOptions::FieldsMapOf(const std::string& sourceName) const {
  for (const auto& [name, text] : FieldsMaps) {
    // The match ignores case, and the first matching entry wins.
    if (SameText(name, sourceName)) return text;
  }
  return {};
}

void TTableItemMapDestColumnOptions::SetFieldsMap(const std::string& sourceName, const std::string& text) {
  for (auto& [name, value] : FieldsMaps) {
    if (SameText(name, sourceName)) {
      value = text;
      return;
    }
  }
  // A new source name is appended, which keeps the stored order.
  FieldsMaps.emplace_back(sourceName, text);
}

void TTableItemMapDestColumnOptions::StoreOrApplyFieldMap(const std::string& sourceName) {
  Command_.reset();  // indexes belong to the table of the previous item
  if (!SourceSet_ || !DestSet_)
    throw Exception("TTableItemMapDestColumnOptions.StoreOrApplyFieldMap: no source or destination set");
  TSourceOptions& source = SourceSet_->Source();
  TDestOptions& dest = DestSet_->Dest();
  if (IsNewTable) {
    // A new table takes every source column, so all of them are chosen first.
    source.ChooseAll();
    if (auto* table = dynamic_cast<TTableDestOptions*>(&dest)) {
      // The new table gets the source's columns, position for position.
      std::vector<TColumnInfo> columns = Pending_.SourceColumns;
      // Pending_.SourceColumns is empty when MapDestName had no source side. In that case the
      // origin column names alone are used, each with type ftUnknown.
      if (columns.empty()) {
        for (const std::string& name : source.OriginColumnNames) columns.push_back({name, "", ftUnknown});
      }
      table->SetTableColumns(std::move(columns));
    }
    dest.ClearFields();
    dest.AddAllDestFields();
    // Any mapping stored earlier under this source name is replaced by the one built here.
    SetFieldsMap(sourceName, TFieldsMapStringTranslator(source, dest).ToMappingText());
    return;
  }
  std::string text = FieldsMapOf(sourceName);
  // With no stored mapping, both models stay as the destination's refresh left them.
  if (text.empty()) return;
  TFieldsMapStringTranslator(source, dest).FromMappingText(text);
  // A map that leaves every column out would leave the item with no
  // chosen column, which the run reads as "no map" and copies every column.
  if (source.SelectedColumnIndexes.empty()) {
    throw Exception("The column map of " + sourceName + " in \"FieldsMaps\" leaves every column out\r\n"
                    "please select table fields.");
  }
}

std::string TTableItemMapDestColumnOptions::MapDestName(const std::string& name) {
  // Reset first so that a previous item's new-table state cannot carry over, even on the early
  // return below.
  IsNewTable = false;
  Pending_ = {};
  auto* set = dynamic_cast<TNItemDestSetOptions*>(DestSet_);
  // Only a container-backed destination can hold new tables, so a single target's name is returned
  // unchanged.
  if (!set) return name;
  TDestSetContainOptions& container = set->Container();
  // The refresh means a table created for an earlier item is already listed as existing.
  container.Refresh();
  if (!container.IsNewItem(name)) return name;
  IsNewTable = true;
  if (auto* schema = dynamic_cast<TSchemaContainOptions*>(&container)) Pending_.TargetSchema = schema->Schema();
  Pending_.TargetTable = name;
  if (SourceSet_) {
    TSourceOptions& source = SourceSet_->Source();
    Pending_.SourceKind = source.SourceKind();
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&source)) {
      Pending_.SourceSchema = table->Schema();
      Pending_.SourceTable = table->Table();
    } else if (auto* query = dynamic_cast<TQuerySourceOptions*>(&source)) {
      Pending_.SourceSql = query->ReaderSql();
    }
    // The column structure is read only when a source side is bound.
    if (SourceSide()) {
      source.FillTableStruct();
      Pending_.SourceColumns = source.TableStruct;
    }
  }
  return name;
}

void TTableItemMapDestColumnOptions::CreateDestItem() {
  if (!IsNewTable) return;
  // For example, schema "S" and table "T" give "S.T"; an empty schema gives just "T".
  std::string target = (Pending_.TargetSchema.empty() ? "" : Pending_.TargetSchema + ".") + Pending_.TargetTable;
  std::string context = "Cannot create the target table " + target;
  TDBObjectFactory* dest = DestDBObjectFactory;
  TDBObjectFactory* source = SourceDBObjectFactory;
  if (!dest || !dest->GetConnection().Connected()) throw Exception(context + ": the target database is not logged on");
  std::string created;
  auto command = std::make_unique<TCreateDestTableCommand>(dest->GetSqlExecutor(), dest->GetKind());
  try {
    // A query has no source table to copy, so each column's field type is turned into a column
    // type of the target kind.
    if (Pending_.SourceKind == "Query") {
      TNameValueList fields;
      for (const TColumnInfo& c : Pending_.SourceColumns) fields.SetValue(c.Name, FieldTypeName(c.FieldType));
      TTableCreateHelper helper;
      helper.BuildFieldTypes(fields, dest->GetKind());
      created = command->CreateFromFieldList(Pending_.TargetSchema, Pending_.TargetTable, helper.FieldColumnTypes);
    } else {
      if (!source || !source->GetConnection().Connected()) throw Exception("the source database is not logged on");
      // Otherwise the source table's description is taken from the source dictionary and
      // translated for the target kind and server version.
      created = command->CreateFromSourceTable(source->GetDictionary(), source->GetKind(), Pending_.SourceSchema,
                                               Pending_.TargetTable, Pending_.TargetSchema, Pending_.SourceTable,
                                               dest->GetConnection().ServerVersion());
    }
  } catch (const std::exception& e) {
    // Any failure is rethrown with the target table named in the message.
    throw Exception(WithContext(context, e));
  }
  // The command is kept for CreationNotes and for CreateDestIndexes once the rows are loaded.
  Command_ = std::move(command);
  TLog::Logger().Info("Created target table " + target);
  // Cleared so that a second call for the same item does not create the table again.
  IsNewTable = false;
  if (DestSet_) {
    if (auto* table = dynamic_cast<TTableDestOptions*>(&DestSet_->Dest())) {
      // The command may return the name it really created. An empty result keeps the name that was
      // set earlier.
      if (!created.empty()) table->SetTable(created);
      table->Refresh();
    }
    // Refreshing the container lets later items mapped to this name see the table as existing.
    if (auto* set = dynamic_cast<TNItemDestSetOptions*>(DestSet_)) set->Container().Refresh();
  }
}

const std::vector<std::string>& TTableItemMapDestColumnOptions::CreationNotes() const {
  static const std::vector<std::string> none;
  // Returns an empty static list when no table was created for the current item.
  return Command_ ? Command_->Notes() : none;
}

void TTableItemMapDestColumnOptions::CreateDestIndexes() {
  if (!Command_) return;
  // The command is moved out first, so the indexes run at most once per creation. The command is
  // destroyed when this method returns or throws, and CreationNotes is empty afterwards.
  std::unique_ptr<TCreateDestTableCommand> command = std::move(Command_);
  command->CreateIndexes();
}

void TTableItemMapDestColumnOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  std::string maps = Items_ ? TableMapsToText(*Items_) : std::string();
  // An empty "TableMaps" reads back as "every chosen table": a session whose
  // pairs were all left out (loading keeps only selected pairs) is written as
  // one unselected pair, so that it still copies nothing when it is reopened.
  if (Items_ && maps.empty() && SourceSet_ && SourceSet_->GetItemCount() > 0) maps = "0;;";
  ini::WriteText(file, section, "TableMaps", maps);
  std::vector<std::string> items;
  // Each entry is written as sourceName=mappingText.
  for (const auto& [name, text] : FieldsMaps) items.push_back(name + "=" + text);
  ini::WriteText(file, section, "FieldsMaps", ListToText(items));
}

void TTableItemMapDestColumnOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  std::string where = "in section [" + section + "] of file \"" + file.FileName() + "\"";
  std::string maps = file.ReadString(section, "TableMaps");
  // Without "TableMaps" (a file written by hand) the pairs made from the
  // chosen tables stay.
  if (Items_ && !Trim(maps).empty()) *Items_ = TableMapsFromText(maps, where);
  FieldsMaps.clear();
  std::string value = file.ReadString(section, "FieldsMaps");
  // Older files used "#" where ";" now appears; they are recognised by having no ";" at all.
  if (value.find(';') == std::string::npos) value = ReplaceAll(value, "#", ";");
  for (const std::string& item : ini::SplitQuotedCommas(value)) {
    if (Trim(item).empty()) continue;
    // The item is split at the first "=", so the mapping text itself may contain "=".
    auto eq = item.find('=');
    if (eq == std::string::npos) {
      throw EInputError("Invalid item \"" + item + "\" of key \"FieldsMaps\" " + where +
                        ": expected source table=column mapping");
    }
    FieldsMaps.emplace_back(item.substr(0, eq), item.substr(eq + 1));
  }
}

bool TTableItemMapDestColumnOptions::Equals(const TDataConvertModel& other) const {
  // Table pairs are not compared here; the item map compares them.
  return FieldsMaps == SameModel(other, *this).FieldsMaps;
}

}  // namespace velmora
