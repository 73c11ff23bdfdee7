/*
 * Drives the single-table target page. CreateView lists the target schemas and their tables, fills
 * the four fixed load types and wires the refresh, new-table and optional query buttons.
 * HandleViewChange refills the tables when the schema changes and rebuilds the key list when the
 * table changes; the key combo is shown only for "Update" and "Upsert". Every change is saved into
 * TTableDestOptions, but only schema and table changes are announced. SourceChanged and
 * CreateNewTable need SetSourceOptions; save, load and ViewSql need SetOptions to have found
 * TTableDestOptions.
 */
#include "wizard/controllers/TableDestController.h"

#include "base/TextUtils.h"
#include "dbaccess/DBDictionary.h"
#include "wizard/CreateTableDlg.h"
#include "wizard/CatalogCall.h"
#include "wizard/WizardSupport.h"

namespace velmora {

void TTableDestUIPackage::BindControls(QWidget* owner) {
  Owner_ = owner;
  lblDestSchema = Find<QLabel>(owner, "lblDestSchema");
  cbbDestSchema = Find<QComboBox>(owner, "cbbDestSchema");
  cbbDestTable = Find<QComboBox>(owner, "cbbDestTable");
  btnNewTable = Find<QPushButton>(owner, "btnNewTable");
  btnRefreshTables = Find<QPushButton>(owner, "btnRefreshTables");
  cbbLoadType = Find<QComboBox>(owner, "cbbLoadType");
  lblUpdateKey = Find<QLabel>(owner, "lblUpdateKey");
  cbbUpdateKey = Find<QComboBox>(owner, "cbbUpdateKey");
  btnShowTableData = Find<QPushButton>(owner, "btnShowTableData", false);
  btnShowTableCount = Find<QPushButton>(owner, "btnShowTableCount", false);
}

void TTableDestController::SetOptions(TDataConvertModel* model) {
  TDataConvertController::SetOptions(model);
  Set_ = Cast<TDestSetOptions>(model);
  // Dest_ stays null unless the model is a TDestSetOptions whose Dest is a TTableDestOptions.
  Dest_ = Set_ ? Cast<TTableDestOptions>(&Set_->Dest()) : nullptr;
}

// An empty combo, such as a hidden one on a dictionary without schemas, falls back to the
// dictionary's default; with no dictionary the result is empty.
std::string TTableDestController::Schema() const {
  std::string schema = ComboText(UI_.cbbDestSchema);
  if (!schema.empty()) return schema;
  TDBDictionary* dict = TargetDictionary();
  return dict ? dict->GetDefaultSchema() : std::string();
}

void TTableDestController::CreateView() {
  UI_.BindControls(Package_ ? Package_->Owner() : nullptr);
  TDataConvertView& view = MakeView();
  UI_.cbbLoadType->clear();
  for (const char* t : {"Append", "Replace", "Update", "Upsert"}) UI_.cbbLoadType->addItem(QString::fromLatin1(t));
  UI_.cbbLoadType->setCurrentIndex(0);
  // The key controls start hidden to match index 0, "Append".
  UI_.lblUpdateKey->hide();
  UI_.cbbUpdateKey->hide();
  if (TDBDictionary* dict = TargetDictionary()) {
    if (!dict->SupportsSchemas()) {
      UI_.lblDestSchema->hide();
      UI_.cbbDestSchema->hide();
    }
    std::vector<std::string> schemas;
    std::string schema;
    RunCatalogCall([&] {
      schemas = dict->GetSchemas();
      schema = dict->GetDefaultSchema();
    });
    FillCombo(UI_.cbbDestSchema, schemas);
    if (!SelectComboText(UI_.cbbDestSchema, schema)) {
      if (!schemas.empty())
        UI_.cbbDestSchema->setCurrentIndex(0);
      else
        UI_.cbbDestSchema->setEditText(QString::fromStdString(schema));
    }
    FillTables();
    // The edit text is cleared so no table starts out chosen.
    UI_.cbbDestTable->setEditText(QString());
  }
  view.Watch(UI_.cbbDestSchema);
  view.Watch(UI_.cbbDestTable);
  view.Watch(UI_.cbbLoadType);
  view.Watch(UI_.cbbUpdateKey);
  QObject::connect(UI_.btnRefreshTables, &QPushButton::clicked, UI_.btnRefreshTables, [this] {
    // A kept name that is still listed is chosen again; otherwise SelectTable clears it. Refresh
    // neither saves nor notifies.
    TSuspendEvents quiet(*View_);
    std::string kept = ComboText(UI_.cbbDestTable);
    FillTables();
    SelectTable(kept);
  });
  QObject::connect(UI_.btnNewTable, &QPushButton::clicked, UI_.btnNewTable, [this] {
    // Failures from the dialog or the catalog are shown as a message instead of leaving the slot.
    try {
      CreateNewTable();
    } catch (const std::exception& e) {
      ShowMessage(nullptr, e.what());
    }
  });
  auto showQuery = [this](bool count) {
    std::string table = ComboText(UI_.cbbDestTable);
    TDBDictionary* dict = TargetDictionary();
    // Nothing runs without a table name, a dictionary and a host.
    if (table.empty() || !dict || !WizardHost()) return;
    WizardHost()->RunTargetQuery(count ? dict->GetCountSQL(Schema(), table) : dict->GetSelectSQL(Schema(), table));
  };
  if (UI_.btnShowTableData)
    QObject::connect(UI_.btnShowTableData, &QPushButton::clicked, UI_.btnShowTableData, [showQuery] { showQuery(false); });
  if (UI_.btnShowTableCount)
    QObject::connect(UI_.btnShowTableCount, &QPushButton::clicked, UI_.btnShowTableCount, [showQuery] { showQuery(true); });
}

void TTableDestController::FillTables() {
  TDBDictionary* dict = TargetDictionary();
  if (!dict) return;
  std::string schema = ComboText(UI_.cbbDestSchema);
  std::vector<std::string> names;
  RunCatalogCall([&] {
    // The default schema is fetched inside the catalog call together with the tables.
    if (schema.empty()) schema = dict->GetDefaultSchema();
    names = dict->GetTables(schema);
  });
  FillCombo(UI_.cbbDestTable, names);
}

bool TTableDestController::SelectTable(const std::string& name) {
  // An empty name is never found. A case-exact match is tried first, then one without regard to
  // case, so "Orders" finds "ORDERS".
  bool found = !name.empty() && (SelectComboText(UI_.cbbDestTable, name) || SelectComboText(UI_.cbbDestTable, name, true));
  if (!found) {
    // Clearing both the index and the edit leaves no stale name behind.
    UI_.cbbDestTable->setCurrentIndex(-1);
    UI_.cbbDestTable->setEditText(QString());
  }
  // Keys are rebuilt either way, so a cleared table leaves the key list empty.
  FillUpdateKeys();
  return found;
}

void TTableDestController::FillUpdateKeys() {
  UI_.cbbUpdateKey->clear();
  // Cleared first, so any early return below leaves the list empty.
  UI_.cbbUpdateKey->setEditText(QString());
  std::string table = ComboText(UI_.cbbDestTable);
  TDBDictionary* dict = TargetDictionary();
  if (table.empty() || !dict) return;
  std::vector<std::string> keys;
  // The first occurrence is kept: unique-key columns come first, then the other fields, each only
  // once. Example: keys {id} and fields {id,name} give {id,name}.
  auto add = [&keys](const std::string& n) {
    for (const auto& k : keys) {
      if (k == n) return;
    }
    keys.push_back(n);
  };
  std::string schema = ComboText(UI_.cbbDestSchema);
  try {
    RunCatalogCall([&] {
      if (schema.empty()) schema = dict->GetDefaultSchema();
      for (const auto& k : dict->GetUniqueKeyColumns(schema, table)) add(k);
      for (const auto& f : dict->GetFieldNames(schema, table)) add(f);
    });
  } catch (const std::exception&) {
    return;  // a name typed that is no table yet has no columns to offer
  }
  FillCombo(UI_.cbbUpdateKey, keys);
  // No key is preselected; for "Update" and "Upsert" Validate asks for one.
  UI_.cbbUpdateKey->setCurrentIndex(-1);
  UI_.cbbUpdateKey->setEditText(QString());
}

void TTableDestController::ShowKeyControls() {
  std::string type = ComboText(UI_.cbbLoadType);
  bool key = type == "Update" || type == "Upsert";
  UI_.lblUpdateKey->setVisible(key);
  UI_.cbbUpdateKey->setVisible(key);
}

void TTableDestController::HandleViewChange(QObject* sender) {
  if (sender == UI_.cbbDestSchema) {
    TSuspendEvents quiet(*View_);
    // The current table stays chosen when the new schema has a table by that name.
    std::string kept = ComboText(UI_.cbbDestTable);
    FillTables();
    SelectTable(kept);
  } else if (sender == UI_.cbbDestTable) {
    TSuspendEvents quiet(*View_);
    FillUpdateKeys();
  } else if (sender == UI_.cbbLoadType) {
    ShowKeyControls();
  }
  // The load type and the key are saved here too, although they are not announced.
  SaveSessionOptions();
  // Only a new target table changes the columns to map; the load type and
  // the key are kept without rebuilding the column map.
  if (sender == UI_.cbbDestSchema || sender == UI_.cbbDestTable) NotifyChanged(sender);
}

void TTableDestController::SourceChanged() {
  if (!SourceSet_) return;
  std::string name = SourceSet_->Source().GetItemName();
  {
    TSuspendEvents quiet(*View_);
    // The table is chosen with events held; saving and announcing are done explicitly below.
    SelectTable(name);
  }
  SaveSessionOptions();
  // When the schema has no table named like the source item, nothing is announced.
  if (!ComboText(UI_.cbbDestTable).empty()) NotifyChanged(UI_.cbbDestTable);
}

void TTableDestController::CreateNewTable() {
  if (!SourceSet_) return;
  // The dialog's parent is the page's window; an empty result means nothing was created.
  std::optional<std::string> created =
      CreateTargetTableFor(UI_.Owner() ? UI_.Owner()->window() : nullptr, SourceSet_->Source(), Schema());
  if (!created) return;
  {
    TSuspendEvents quiet(*View_);
    // The tables are reread so the new one is listed before it is selected.
    FillTables();
    SelectTable(*created);
  }
  SaveSessionOptions();
  NotifyChanged(UI_.cbbDestTable);
}

std::string TTableDestController::ViewSql() const {
  TDBDictionary* dict = TargetDictionary();
  // Built from the saved options, not the combos, so it follows the last save.
  if (!dict || !Dest_ || Dest_->Table().empty()) return {};
  return dict->GetSelectSQL(Dest_->Schema(), Dest_->Table());
}

void TTableDestController::SaveSessionOptions() {
  if (!Dest_) return;
  Dest_->SetSchema(Schema());
  // The table name is trimmed; the schema uses Schema()'s default fallback.
  Dest_->SetTable(Trim(ComboText(UI_.cbbDestTable)));
  Dest_->TableOptions().LoadType = ComboText(UI_.cbbLoadType);
  Dest_->TableOptions().UpdateKey = ComboText(UI_.cbbUpdateKey);
}

void TTableDestController::LoadSessionOptions() {
  if (!Dest_) return;
  TSuspendEvents quiet(*View_);
  std::string schema = Dest_->Schema();
  // The table list is reread only when the stored schema differs from the one shown.
  if (!schema.empty() && schema != ComboText(UI_.cbbDestSchema)) {
    if (!SelectComboText(UI_.cbbDestSchema, schema)) UI_.cbbDestSchema->setEditText(QString::fromStdString(schema));
    FillTables();
  }
  SelectTable(Dest_->Table());
  // An unknown or empty stored load type falls back to "Append".
  if (!SelectComboText(UI_.cbbLoadType, Dest_->TableOptions().LoadType)) UI_.cbbLoadType->setCurrentIndex(0);
  // Visibility must follow the restored load type, so this comes after it.
  ShowKeyControls();
  const std::string& key = Dest_->TableOptions().UpdateKey;
  // SelectTable has just rebuilt the keys; a stored key not among them, as for a table without
  // columns, is typed in.
  if (!SelectComboText(UI_.cbbUpdateKey, key)) UI_.cbbUpdateKey->setEditText(QString::fromStdString(key));
}

bool TTableDestController::Validate() {
  // The table is always required, the key only for "Update" and "Upsert".
  if (Trim(ComboText(UI_.cbbDestTable)).empty()) {
    ShowMessage(UI_.cbbDestTable, "select table name");
    return false;
  }
  std::string type = Trim(ComboText(UI_.cbbLoadType));
  if (type.empty()) {
    ShowMessage(UI_.cbbLoadType, "select load type");
    return false;
  }
  if ((type == "Update" || type == "Upsert") && Trim(ComboText(UI_.cbbUpdateKey)).empty()) {
    ShowMessage(UI_.cbbUpdateKey, "select update key");
    return false;
  }
  return true;
}

}  // namespace velmora
