/*
 * Pairs each chosen source table with a target table and keeps, in TTableItemMapDestColumnOptions,
 * a column-mapping text per source table name. Container and Choice dig the target schema and the
 * source choice out of the options, returning null when the set types differ, and every caller
 * checks for that. A change on either side refills the target tables, lets the grid pick
 * destinations by cleaned name, stores fresh automatic maps and saves the rows; loading restores
 * the stored rows and adds maps only where none exist. ConfigFields edits one pair's map in a
 * dialog, Validate checks the rows and each stored map, and AfterRun resolves "To Be Created" rows
 * to tables the run made.
 */
#include "wizard/controllers/ItemMapController.h"

#include <QHeaderView>

#include "base/DBGlobalStore.h"
#include "base/TextUtils.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/dialogs/Prompter.h"
#include "schema/TableCreator.h"
#include "session/models/DatabaseSide.h"
#include "session/models/DestSetContainOptions.h"
#include "session/models/SourceSetChoiceOptions.h"
#include "wizard/CatalogCall.h"
#include "wizard/WizardSupport.h"
#include "wizard/models/ComboDelegate.h"
#include "wizard/pages/MapFieldsDlg.h"

namespace velmora {

namespace {
// Null unless the options hold an n-item destination set whose container is a schema container.
TSchemaContainOptions* Container(TItemMapOptions* options) {
  auto* set = options ? dynamic_cast<TNItemDestSetOptions*>(options->DestSet()) : nullptr;
  return set ? dynamic_cast<TSchemaContainOptions*>(&set->Container()) : nullptr;
}
TSchemaChoiceOptions* Choice(TItemMapOptions* options) {
  auto* set = options ? dynamic_cast<TNItemSourceSetOptions*>(options->SourceSet()) : nullptr;
  return set ? dynamic_cast<TSchemaChoiceOptions*>(&set->Choice()) : nullptr;
}
}  // namespace

void TItemMapUIPackage::BindControls(QWidget* owner) {
  Owner_ = owner;
  grdTables = Find<QTableView>(owner, "grdTables");
  btnSelectAll = Find<QPushButton>(owner, "btnSelectAll");
  btnSelectNone = Find<QPushButton>(owner, "btnSelectNone");
}

void TNToNItemMapController::SetOptions(TDataConvertModel* model) {
  TDataConvertController::SetOptions(model);
  Options_ = Cast<TNToNItemMapOptions>(model);
  // A null Maps_ turns StoreAutoMaps into a no-op, and a mapping accepted in ConfigFields is then
  // dropped.
  Maps_ = Options_ ? dynamic_cast<TTableItemMapDestColumnOptions*>(&Options_->DestColumns()) : nullptr;
}

void TNToNItemMapController::CreateView() {
  UI_.BindControls(Package_ ? Package_->Owner() : nullptr);
  TDataConvertView& view = MakeView();
  UI_.grdTables->setModel(&Grid_);
  UI_.grdTables->setItemDelegateForColumn(TItemMapModel::colDest, new TComboDelegate(false, UI_.grdTables));
  // Result and row counts are not shown on this page.
  UI_.grdTables->setColumnHidden(TItemMapModel::colResult, true);
  UI_.grdTables->setColumnHidden(TItemMapModel::colRows, true);
  UI_.grdTables->horizontalHeader()->setStretchLastSection(true);
  view.Watch(&Grid_, UI_.grdTables);
  // A click on the Fields column opens the column map for that row.
  QObject::connect(UI_.grdTables, &QTableView::clicked, UI_.grdTables, [this](const QModelIndex& index) {
    if (index.column() == TItemMapModel::colFields) ConfigFields(index.row());
  });
  QObject::connect(UI_.btnSelectAll, &QPushButton::clicked, UI_.btnSelectAll, [this] { Grid_.SetAll(true); });
  QObject::connect(UI_.btnSelectNone, &QPushButton::clicked, UI_.btnSelectNone, [this] { Grid_.SetAll(false); });
}

// Cleans the name the way the target kind's table creator does. With no target factory, or when
// making or using the creator throws, the name comes back unchanged.
std::string TNToNItemMapController::NormalizeName(const std::string& name) const {
  if (!DestDBObjectFactory) return name;
  try {
    return CreateTableCreator(DestDBObjectFactory->GetKind())->CleanTableName(name);
  } catch (const std::exception&) {
    return name;
  }
}

void TNToNItemMapController::FillDestTables() {
  TSchemaContainOptions* container = Container(Options_);
  if (!container) return;
  // The container's table list is refreshed inside a catalog call before the grid copies it.
  RunCatalogCall([container] { container->Refresh(); });
  Grid_.SetDestTables(container->TableNames);
}

std::vector<std::string> TNToNItemMapController::SourceColumns(const std::string& table) const {
  TDatabaseSide* side = SourceSide();
  TSchemaChoiceOptions* choice = Choice(Options_);
  if (!side || !choice) return {};
  return ColumnNames(side->TableColumns(choice->Schema(), table));
}

std::vector<std::string> TNToNItemMapController::TargetColumns(const std::string& table) const {
  TDatabaseSide* side = TargetSide();
  TSchemaContainOptions* container = Container(Options_);
  if (!side || !container) return {};
  return ColumnNames(side->TableColumns(container->Schema(), table));
}

// at() throws for a row outside the grid. Both column lists are read in one catalog call. No
// sample and no advisor are passed, so no formats are proposed, and true drops pairings by
// position whenever some names match.
TFieldMapper TNToNItemMapController::AutoMapRow(int row) const {
  const auto& r = Grid_.Rows().at(static_cast<std::size_t>(row));
  std::vector<std::string> sources;
  std::vector<std::string> targets;
  const std::string dest = Grid_.ExistingDest(row);
  RunCatalogCall([&] {
    targets = TargetColumns(dest);
    sources = SourceColumns(r.Source);
  });
  return AutoMapColumns(sources, targets, {}, nullptr, nullptr, true);
}

// Maps are keyed by source name, so rows with the same source share one map. Rows without an
// existing target are skipped. An exception while reading columns leaves that source's stored text
// as it was: empty when it had none, and the older map when it is being replaced.
void TNToNItemMapController::StoreAutoMaps(bool onlyMissing) {
  if (!Maps_) return;
  for (int i = 0; i < Grid_.rowCount(); ++i) {
    if (Grid_.ExistingDest(i).empty()) continue;
    const std::string& source = Grid_.Rows()[static_cast<std::size_t>(i)].Source;
    if (onlyMissing && !Maps_->FieldsMapOf(source).empty()) continue;
    try {
      Maps_->SetFieldsMap(source, AutoMapRow(i).ToMappingText());
    } catch (const std::exception&) {
      // A table that cannot be read keeps no mapping; validation names it.
    }
  }
}

std::string TNToNItemMapController::StoredMap(const std::string& source) const {
  return Maps_ ? Maps_->FieldsMapOf(source) : std::string();
}

// Order matters: rows first, then the target tables that AutoDestinations matches against, then
// maps for rows that now have an existing target, then a save. Passing false replaces maps the
// person edited.
void TNToNItemMapController::SourceChanged() {
  TSchemaChoiceOptions* choice = Choice(Options_);
  if (!choice) return;
  TSuspendEvents quiet(*View_);
  Grid_.SetSources(choice->GetItems());
  FillDestTables();
  Grid_.AutoDestinations([this](const std::string& n) { return NormalizeName(n); });
  StoreAutoMaps(false);
  SaveSessionOptions();
}

void TNToNItemMapController::DestChanged() {
  TSuspendEvents quiet(*View_);
  FillDestTables();
  Grid_.AutoDestinations([this](const std::string& n) { return NormalizeName(n); });
  StoreAutoMaps(false);
  SaveSessionOptions();
}

void TNToNItemMapController::SaveSessionOptions() {
  if (Options_) Options_->Items = Grid_.Items();
}

// The stored items are copied before the rows are rebuilt and applied once the target tables are
// known. Passing true keeps every mapping already stored and only fills the gaps.
void TNToNItemMapController::LoadSessionOptions() {
  if (!Options_) return;
  TSuspendEvents quiet(*View_);
  std::vector<TItemMapItem> stored = Options_->Items;
  TSchemaChoiceOptions* choice = Choice(Options_);
  Grid_.SetSources(choice ? choice->GetItems() : std::vector<std::string>());
  FillDestTables();
  Grid_.LoadItems(stored);
  StoreAutoMaps(true);
}

void TNToNItemMapController::ConfigFields(int row) {
  // Rows outside the grid are ignored; a row with no existing target gets a message instead of the
  // dialog.
  if (row < 0 || row >= Grid_.rowCount()) return;
  if (Grid_.ExistingDest(row).empty()) {
    ShowMessage(UI_.grdTables, "You need choice a destination item before config fields.");
    return;
  }
  const std::string source = Grid_.Rows()[static_cast<std::size_t>(row)].Source;
  std::vector<std::string> targets = TargetColumns(Grid_.ExistingDest(row));
  std::string text = StoredMap(source);
  // Stored text is read against the target's current columns; without it the pair is matched
  // automatically. TargetColumns is set afterwards in both cases, so the dialog offers the current
  // table's columns.
  TFieldMapper mapper = text.empty() ? AutoMapRow(row) : TFieldMapper::FromMappingText(text, targets);
  mapper.TargetColumns = targets;
  TMapFieldsDlg dialog(UI_.grdTables ? UI_.grdTables->window() : nullptr);
  dialog.SetMapper(std::move(mapper), TFormatAdvisor().Choices());
  // Stores the mapping only on OK; Cancel leaves the stored text as it was.
  if (RunModal(dialog) == QDialog::Accepted && Maps_) Maps_->SetFieldsMap(source, dialog.Grid().Mapper().ToMappingText());
}

// Checks in order: the grid's own check, then for each ticked row with an existing target, that a
// map is stored and parses, and that every included field has both a source and a target. Then
// TFieldMapper::Check runs with no key. The first problem selects its row and stops. Messages
// count from one, so row 0 with source "T" and no map says "please config table #1 T fields".
bool TNToNItemMapController::Validate() {
  auto select = [this](int row, const std::string& message) {
    if (row >= 0 && row < Grid_.rowCount()) UI_.grdTables->selectRow(row);
    ShowMessage(UI_.grdTables, message);
    return false;
  };
  if (auto problem = Grid_.Check()) return select(problem->Row, problem->Message);
  for (int i = 0; i < Grid_.rowCount(); ++i) {
    const auto& r = Grid_.Rows()[static_cast<std::size_t>(i)];
    if (!r.Included || Grid_.ExistingDest(i).empty()) continue;
    const std::string head = "please config table #" + std::to_string(i + 1) + " " + r.Source;
    std::string text = StoredMap(r.Source);
    if (text.empty()) return select(i, head + " fields");
    std::vector<TFieldMapRow> rows;
    try {
      // The empty target list is enough here because only the parsed rows are used.
      rows = TFieldMapper::FromMappingText(text, {}).Rows;
    } catch (const std::exception& e) {
      return select(i, head + " fields: " + e.what());
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (rows[k].Included && (Trim(rows[k].Source).empty() || Trim(rows[k].Target).empty()))
        return select(i, head + " field #" + std::to_string(k + 1) + " " + rows[k].Source);
    }
    // A stored mapping gets the column map's checks too: two columns into
    // one target column would make the run fail or lose a column.
    TFieldMapper check;
    check.Rows = rows;
    if (auto problem = check.Check(true)) return select(i, head + " " + problem->Message);
  }
  return true;
}

// Reloads the target tables, then for each ticked "To Be Created" row looks for a table named like
// the source, first as typed and then cleaned, case-insensitively. The first hit becomes the row's
// destination; rows with no hit stay as they are.
void TNToNItemMapController::AfterRun() {
  TSuspendEvents quiet(*View_);
  FillDestTables();
  for (int i = 0; i < Grid_.rowCount(); ++i) {
    const auto& r = Grid_.Rows()[static_cast<std::size_t>(i)];
    if (!r.Included || !SameText(r.Dest, kToBeCreated)) continue;
    for (const std::string& candidate : {r.Source, NormalizeName(r.Source)}) {
      bool found = false;
      for (const std::string& t : Grid_.DestTables()) {
        if (SameText(t, candidate)) {
          Grid_.SetCreatedDest(i, t);
          found = true;
          break;
        }
      }
      if (found) break;
    }
  }
}

std::string TNToNItemMapController::LastTarget() const {
  std::string last;
  for (int i = 0; i < Grid_.rowCount(); ++i) {
    const auto& r = Grid_.Rows()[static_cast<std::size_t>(i)];
    // The last ticked row wins, and a "To Be Created" row reports its source name.
    if (r.Included) last = SameText(r.Dest, kToBeCreated) ? r.Source : r.Dest;
  }
  return last;
}

}  // namespace velmora
