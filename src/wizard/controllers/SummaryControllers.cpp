/*
 * Three controllers for the summary page's run settings. TConvertRowsSelectController turns the
 * "All"/"Part" combo and two spin boxes into a row count and a skip count. TConvertMiscController
 * keeps the errors allowed and a log file name that is only set through SetLogFile, which first
 * opens the file for appending. TGridPreviewController shows the source's sample rows under
 * destination titles and hides unselected columns. The first two follow one pattern: SetOptions
 * casts the model, CreateView binds and fills the controls, and Save and Load copy values between
 * controls and options, doing nothing while the options pointer is null.
 */
#include "wizard/controllers/SummaryControllers.h"

#include <QHeaderView>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

#include "base/TextUtils.h"
#include "dbaccess/dialogs/Prompter.h"
#include "wizard/WizardSupport.h"

namespace velmora {

// ---- rows to convert

void TConvertRowsSelectUIPackage::BindControls(QWidget* owner) {
  Owner_ = owner;
  cbbConvertRows = Find<QComboBox>(owner, "cbbConvertRows");
  edtConvertRows = Find<QSpinBox>(owner, "edtConvertRows");
  edtSkipRows = Find<QSpinBox>(owner, "edtSkipRows");
  lblSkipRows = Find<QLabel>(owner, "lblSkipRows");
}

void TConvertRowsSelectController::SetOptions(TDataConvertModel* model) {
  TDataConvertController::SetOptions(model);
  Options_ = Cast<TConvertRowsSelectOptions>(model);
}

void TConvertRowsSelectController::CreateView() {
  UI_.BindControls(Package_ ? Package_->Owner() : nullptr);
  TDataConvertView& view = MakeView();
  UI_.cbbConvertRows->clear();
  UI_.cbbConvertRows->addItems({QStringLiteral("All"), QStringLiteral("Part")});
  UI_.cbbConvertRows->setCurrentIndex(0);
  // No negative count can be entered; stored values above INT_MAX are clamped when loaded.
  for (QSpinBox* spin : {UI_.edtConvertRows, UI_.edtSkipRows}) spin->setRange(0, std::numeric_limits<int>::max());
  // Index 0 is "All", so the count controls start hidden.
  ShowPartControls();
  view.Watch(UI_.cbbConvertRows);
  // Only the combo and the row count are watched; edtSkipRows is not.
  view.Watch(UI_.edtConvertRows);
}

void TConvertRowsSelectController::ShowPartControls() {
  // Any index past 0 counts as "Part".
  bool part = UI_.cbbConvertRows->currentIndex() > 0;
  UI_.edtConvertRows->setVisible(part);
  UI_.edtSkipRows->setVisible(part);
  UI_.lblSkipRows->setVisible(part);
}

void TConvertRowsSelectController::HandleViewChange(QObject* sender) {
  if (sender == UI_.cbbConvertRows) ShowPartControls();
  TDataConvertController::HandleViewChange(sender);
}

void TConvertRowsSelectController::SaveSessionOptions() {
  if (!Options_) return;
  Options_->LoadRowsType = ComboText(UI_.cbbConvertRows);
  // With "All" the row count is stored as 0 whatever the spin box holds, while SkipRows is stored
  // in both modes. Example: "All" with 100 in the spin box gives LoadRows 0.
  Options_->LoadRows = Options_->LoadRowsType != "All" ? UI_.edtConvertRows->value() : 0;
  Options_->SkipRows = UI_.edtSkipRows->value();
}

void TConvertRowsSelectController::LoadSessionOptions() {
  if (!Options_) return;
  TSuspendEvents quiet(*View_);
  SelectComboText(UI_.cbbConvertRows, Options_->LoadRowsType);
  // IsPart forces "Part" even when the stored text matched nothing.
  if (Options_->IsPart()) SelectComboText(UI_.cbbConvertRows, "Part");
  ShowPartControls();
  // Counts are stored as 64-bit values; 3000000000 shows as 2147483647.
  auto clamp = [](std::int64_t v) { return static_cast<int>(std::min<std::int64_t>(v, std::numeric_limits<int>::max())); };
  UI_.edtConvertRows->setValue(clamp(Options_->LoadRows));
  UI_.edtSkipRows->setValue(clamp(Options_->SkipRows));
}

bool TConvertRowsSelectController::Validate() {
  // The spin box minimum is 0, so this rejects "Part" with exactly 0 rows.
  if (UI_.cbbConvertRows->currentIndex() > 0 && UI_.edtConvertRows->value() <= 0) {
    ShowMessage(UI_.edtConvertRows, "Please input the number of rows to convert.");
    return false;
  }
  return true;
}

// ---- errors allowed and log file

void TConvertMiscUIPackage::BindControls(QWidget* owner) {
  Owner_ = owner;
  edtErrorsToAllow = Find<QSpinBox>(owner, "edtErrorsToAllow");
  edtLogFile = Find<QLineEdit>(owner, "edtLogFile");
  btnLogFile = Find<QPushButton>(owner, "btnLogFile", false);
}

void TConvertMiscController::SetOptions(TDataConvertModel* model) {
  TDataConvertController::SetOptions(model);
  Options_ = Cast<TConvertMiscOptions>(model);
}

void TConvertMiscController::CreateView() {
  UI_.BindControls(Package_ ? Package_->Owner() : nullptr);
  TDataConvertView& view = MakeView();
  UI_.edtErrorsToAllow->setRange(0, std::numeric_limits<int>::max());
  UI_.edtErrorsToAllow->setValue(50);
  UI_.edtLogFile->setReadOnly(true);  // chosen with the browse button only
  // The default file is probed and written straight into the options; when the probe fails the
  // edit is cleared, so the options get an empty name.
  SetLogFile(TConvertMiscOptions::DefaultLogFile());
  if (Options_) Options_->LogFile = UI_.edtLogFile->text().toStdString();
  view.Watch(UI_.edtErrorsToAllow);
  view.Watch(UI_.edtLogFile);
  if (UI_.btnLogFile) {
    QObject::connect(UI_.btnLogFile, &QPushButton::clicked, UI_.btnLogFile, [this] {
      // The dialog starts from the current name; a cancel returns an empty name and keeps the old
      // file.
      QString name = Prompter().SaveFileName(UI_.edtLogFile->window(), QStringLiteral("Log File"), UI_.edtLogFile->text(),
                                             QStringLiteral("Log files (*.log);;All files (*)"));
      if (!name.isEmpty()) SetLogFile(name.toStdString());
    });
  }
}

bool TConvertMiscController::SetLogFile(const std::string& name) {
  if (!name.empty()) {
    // Appending proves the file can be written without touching a line of
    // an existing log; a missing file is created empty.
    std::ofstream probe(name, std::ios::app);
    if (!probe) {
      std::string reason = std::strerror(errno);
      // The edit is cleared so a name that cannot be opened is never shown, and the next save
      // stores it empty.
      UI_.edtLogFile->clear();
      ShowMessage(UI_.edtLogFile, "Can not create log file \"" + name + "\": " + reason + ", please select another file.");
      return false;
    }
  }
  // An empty name skips the probe and just clears the edit.
  UI_.edtLogFile->setText(QString::fromStdString(name));
  return true;
}

void TConvertMiscController::SaveSessionOptions() {
  if (!Options_) return;
  Options_->ErrorsToAllow = UI_.edtErrorsToAllow->value();
  Options_->LogFile = UI_.edtLogFile->text().toStdString();
}

void TConvertMiscController::LoadSessionOptions() {
  if (!Options_) return;
  TSuspendEvents quiet(*View_);
  UI_.edtErrorsToAllow->setValue(
      static_cast<int>(std::clamp<std::int64_t>(Options_->ErrorsToAllow, 0, std::numeric_limits<int>::max())));
  // An empty name clears the edit without a probe; any other name is probed again and may raise
  // the message.
  if (Options_->LogFile.empty())
    UI_.edtLogFile->clear();
  else
    SetLogFile(Options_->LogFile);
}

// ---- preview

void TGridPreviewController::SetModels(TSourceSetOptions* source, TDestSetOptions* dest) {
  Source_ = source;
  Dest_ = dest;
}

void TGridPreviewController::CreateView() {
  // grdPreview is required here, unlike the optional controls found with false.
  grdPreview_ = TUIPackage::Find<QTableView>(Package_ ? Package_->Owner() : nullptr, "grdPreview");
  grdPreview_->setModel(&Grid_);
  MakeView();
}

void TGridPreviewController::Refill() {
  // Without both sides the grid keeps what it showed before.
  if (!Source_ || !Dest_) return;
  const TSourceOptions& source = Source_->Source();
  const TDestOptions& dest = Dest_->Dest();
  const auto& columns = source.OriginColumnNames;
  std::vector<std::string> titles(columns.size());
  std::vector<bool> shown(columns.size(), true);
  // Same count: destination names title the source columns one by one by position.
  if (dest.DestFieldNames.size() == columns.size()) {
    for (std::size_t k = 0; k < columns.size(); ++k) titles[k] = dest.DestFieldNames[k];
  } else if (!dest.DestFieldNames.empty() && !columns.empty()) {
    const auto& chosen = source.SelectedColumnIndexes;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      auto at = std::find(chosen.begin(), chosen.end(), static_cast<int>(k));
      shown[k] = at != chosen.end();
      if (shown[k]) titles[k] = dest.GetDestField(static_cast<int>(at - chosen.begin()));
    }
  } else {
    // No destination names, or no columns: the source names are the titles.
    titles = columns;
  }
  // With MapColumns set, visibility follows the selection in every case, including the one-to-one
  // case.
  if (source.MapColumns && !source.SelectedColumnIndexes.empty()) {
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const auto& chosen = source.SelectedColumnIndexes;
      shown[k] = std::find(chosen.begin(), chosen.end(), static_cast<int>(k)) != chosen.end();
    }
  }
  Grid_.SetSample(titles, source.SampleRows);
  if (grdPreview_) {
    // Source column k is hidden or shown at view column k+1; view column 0 is never touched here.
    for (std::size_t k = 0; k < shown.size(); ++k) grdPreview_->setColumnHidden(static_cast<int>(k) + 1, !shown[k]);
  }
}

}  // namespace velmora
