/*
 * Binds the query page's controls, where only the SQL editor is required, and reads and writes the
 * query of the single-item source. Load fills the editor and the sample grid, save writes the
 * editor text back, Validate requires non-blank text, and the sample grid is redrawn after each
 * view refresh.
 */
#include "wizard/controllers/QuerySourceController.h"

#include "base/TextUtils.h"
#include "wizard/WizardSupport.h"
#include "wizard/controllers/TableSourceController.h"

namespace velmora {

void TQuerySourceUIPackage::BindControls(QWidget* owner) {
  Owner_ = owner;
  edtSql = Find<QPlainTextEdit>(owner, "edtSql");
  btnGetFields = Find<QPushButton>(owner, "btnGetFields", false);
  btnRun = Find<QPushButton>(owner, "btnRun", false);
  grdData = Find<QTableView>(owner, "grdData", false);
}

void TQuerySourceController::SetOptions(TDataConvertModel* model) {
  TDataConvertController::SetOptions(model);
  auto* set = Cast<T1ItemSourceSetOptions>(model);
  Source_ = set ? Cast<TQuerySourceOptions>(&set->Source()) : nullptr;
}

void TQuerySourceController::CreateView() {
  UI_.BindControls(Package_ ? Package_->Owner() : nullptr);
  TDataConvertView& view = MakeView();
  // Without a "grdData" table view there is no preview.
  if (UI_.grdData) UI_.grdData->setModel(&Sample_);
  // "Show Data" saves the query and refreshes the preview; typing does not
  // read the database at every key.
  view.Watch(UI_.btnGetFields);
  if (UI_.btnRun) {
    QObject::connect(UI_.btnRun, &QPushButton::clicked, UI_.btnRun, [this] {
      // Blank text, or no wizard host, does nothing.
      std::string sql = Trim(UI_.edtSql->toPlainText().toStdString());
      if (!sql.empty() && WizardHost()) WizardHost()->RunSourceQuery(sql);
    });
  }
}

void TQuerySourceController::AfterRefresh() {
  // Redraws the preview once a refresh has updated the source.
  if (Source_) ShowSourceSample(Sample_, *Source_);
}

void TQuerySourceController::SaveSessionOptions() {
  if (Source_) Source_->SetSql(UI_.edtSql->toPlainText().toStdString());
}

void TQuerySourceController::LoadSessionOptions() {
  if (!Source_) return;
  TSuspendEvents quiet(*View_);
  UI_.edtSql->setPlainText(QString::fromStdString(Source_->Sql()));
  ShowSourceSample(Sample_, *Source_);
}

bool TQuerySourceController::Validate() {
  // Text made only of whitespace counts as no query.
  if (Trim(UI_.edtSql->toPlainText().toStdString()).empty()) {
    ShowMessage(UI_.edtSql, "Please input query.");
    return false;
  }
  return true;
}

}  // namespace velmora
