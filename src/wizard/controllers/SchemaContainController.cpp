/*
 * Binds the target side of a table set to its options. CreateView finds the controls, lists the
 * target dictionary's schemas and the tables of the chosen one, and checks the first import-type
 * radio. SaveSessionOptions copies the schema text and the checked radio's text into the container
 * options, and LoadSessionOptions puts them back with view events held. A schema change refills
 * the table list, saves, then notifies; a radio change only saves. Save and load do nothing until
 * SetOptions has found a TSchemaContainOptions.
 */
#include "wizard/controllers/SchemaContainController.h"

#include <QRadioButton>

#include "dbaccess/DBDictionary.h"
#include "wizard/CatalogCall.h"
#include "wizard/WizardSupport.h"

namespace velmora {

void TSchemaContainUIPackage::BindControls(QWidget* owner) {
  Owner_ = owner;
  lblDestSchema = Find<QLabel>(owner, "lblDestSchema");
  cbbDestSchema = Find<QComboBox>(owner, "cbbDestSchema");
  grdTableList = Find<QTableView>(owner, "grdTableList", false);
  rgConvertType = Find<QGroupBox>(owner, "rgConvertType");
}

void TSchemaContainController::SetOptions(TDataConvertModel* model) {
  TDataConvertController::SetOptions(model);
  auto* set = Cast<TNItemDestSetOptions>(model);
  // Container_ stays null when the model is no TNItemDestSetOptions or its container is no
  // TSchemaContainOptions.
  Container_ = set ? Cast<TSchemaContainOptions>(&set->Container()) : nullptr;
}

void TSchemaContainController::CreateView() {
  UI_.BindControls(Package_ ? Package_->Owner() : nullptr);
  TDataConvertView& view = MakeView();
  if (UI_.grdTableList) UI_.grdTableList->setModel(&Tables_);
  // The first radio is checked by default; a group with no radios leaves ImportType empty.
  const auto radios = UI_.rgConvertType->findChildren<QRadioButton*>();
  if (!radios.isEmpty()) radios.first()->setChecked(true);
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
    // A default schema that is not listed falls back to the first listed one, or is typed in when
    // the list is empty. Example: schemas {"a","b"} with default "c" shows "a".
    if (!SelectComboText(UI_.cbbDestSchema, schema)) {
      if (!schemas.empty())
        UI_.cbbDestSchema->setCurrentIndex(0);
      else
        UI_.cbbDestSchema->setEditText(QString::fromStdString(schema));
    }
    // Tables are read for whatever the combo now shows, so this must follow the selection.
    FillTables();
  }
  view.Watch(UI_.cbbDestSchema);
  for (QRadioButton* r : radios) view.Watch(r);
}

void TSchemaContainController::FillTables() {
  TDBDictionary* dict = TargetDictionary();
  if (!dict) return;
  const std::string schema = ComboText(UI_.cbbDestSchema);
  std::vector<std::string> names;
  RunCatalogCall([&] { names = dict->GetTables(schema); });
  Tables_.SetNames(names);
}

// The checked radio's own label, such as "Append", is what is stored as the load type.
std::string TSchemaContainController::ImportType() const {
  for (QRadioButton* r : UI_.rgConvertType->findChildren<QRadioButton*>()) {
    if (r->isChecked()) return r->text().toStdString();
  }
  return {};
}

void TSchemaContainController::HandleViewChange(QObject* sender) {
  // The list is refilled and saved before NotifyChanged, so the options already hold the new
  // schema.
  if (sender == UI_.cbbDestSchema) FillTables();
  SaveSessionOptions();
  if (sender == UI_.cbbDestSchema) NotifyChanged(sender);
}

void TSchemaContainController::SaveSessionOptions() {
  if (!Container_) return;
  Container_->SchemaOptions().Schema = ComboText(UI_.cbbDestSchema);
  Container_->BatchOptions().LoadType = ImportType();
}

void TSchemaContainController::LoadSessionOptions() {
  if (!Container_) return;
  TSuspendEvents quiet(*View_);
  const std::string& schema = Container_->Schema();
  // An empty stored schema keeps the current one; the tables are only reread when the schema
  // really differs.
  if (!schema.empty() && schema != ComboText(UI_.cbbDestSchema)) {
    if (!SelectComboText(UI_.cbbDestSchema, schema)) UI_.cbbDestSchema->setEditText(QString::fromStdString(schema));
    FillTables();
  }
  // Each radio is checked only on an exact text match, so an unknown stored type leaves none
  // checked.
  for (QRadioButton* r : UI_.rgConvertType->findChildren<QRadioButton*>())
    r->setChecked(r->text().toStdString() == Container_->LoadType());
}

}  // namespace velmora
