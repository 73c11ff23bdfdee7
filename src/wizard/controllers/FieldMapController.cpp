/*
 * Binds the column map page's controls, builds a date-format advisor for the target kind, and
 * matches source columns to target columns. AutoMapColumns wraps TFieldMapper::AutoMap: it can
 * drop the pairings made by position alone, and it fills a proposed format for each mapped row
 * from the sample rows. The table controller wires its grid and combo delegates in CreateView,
 * matches again when the source or target changes, and rebuilds the grid from the destination's
 * stored entries on load. It writes the grid back on save, and Validate selects the offending row
 * before warning. Until SetModels gives both sides, Source() or Dest_ is null and the handlers
 * return early.
 */
#include "wizard/controllers/FieldMapController.h"

#include <QHeaderView>

#include "base/DBGlobalStore.h"
#include "base/TextUtils.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/dialogs/Prompter.h"
#include "engine/parsing/DateFormatParser.h"
#include "wizard/CatalogCall.h"
#include "wizard/models/ComboDelegate.h"

namespace velmora {

void TFieldMapUIPackage::BindControls(QWidget* owner) {
  Owner_ = owner;
  grdFields = Find<QTableView>(owner, "grdFields");
  btnSelectAll = Find<QPushButton>(owner, "btnSelectAll");
  btnSelectNone = Find<QPushButton>(owner, "btnSelectNone");
}

// With no target factory the kind is empty. If building the parser throws, Parser_ stays null;
// then Propose returns "" for every column and Choices returns an empty list, which hides the
// format column.
TFormatAdvisor::TFormatAdvisor() {
  std::string kind = DestDBObjectFactory ? DestDBObjectFactory->GetKind() : std::string();
  try {
    Parser_ = CreateDateFormatParser(kind);
  } catch (const std::exception&) {
    Parser_.reset();  // no parser: nothing is proposed
  }
}

TFormatAdvisor::~TFormatAdvisor() = default;

// A missing parser, or a target column that takes no date format, ends the proposal here with "".
std::string TFormatAdvisor::Propose(const TTableDestOptions& dest, const std::string& target, const TSampleRows& rows,
                                    std::size_t column) const {
  if (!Parser_ || !dest.AcceptsDateFormat(target)) return {};
  // Gathers the column's non-empty values as one-column rows, skipping rows too short to have the
  // column. For example, rows {"a","x"}, {"b"} and {"c",""} with column 1 give the single value
  // "x".
  TSampleRows values;
  for (const auto& row : rows) {
    if (column < row.size() && !row[column].empty()) values.push_back({row[column]});
  }
  if (values.empty()) return {};
  // The detector reads column 0 of the gathered rows, and its kCannotDetect answer becomes "", so
  // callers see no proposal.
  std::string format = Parser_->DetectColumnFormat(values, 0);
  return SameText(format, TDateFormatParserIntf::kCannotDetect) ? std::string() : format;
}

std::vector<std::string> TFormatAdvisor::Choices() const {
  // Only the concrete TDateFormatParser lists choices; any other parser gives none.
  auto* parser = dynamic_cast<TDateFormatParser*>(Parser_.get());
  return parser ? parser->FormatChoices() : std::vector<std::string>();
}

std::vector<std::string> ColumnNames(const std::vector<TColumnInfo>& columns) {
  std::vector<std::string> out;
  for (const auto& c : columns) out.push_back(c.Name);
  return out;
}

TFieldMapper AutoMapColumns(const std::vector<std::string>& sources, const std::vector<std::string>& targets,
                            const TSampleRows& sample, const TTableDestOptions* dest, const TFormatAdvisor* advisor,
                            bool positionOnlyWhenNoneByName) {
  TFieldMapper m = TFieldMapper::AutoMap(sources, targets);
  // Only runs when the flag is set, there are targets and the counts are equal. A row counts as
  // matched by name when its target equals the trimmed source name, case-insensitively, or that
  // name with '.', ':' and '\' turned into '_' (source "a.b" matches target "A_B"). If any row
  // matches by name, every other row loses whatever target AutoMap gave it.
  if (positionOnlyWhenNoneByName && !targets.empty() && sources.size() == targets.size()) {
    auto byName = [&](const TFieldMapRow& r) {
      std::string name = Trim(r.Source);
      std::string alt = ReplaceAll(ReplaceAll(ReplaceAll(name, ".", "_"), ":", "_"), "\\", "_");
      return !r.Target.empty() && (SameText(r.Target, name) || SameText(r.Target, alt));
    };
    bool anyByName = false;
    for (const auto& r : m.Rows) anyByName = anyByName || byName(r);
    if (anyByName) {
      for (auto& r : m.Rows) {
        if (!byName(r)) r.Target.clear();
      }
    }
  }
  // Row index i doubles as the sample column, so the rows must follow the sample's column order;
  // rows without a target get no format.
  if (dest && advisor) {
    for (std::size_t i = 0; i < m.Rows.size(); ++i) {
      if (!m.Rows[i].Target.empty()) m.Rows[i].Format = advisor->Propose(*dest, m.Rows[i].Target, sample, i);
    }
  }
  return m;
}

TTableFieldMapController::TTableFieldMapController() = default;
TTableFieldMapController::~TTableFieldMapController() = default;

void TTableFieldMapController::SetModels(TSourceSetOptions* sourceSet, TDestSetOptions* destSet) {
  SourceSet_ = sourceSet;
  Dest_ = destSet ? Cast<TTableDestOptions>(&destSet->Dest()) : nullptr;
}

TSourceOptions* TTableFieldMapController::Source() const { return SourceSet_ ? &SourceSet_->Source() : nullptr; }

void TTableFieldMapController::CreateView() {
  UI_.BindControls(Package_ ? Package_->Owner() : nullptr);
  TDataConvertView& view = MakeView();
  // The grid model lives in the controller, so the view only borrows it; the delegates are
  // parented to the view.
  UI_.grdFields->setModel(&Grid_);
  UI_.grdFields->setItemDelegateForColumn(TFieldMapModel::colTarget, new TComboDelegate(false, UI_.grdFields));
  UI_.grdFields->setItemDelegateForColumn(TFieldMapModel::colFormat, new TComboDelegate(true, UI_.grdFields));
  UI_.grdFields->setColumnHidden(TFieldMapModel::colNullIf, true);  // NULLIF is not offered here
  UI_.grdFields->horizontalHeader()->setStretchLastSection(true);
  // Choices must be set before ShowFormatColumn, which hides the column when the list is empty.
  Grid_.SetFormatChoices(Advisor_.Choices());
  // The model calls this with a row and a target name. As in AutoMapColumns, the row index is used
  // as the sample column, and without a source or destination no format is proposed.
  Grid_.Proposer = [this](int row, const std::string& target) {
    TSourceOptions* source = Source();
    return source && Dest_ ? Advisor_.Propose(*Dest_, target, source->SampleRows, static_cast<std::size_t>(row))
                           : std::string();
  };
  ShowFormatColumn();
  view.Watch(&Grid_, UI_.grdFields);
  QObject::connect(UI_.btnSelectAll, &QPushButton::clicked, UI_.btnSelectAll, [this] { Grid_.SetAll(true); });
  QObject::connect(UI_.btnSelectNone, &QPushButton::clicked, UI_.btnSelectNone, [this] { Grid_.SetAll(false); });
}

void TTableFieldMapController::ShowFormatColumn() {
  UI_.grdFields->setColumnHidden(TFieldMapModel::colFormat, Grid_.FormatChoices().empty());
}

// Passes false, so pairings made by position are kept even when some names match.
void TTableFieldMapController::AutoMap() {
  TSourceOptions* source = Source();
  if (!source || !Dest_) return;
  Grid_.SetMapper(AutoMapColumns(source->OriginColumnNames, ColumnNames(Dest_->TableColumns()), source->SampleRows,
                                 Dest_, &Advisor_, false));
}

void TTableFieldMapController::SourceChanged() {
  // A set of similar tables maps the columns of its first table.
  if (auto* set = dynamic_cast<TNItemSourceSetOptions*>(SourceSet_)) {
    // Preparing item 0 inside a catalog call comes before AutoMap, so the column names and sample
    // rows it reads are the first table's.
    if (set->GetItemCount() > 0) RunCatalogCall([set] { set->PrepareItem(0); });
  }
  AutoMap();
}

void TTableFieldMapController::DestChanged() { AutoMap(); }

void TTableFieldMapController::SaveSessionOptions() {
  TSourceOptions* source = Source();
  if (!source || !Dest_) return;
  Grid_.Mapper().ApplyTo(*source, *Dest_, true);
}

void TTableFieldMapController::LoadSessionOptions() {
  TSourceOptions* source = Source();
  if (!source || !Dest_) return;
  // Keeps view events quiet while the grid is rebuilt, so the half-built map is not reported as an
  // edit.
  TSuspendEvents quiet(*View_);
  // When nothing is stored yet, the page matches automatically instead.
  if (Dest_->DestFieldNames.empty()) {
    AutoMap();
    return;
  }
  TFieldMapper m;
  m.TargetColumns = ColumnNames(Dest_->TableColumns());
  const auto& chosen = source->SelectedColumnNames;
  // k counts included columns only, because the destination's entries are packed by included
  // column. With origin columns {a,b,c} and chosen {a,c}, a reads entry 0 and c reads entry 1,
  // while b stays excluded with no target. An empty chosen list includes every column. NullIf
  // keeps "NULL" unless an entry is stored.
  int k = 0;
  for (const std::string& name : source->OriginColumnNames) {
    TFieldMapRow row{true, name, "", "", "NULL", false};
    if (!chosen.empty()) row.Included = std::find(chosen.begin(), chosen.end(), name) != chosen.end();
    if (row.Included) {
      row.Target = Dest_->GetDestField(k);
      row.Format = Dest_->GetDateFormat(k);
      std::string nullIf = Dest_->GetNullIf(k);
      if (!nullIf.empty()) row.NullIf = nullIf;
      ++k;
    }
    m.Rows.push_back(row);
  }
  Grid_.SetMapper(std::move(m));
}

bool TTableFieldMapController::Validate() {
  std::string key;
  // The update key goes to Check only when the table options use one; otherwise key stays empty.
  if (Dest_ && Dest_->TableOptions().UsesUpdateKey()) key = Trim(Dest_->TableOptions().UpdateKey);
  auto problem = Grid_.Mapper().Check(true, key);
  if (!problem) return true;
  // A row outside the grid (for example -1) is not selected, but the warning still shows.
  if (problem->Row >= 0 && problem->Row < Grid_.rowCount()) UI_.grdFields->selectRow(problem->Row);
  Prompter().Warning(UI_.grdFields->window(), AppTitle(), QString::fromStdString(problem->Message));
  UI_.grdFields->setFocus(Qt::OtherFocusReason);
  return false;
}

}  // namespace velmora
