/*
 * Lays out the last two wizard pages from TWizardDlg's named-control builders. The summary page
 * stacks a read-only summary memo, a grid of run settings and, when asked for, a preview grid. Its
 * object name depends on that choice. The run page stacks one or two progress groups, a read-only
 * output memo and a button row. SetRunning switches that row between its running and finished
 * states, and the constructor leaves it finished.
 */
#include "wizard/pages/RunPages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmora {

// The object name is "PreviewSummaryDlg" or "SimpleSummaryDlg", so code that looks pages up by
// name sees the two layouts as different pages.
TSummaryDlg::TSummaryDlg(bool withPreview, QWidget* parent)
    : TWizardDlg(withPreview ? "PreviewSummaryDlg" : "SimpleSummaryDlg", parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label("lblSummary", QStringLiteral("Summary")));
  memSummary_ = new QPlainTextEdit(this);
  memSummary_->setObjectName(QStringLiteral("memSummary"));
  memSummary_->setReadOnly(true);
  // The 70-pixel cap keeps the memo short, leaving the height to the settings and, on the preview
  // variant, to the preview grid.
  memSummary_->setMaximumHeight(70);
  layout->addWidget(memSummary_);
  auto* form = new QGridLayout;
  // Grid cells are (row, column). Row 0 holds the Convert Rows label, combo and spin box and then
  // the Skip Rows label and spin box. Row 1 holds Errors to allow, and row 2 the log file.
  form->addWidget(Label("lblConvertRows", QStringLiteral("Convert Rows ")), 0, 0);
  form->addWidget(Combo("cbbConvertRows", false), 0, 1);
  auto* rows = new QSpinBox(this);
  rows->setObjectName(QStringLiteral("edtConvertRows"));
  form->addWidget(rows, 0, 2);
  form->addWidget(Label("lblSkipRows", QStringLiteral("Skip Rows")), 0, 3);
  auto* skip = new QSpinBox(this);
  skip->setObjectName(QStringLiteral("edtSkipRows"));
  form->addWidget(skip, 0, 4);
  form->addWidget(Label("lblErrorsToAllow", QStringLiteral("Errors to allow")), 1, 0);
  auto* errors = new QSpinBox(this);
  errors->setObjectName(QStringLiteral("edtErrorsToAllow"));
  form->addWidget(errors, 1, 1);
  form->addWidget(Label("lblLogFile", QStringLiteral("Log File")), 2, 0);
  auto* log = new QLineEdit(this);
  log->setObjectName(QStringLiteral("edtLogFile"));
  // The log path spans columns 1 to 4 of row 2, leaving column 5 free for the "..." button.
  form->addWidget(log, 2, 1, 1, 4);
  form->addWidget(Button("btnLogFile", QStringLiteral("...")), 2, 5);
  // Column 4 takes the spare width; it holds the Skip Rows spin box and the right end of the log
  // path field.
  form->setColumnStretch(4, 1);
  layout->addLayout(form);
  // With a preview, the grid gets stretch factor 1 and takes the leftover height. Without one, an
  // empty stretch does the same job, so the controls stay packed at the top.
  if (withPreview) {
    layout->addWidget(Label("lblPreview", QStringLiteral("Preview")));
    layout->addWidget(Grid("grdPreview"), 1);
  } else {
    layout->addStretch(1);
  }
}

TOutputDlg::TOutputDlg(bool withBatch, const QString& viewCaption, QWidget* parent)
    : TWizardDlg(withBatch ? "OutputAllDlg" : "OutputDlg", parent) {
  auto* layout = new QVBoxLayout(this);
  // The lambda captures layout by reference and adds one group: a message label, a row holding the
  // bar and its percent label, then a notify label. Every label starts empty, and the bar hides
  // its own text so that the number appears only in the percent label.
  auto addProgress = [&](const char* bar, const char* message, const char* notify, const char* percent) {
    layout->addWidget(Label(message, QString()));
    auto* row = new QHBoxLayout;
    auto* pb = new QProgressBar(this);
    pb->setObjectName(QString::fromLatin1(bar));
    pb->setTextVisible(false);
    row->addWidget(pb, 1);
    row->addWidget(Label(percent, QString()));
    layout->addLayout(row);
    layout->addWidget(Label(notify, QString()));
  };
  // When a batch is shown, its group is added first, so the set's progress sits above the progress
  // of the current item.
  if (withBatch) addProgress("pbBatch", "lblBatchMessage", "lblBatchNotify", "lblBatchPercent");
  addProgress("pbConvert", "lblMessage", "lblNotify", "lblPercent");
  auto* output = new QPlainTextEdit(this);
  output->setObjectName(QStringLiteral("memOutput"));
  output->setReadOnly(true);
  layout->addWidget(output, 1);
  auto* buttons = new QHBoxLayout;
  btnBack = Button("btnBack", QStringLiteral("Back"));
  btnStop = Button("btnStop", QStringLiteral("Stop"));
  btnSaveSession = Button("btnSaveSession", QStringLiteral("Save Session..."));
  btnView = Button("btnView", viewCaption);
  btnClose = Button("btnClose", QStringLiteral("Close"));
  btnClose->setToolTip(QStringLiteral("Close wizard and see import results"));
  buttons->addWidget(btnBack);
  buttons->addStretch();
  // After the stretch, the buttons sit on the right in this order, with Back alone on the left.
  for (QPushButton* b : {btnStop, btnSaveSession, btnView, btnClose}) buttons->addWidget(b);
  layout->addLayout(buttons);
  // The page starts in the finished state: Stop is disabled and every other button is enabled
  // until a run begins.
  SetRunning(false);
}

void TOutputDlg::SetRunning(bool running) {
  // Back, Close, Save Session and View are always the opposite of Stop, so at any moment either
  // Stop alone or the other four can be pressed.
  for (QPushButton* b : {btnBack, btnClose, btnSaveSession, btnView}) b->setEnabled(!running);
  btnStop->setEnabled(running);
}

}  // namespace velmora
