#pragma once
//! The last two pages: the summary with the run settings
//! (TSummaryDlg: "Summary" memo, "Convert Rows ", "Skip Rows", "Errors to
//! allow", "Log File", and a "Preview" grid for single-table targets) and
//! the run page (TOutputDlg: progress, output, "Back", "Stop", "Save
//! Session", "View" and "Close"; for sets also the batch's progress).

#include <QPlainTextEdit>

#include "wizard/pages/WizardDlg.h"

namespace velmora {

class TSummaryDlg : public TWizardDlg {
  Q_OBJECT
 public:
  //! withPreview: TPreviewSummaryDlg, else TSimpleSummaryDlg.
  explicit TSummaryDlg(bool withPreview, QWidget* parent = nullptr);
  QPlainTextEdit* Summary() const { return memSummary_; }

 private:
  QPlainTextEdit* memSummary_;
};

class TOutputDlg : public TWizardDlg {
  Q_OBJECT
 public:
  //! withBatch: TOutputAllDlg (the progress of the whole set as well).
  //! viewCaption: "View", or "View Last" for sets of targets.
  TOutputDlg(bool withBatch, const QString& viewCaption, QWidget* parent = nullptr);
  //! Running: only "Stop" enabled; finished: the reverse.
  void SetRunning(bool running);

  QPushButton* btnBack;
  QPushButton* btnStop;
  QPushButton* btnSaveSession;
  QPushButton* btnView;
  QPushButton* btnClose;
};

}  // namespace velmora
