/*
 * Lists the source schemas and the tables of the chosen schema, and keeps the ticked tables in the
 * schema choice options. FillTables copies the schema and views flag into the options, refreshes
 * their table list inside a catalog call and hands the names to the grid. Changes to the schema or
 * views flag call FillTables through HandleViewChange, and the ticked tables reach the options
 * only on save or load.
 */
#include "wizard/controllers/SchemaChoiceController.h"

#include "dbaccess/DBDictionary.h"
#include "wizard/CatalogCall.h"
#include "wizard/WizardSupport.h"
#include "wizard/controllers/TableSourceController.h"

namespace velmora {

void TSchemaChoiceUIPackage::BindControls(QWidget* owner) {
  Owner_ = owner;
  lblSourceSchema = Find<QLabel>(owner, "lblSourceSchema");
  cbbSourceSchema = Find<QComboBox>(owner, "cbbSourceSchema");
  chkShowViews = Find<QCheckBox>(owner, "chkShowViews");
  grdTableList = Find<QTableView>(owner, "grdTableList");
  btnSelectAll = Find<QPushButton>(owner, "btnSelectAll");
  btnSelectNone = Find<QPushButton>(owner, "btnSelectNone");
}

void TSchemaChoiceController::SetOptions(TDataConvertModel* model) {
  TDataConvertController::SetOptions(model);
  Set_ = Cast<TNItemSourceSetOptions>(model);
  Choice_ = Set_ ? Cast<TSchemaChoiceOptions>(&Set_->Choice()) : nullptr;
}

void TSchemaChoiceController::CreateView() {
  UI_.BindControls(Package_ ? Package_->Owner() : nullptr);
  TDataConvertView& view = MakeView();
  UI_.grdTableList->setModel(&Tables_);
  // Schemas are listed and tables filled only when a source dictionary is available.
  if (TDBDictionary* dict = SourceDictionary()) {
    ShowSourceSchemas(*dict, UI_.lblSourceSchema, UI_.cbbSourceSchema);
    FillTables();
  }
  view.Watch(UI_.cbbSourceSchema);
  view.Watch(UI_.chkShowViews);
  QObject::connect(UI_.btnSelectAll, &QPushButton::clicked, UI_.btnSelectAll, [this] { Tables_.SetAll(true); });
  QObject::connect(UI_.btnSelectNone, &QPushButton::clicked, UI_.btnSelectNone, [this] { Tables_.SetAll(false); });
}

void TSchemaChoiceController::FillTables() {
  if (!Choice_) return;
  // The options get the combo and checkbox values before the refresh, so the list is for what is
  // shown.
  Choice_->SchemaOptions().Schema = ComboText(UI_.cbbSourceSchema);
  Choice_->SchemaOptions().ShowViews = UI_.chkShowViews->isChecked();
  RunCatalogCall([this] { Choice_->SchemaOptions().Refresh(); });
  Tables_.SetNames(Choice_->SchemaOptions().TableNames);
}

void TSchemaChoiceController::HandleViewChange(QObject*) {
  // A new schema or views flag lists its tables again; the choice reaches
  // the options when the page is left.
  FillTables();
}

void TSchemaChoiceController::SaveSessionOptions() {
  if (!Choice_) return;
  Choice_->SchemaOptions().Schema = ComboText(UI_.cbbSourceSchema);
  Choice_->SchemaOptions().ShowViews = UI_.chkShowViews->isChecked();
  Choice_->ItemsOptions().Items = Tables_.Checked();
}

void TSchemaChoiceController::LoadSessionOptions() {
  if (!Choice_) return;
  TSuspendEvents quiet(*View_);
  // The stored items are copied first, because refilling the grid replaces its rows. CheckExactly
  // ticks them again afterwards, and they are written back to the options.
  std::vector<std::string> items = Choice_->ItemsOptions().Items;
  const std::string schema = Choice_->Schema();
  // A stored schema that is missing from a filled combo is reported; with an empty combo it is
  // typed in as edit text.
  if (!schema.empty() && !SelectComboText(UI_.cbbSourceSchema, schema)) {
    if (UI_.cbbSourceSchema->count() > 0)
      ShowMessage(UI_.cbbSourceSchema, "Source DB Schema: \"" + schema + "\" not exists.");
    else
      UI_.cbbSourceSchema->setEditText(QString::fromStdString(schema));
  }
  UI_.chkShowViews->setChecked(Choice_->SchemaOptions().ShowViews);
  FillTables();
  Tables_.CheckExactly(items);
  Choice_->ItemsOptions().Items = items;
}

bool TSchemaChoiceController::Validate() {
  // At least one table must be ticked.
  if (Tables_.Checked().empty()) {
    ShowMessage(UI_.grdTableList, "Please select items.");
    return false;
  }
  return true;
}

}  // namespace velmora
