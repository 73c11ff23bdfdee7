/*
 * Builds the Save Session dialog and ties its file edit to a TSessionSaveDialogModel that the
 * caller owns. Browse only fills the edit; nothing reaches the model until OK or "Save && Make
 * Batch File" is pressed. Press copies the edit into the model's FileName, calls the chosen model
 * member, writes the possibly completed name back into the edit, and accepts the dialog only when
 * the member returns true. Cancel rejects at once and leaves the model as it was.
 */
#include "ui/SessionSaveDialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "batch/SessionSaver.h"
#include "dbaccess/dialogs/Prompter.h"
#include "ui/FileFilter.h"

namespace velmora {

TSessionSaveDialog::TSessionSaveDialog(TSessionSaveDialogModel& model, QWidget* parent)
    : QDialog(parent), Model_(model) {
  setObjectName(QStringLiteral("SessionSaveDlg"));
  setWindowTitle(QStringLiteral("Save Session"));

  auto* label = new QLabel(QStringLiteral("Session File"), this);
  // The edit starts from the model's current FileName.
  EdtSessionFile_ = new QLineEdit(QString::fromStdString(model.FileName), this);
  EdtSessionFile_->setObjectName(QStringLiteral("edtSessionFile"));
  EdtSessionFile_->setMinimumWidth(420);
  label->setBuddy(EdtSessionFile_);
  auto* browse = new QToolButton(this);
  browse->setObjectName(QStringLiteral("btnBrowseSessionFile"));
  browse->setText(QStringLiteral("…"));
  browse->setToolTip(QStringLiteral("Choose the session file"));

  LblSessionDesc_ = new QLabel(QString::fromStdString(model.DescriptionLabel), this);
  LblSessionDesc_->setObjectName(QStringLiteral("lblSessionDesc"));
  LblSessionDesc_->setWordWrap(true);
  // Plain text, so a description taken from the session is shown literally and is never read as
  // rich text.
  LblSessionDesc_->setTextFormat(Qt::PlainText);

  auto* hint = new QLabel(QStringLiteral("A name without a folder is saved in the Velmora folder of your documents "
                                         "folder, with blanks replaced by \"_\"."),
                          this);
  hint->setObjectName(QStringLiteral("lblSessionHint"));
  hint->setWordWrap(true);
  // Disabled only so the hint shows greyed out.
  hint->setEnabled(false);

  // "&&" shows as one "&" on a Qt button, as the captions are meant.
  BtnOk_ = new QPushButton(QStringLiteral("OK"), this);
  BtnOk_->setObjectName(QStringLiteral("btnOK"));
  // Enter in the edit triggers OK.
  BtnOk_->setDefault(true);
  BtnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel_->setObjectName(QStringLiteral("btnCancel"));
  BtnSaveAndMakeBatch_ = new QPushButton(QStringLiteral("Save && Make Batch File"), this);
  BtnSaveAndMakeBatch_->setObjectName(QStringLiteral("btnSaveAndMakeBatch"));

  auto* fileRow = new QHBoxLayout;
  // Stretch 1 gives the edit all of the row's spare width and leaves the browse button at its own
  // size.
  fileRow->addWidget(EdtSessionFile_, 1);
  fileRow->addWidget(browse);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnSaveAndMakeBatch_);
  buttons->addStretch(1);
  buttons->addWidget(BtnOk_);
  buttons->addWidget(BtnCancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addLayout(fileRow);
  layout->addWidget(hint);
  layout->addWidget(LblSessionDesc_);
  layout->addStretch(1);
  layout->addLayout(buttons);

  connect(browse, &QToolButton::clicked, this, &TSessionSaveDialog::Browse);
  // Both buttons share Press and differ only in the model member they pass.
  connect(BtnOk_, &QPushButton::clicked, this, [this] { Press(&TSessionSaveDialogModel::Ok); });
  connect(BtnSaveAndMakeBatch_, &QPushButton::clicked, this,
          [this] { Press(&TSessionSaveDialogModel::SaveAndMakeBatch); });
  // Cancel goes straight to reject, so the edit's text is never copied into the model.
  connect(BtnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TSessionSaveDialog::Browse() {
  // The trimmed edit text is the file dialog's starting name.
  QString current = EdtSessionFile_->text().trimmed();
  QString chosen = Prompter().SaveFileName(this, QStringLiteral("Save Session"), current, QtFileFilter(Model_.Filter));
  // An empty answer means the file dialog was dismissed; the edit keeps its text.
  if (chosen.isEmpty()) return;
  // The file dialog of some desktops leaves the extension off.
  if (QFileInfo(chosen).suffix().isEmpty() && !Model_.DefaultExt.empty())
    chosen += QLatin1Char('.') + QString::fromStdString(Model_.DefaultExt);
  EdtSessionFile_->setText(chosen);
}

void TSessionSaveDialog::Press(bool (TSessionSaveDialogModel::*button)()) {
  // The raw edit text is passed on; checking and completing the name is left to the model.
  Model_.FileName = EdtSessionFile_->text().toStdString();
  bool close = (Model_.*button)();
  // Written back whatever the result, so after a refusal the edit still shows the name as the
  // model left it.
  EdtSessionFile_->setText(QString::fromStdString(Model_.FileName));
  if (close) {
    accept();
    return;
  }
  // On refusal the whole name is selected so the user can type over it at once.
  EdtSessionFile_->setFocus();
  EdtSessionFile_->selectAll();
}

}  // namespace velmora
