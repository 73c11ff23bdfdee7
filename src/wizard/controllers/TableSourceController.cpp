/*
 * Drives the single-table source page: a schema combo, a "Show Views" box and a table combo, with
 * an optional sample grid and a button that runs a select on the chosen table. CreateView lists
 * the schemas through ShowSourceSchemas and the tables through FillTables. A schema or view-box
 * change refills the table list, every change is saved into TTableSourceOptions, and NotifyChanged
 * runs once a table is chosen. The sample grid is filled from the sample held in the source
 * options, by AfterRefresh and LoadSessionOptions, not from the combos.
 */
#include "wizard/controllers/TableSourceController.h"

#include "base/TextUtils.h"
#include "dbaccess/DBDictionary.h"
#include "wizard/CatalogCall.h"
#include "wizard/WizardSupport.h"

namespace velmora {

void TTableSourceUIPackage::BindControls(QWidget* owner) {
  Owner_ = owner;
  lblSourceSchema = Find<QLabel>(owner, "lblSourceSchema");
  cbbSourceSchema = Find<QComboBox>(owner, "cbbSourceSchema");
  chkShowViews = Find<QCheckBox>(owner, "chkShowViews");
  lblSourceTable = Find<QLabel>(owner, "lblSourceTable");
  cbbSourceTable = Find<QComboBox>(owner, "cbbSourceTable");
  btnShowSourceTableData = Find<QPushButton>(owner, "btnShowSourceTableData", false);
  grdData = Find<QTableView>(owner, "grdData", false);
}

// The dictionary's CurrentSchema is preferred over its default; a schema that is not listed is
// typed into the edit text.
void ShowSourceSchemas(TDBDictionary& dict, QLabel* label, QComboBox* combo) {
  if (!dict.SupportsSchemas()) {
    // SQLite and the like have no schemas: the check box takes the combo's place.
    label->hide();
    combo->hide();
  }
  std::vector<std::string> schemas;
  std::string schema;
  RunCatalogCall([&] {
    schemas = dict.GetSchemas();
    schema = dict.CurrentSchema.empty() ? dict.GetDefaultSchema() : dict.CurrentSchema;
  });
  FillCombo(combo, schemas);
  if (!SelectComboText(combo, schema)) combo->setEditText(QString::fromStdString(schema));
}

void ShowSourceSample(TSampleGridModel& model, const TSourceOptions& source) {
  // The sample is titled with the origin column names, not with any target names.
  model.SetSample(source.OriginColumnNames, source.SampleRows);
}

TTableSourceController::TTableSourceController() = default;
TTableSourceController::~TTableSourceController() = default;

void TTableSourceController::SetOptions(TDataConvertModel* model) {
  TDataConvertController::SetOptions(model);
  Set_ = Cast<T1ItemSourceSetOptions>(model);
  // Source_ stays null unless the model is a T1ItemSourceSetOptions whose Source is a
  // TTableSourceOptions.
  Source_ = Set_ ? Cast<TTableSourceOptions>(&Set_->Source()) : nullptr;
}

void TTableSourceController::CreateView() {
  UI_.BindControls(Package_ ? Package_->Owner() : nullptr);
  TDataConvertView& view = MakeView();
  if (UI_.grdData) UI_.grdData->setModel(&Sample_);
  if (TDBDictionary* dict = SourceDictionary()) {
    ShowSourceSchemas(*dict, UI_.lblSourceSchema, UI_.cbbSourceSchema);
    FillTables();
    // Cleared so no table starts out chosen.
    UI_.cbbSourceTable->setEditText(QString());
  }
  view.Watch(UI_.cbbSourceSchema);
  view.Watch(UI_.chkShowViews);
  view.Watch(UI_.cbbSourceTable);
  if (UI_.btnShowSourceTableData) {
    QObject::connect(UI_.btnShowSourceTableData, &QPushButton::clicked, UI_.btnShowSourceTableData, [this] {
      std::string table = ComboText(UI_.cbbSourceTable);
      TDBDictionary* dict = SourceDictionary();
      // Nothing runs without a table name, a dictionary and a host.
      if (table.empty() || !dict || !WizardHost()) return;
      WizardHost()->RunSourceQuery(dict->GetSelectSQL(CurrentSchema(), table));
    });
  }
}

// Order: combo text, then the dictionary's CurrentSchema, then its default; empty with no
// dictionary.
std::string TTableSourceController::CurrentSchema() const {
  std::string schema = ComboText(UI_.cbbSourceSchema);
  if (!schema.empty()) return schema;
  TDBDictionary* dict = SourceDictionary();
  if (!dict) return {};
  return dict->CurrentSchema.empty() ? dict->GetDefaultSchema() : dict->CurrentSchema;
}

void TTableSourceController::FillTables() {
  TDBDictionary* dict = SourceDictionary();
  if (!dict) return;
  std::string schema = ComboText(UI_.cbbSourceSchema);
  // The box is read before the catalog call; views are appended after the tables, so they end the
  // list.
  const bool views = UI_.chkShowViews->isChecked();
  std::vector<std::string> names;
  RunCatalogCall([&] {
    if (schema.empty()) schema = dict->CurrentSchema.empty() ? dict->GetDefaultSchema() : dict->CurrentSchema;
    names = dict->GetTables(schema);
    if (views) {
      for (auto& v : dict->GetViews(schema)) names.push_back(v);
    }
  });
  FillCombo(UI_.cbbSourceTable, names);
}

void TTableSourceController::HandleViewChange(QObject* sender) {
  if (sender == UI_.cbbSourceSchema || sender == UI_.chkShowViews) {
    TSuspendEvents quiet(*View_);
    FillTables();
  }
  SaveSessionOptions();
  // Only a chosen table has columns to show and to map.
  if (!ComboText(UI_.cbbSourceTable).empty() || sender == UI_.cbbSourceTable) NotifyChanged(sender);
}

void TTableSourceController::AfterRefresh() {
  if (Source_) ShowSourceSample(Sample_, *Source_);
}

void TTableSourceController::SaveSessionOptions() {
  if (!Source_) return;
  Source_->SetSchema(CurrentSchema());
  // The flag is stored in both option sets, but LoadSessionOptions reads it back from
  // SchemaOptions only.
  Source_->SchemaOptions().ShowViews = UI_.chkShowViews->isChecked();
  Source_->TableOptions().ShowViews = UI_.chkShowViews->isChecked();
  Source_->SetItemName(ComboText(UI_.cbbSourceTable));
}

void TTableSourceController::LoadSessionOptions() {
  if (!Source_) return;
  TSuspendEvents quiet(*View_);
  const std::string& schema = Source_->Schema();
  // An unlisted schema is reported when the combo has entries, and typed in when it has none.
  if (!schema.empty() && !SelectComboText(UI_.cbbSourceSchema, schema)) {
    if (UI_.cbbSourceSchema->count() > 0)
      ShowMessage(UI_.cbbSourceSchema, "Source DB Schema: \"" + schema + "\" not exists.");
    else
      UI_.cbbSourceSchema->setEditText(QString::fromStdString(schema));
  }
  UI_.chkShowViews->setChecked(Source_->SchemaOptions().ShowViews);
  // The tables are refilled after the box is set, so views appear according to the stored flag.
  FillTables();
  const std::string& table = Source_->Table();
  // A missing table is only reported; the combo keeps whatever the refill left.
  if (!table.empty() && !SelectComboText(UI_.cbbSourceTable, table))
    ShowMessage(UI_.cbbSourceTable, "Source DB Table: \"" + table + "\" not exists.");
  ShowSourceSample(Sample_, *Source_);
}

bool TTableSourceController::Validate() {
  // The schema is required only when the combo lists some; a dictionary without schemas passes.
  if (UI_.cbbSourceSchema->count() > 0 && Trim(ComboText(UI_.cbbSourceSchema)).empty()) {
    ShowMessage(UI_.cbbSourceSchema, "choice or input schema name");
    return false;
  }
  if (Trim(ComboText(UI_.cbbSourceTable)).empty()) {
    ShowMessage(UI_.cbbSourceTable, "choice or input table name");
    return false;
  }
  return true;
}

}  // namespace velmora
