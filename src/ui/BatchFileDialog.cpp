/*
 * Dialog over a TBatchFileDialogModel for creating a batch file. It shows three path edits with
 * browse buttons, a panel for each of the source and target databases, a checkbox for keeping
 * passwords and a note the model supplies. The model is changed in place. The path edits reach it
 * only through Press, on OK or Create & Schedule, which runs the model's handler, shows back the
 * paths it may have changed and closes when the handler returns true. The checkbox writes the
 * model at once.
 */
#include "ui/BatchFileDialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "batch/BatchFileCreator.h"
#include "batch/RunScript.h"
#include "dbaccess/dialogs/Prompter.h"
#include "ui/FileFilter.h"

namespace velmora {
namespace {

// Filters take the description|patterns form and pass through QtFileFilter before reaching the
// prompter.
const char* const kSessionFilter = "Session files(*.uld *.ulq *.uls *.ula)|*.uld;*.ulq;*.uls;*.ula";
const char* const kLogFilter = "Log files(*.log)|*.log";

QLineEdit* PathEdit(const char* name, const std::string& text, QWidget* parent) {
  auto* edit = new QLineEdit(QString::fromStdString(text), parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMinimumWidth(460);
  return edit;
}

// The button carries the given object name because the constructor finds it again by that name to
// connect it; the edit takes the spare width.
QWidget* WithBrowse(QLineEdit* edit, const char* name, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit, 1);
  auto* button = new QToolButton(row);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(QStringLiteral("…"));
  layout->addWidget(button);
  return row;
}

// An empty path yields an empty string rather than a folder derived from it.
QString FolderOf(const QString& path) { return path.isEmpty() ? QString() : QFileInfo(path).absolutePath(); }

}  // namespace

TBatchFileDialog::TBatchFileDialog(TBatchFileDialogModel& model, QWidget* parent) : QDialog(parent), Model_(model) {
  setObjectName(QStringLiteral("LogonBatchFileCreateDlg"));
  setWindowTitle(QStringLiteral("Create Batch File"));

  EdtSessionFile_ = PathEdit("edtSessionFile", model.SessionFile, this);
  EdtLogFile_ = PathEdit("edtLogFile", model.LogFile, this);
  EdtBatchFile_ = PathEdit("edtBatchFile", model.BatchFile, this);
  auto* files = new QFormLayout;
  files->addRow(QStringLiteral("Session File"), WithBrowse(EdtSessionFile_, "btnBrowseSessionFile", this));
  files->addRow(QStringLiteral("Log File"), WithBrowse(EdtLogFile_, "btnBrowseLogFile", this));
  files->addRow(QStringLiteral("Batch File"), WithBrowse(EdtBatchFile_, "btnBrowseBatchFile", this));

  auto* panels = new QHBoxLayout;
  panels->addWidget(
      DatabasePanel("lblSourceDBType", model.SourceDBType, "lblSourceDBOptionString", model.SourceDBOptionString));
  panels->addWidget(
      DatabasePanel("lblDestDBType", model.DestDBType, "lblDestDBOptionString", model.DestDBOptionString));

  ChkSavePasswords_ = new QCheckBox(QStringLiteral("Keep the passwords in the session file"), this);
  ChkSavePasswords_->setObjectName(QStringLiteral("chkSavePasswords"));
  ChkSavePasswords_->setChecked(model.Options.SavePasswords);
  // Shown only when the model's options have a source or a target logon.
  ChkSavePasswords_->setVisible(model.Options.SourceLogon || model.Options.DestLogon);
  LblPasswordNote_ = new QLabel(this);
  LblPasswordNote_->setObjectName(QStringLiteral("lblPasswordNote"));
  LblPasswordNote_->setWordWrap(true);
  LblPasswordNote_->setTextFormat(Qt::PlainText);

  BtnOk_ = new QPushButton(QStringLiteral("OK"), this);
  BtnOk_->setObjectName(QStringLiteral("btnOK"));
  BtnOk_->setDefault(true);
  BtnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel_->setObjectName(QStringLiteral("btnCancel"));
  // The doubled ampersand shows one literal "&" on the button instead of marking a shortcut key.
  BtnSchedule_ = new QPushButton(QStringLiteral("Create && Schedule Task"), this);
  BtnSchedule_->setObjectName(QStringLiteral("btnCreateAndSchedule"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnSchedule_);
  buttons->addStretch(1);
  buttons->addWidget(BtnOk_);
  buttons->addWidget(BtnCancel_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(files);
  layout->addLayout(panels);
  layout->addWidget(ChkSavePasswords_);
  layout->addWidget(LblPasswordNote_);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // findChild depends on the object names given in WithBrowse; a button renamed there would leave
  // its browse action unconnected.
  connect(findChild<QToolButton*>(QStringLiteral("btnBrowseSessionFile")), &QToolButton::clicked, this,
          &TBatchFileDialog::BrowseSession);
  connect(findChild<QToolButton*>(QStringLiteral("btnBrowseLogFile")), &QToolButton::clicked, this,
          &TBatchFileDialog::BrowseLog);
  connect(findChild<QToolButton*>(QStringLiteral("btnBrowseBatchFile")), &QToolButton::clicked, this,
          &TBatchFileDialog::BrowseBatch);
  // The checkbox state reaches the model at once, unlike the path edits, and the note is rebuilt
  // because it depends on that state.
  connect(ChkSavePasswords_, &QCheckBox::toggled, this, [this](bool on) {
    Model_.Options.SavePasswords = on;
    ShowPasswordNote();
  });
  connect(BtnOk_, &QPushButton::clicked, this, [this] { Press(&TBatchFileDialogModel::Ok); });
  connect(BtnSchedule_, &QPushButton::clicked, this, [this] { Press(&TBatchFileDialogModel::CreateAndScheduleTask); });
  // Cancel rejects without copying the path edits into the model.
  connect(BtnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  // Sets the note for the initial checkbox state, before any toggle.
  ShowPasswordNote();
}

QWidget* TBatchFileDialog::DatabasePanel(const char* typeName, const std::string& type, const char* optionName,
                                         const std::string& options) {
  auto* box = new QGroupBox(this);
  // An empty type shows "(no database)" in bold; the option text below is plain, selectable and
  // wraps.
  auto* kind = new QLabel(type.empty() ? QStringLiteral("(no database)") : QString::fromStdString(type), box);
  kind->setObjectName(QString::fromLatin1(typeName));
  QFont bold = kind->font();
  bold.setBold(true);
  kind->setFont(bold);
  auto* text = new QLabel(QString::fromStdString(options), box);
  text->setObjectName(QString::fromLatin1(optionName));
  text->setWordWrap(true);
  text->setTextFormat(Qt::PlainText);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(kind);
  layout->addWidget(text, 1);
  return box;
}

void TBatchFileDialog::ShowPasswordNote() {
  // An empty note hides the label so it takes no space.
  const std::string note = Model_.PasswordNote();
  LblPasswordNote_->setText(QString::fromStdString(note));
  LblPasswordNote_->setVisible(!note.empty());
}

void TBatchFileDialog::BrowseSession() {
  // The prompt starts in the folder of the current session path.
  QString chosen = Prompter().OpenFileName(this, QStringLiteral("Session File"), FolderOf(EdtSessionFile_->text()),
                                           QtFileFilter(kSessionFilter));
  if (chosen.isEmpty()) return;
  EdtSessionFile_->setText(chosen);
  // A log and a script beside the session, unless the user chose them already.
  if (EdtLogFile_->text().trimmed().isEmpty())
    EdtLogFile_->setText(QString::fromStdString(ReplaceFinalExtension(chosen.toStdString(), "log")));
  if (EdtBatchFile_->text().trimmed().isEmpty())
    EdtBatchFile_->setText(QString::fromStdString(ReplaceFinalExtension(chosen.toStdString(), kRunScriptExt)));
}

void TBatchFileDialog::BrowseLog() {
  QString chosen =
      Prompter().SaveFileName(this, QStringLiteral("Log File"), EdtLogFile_->text(), QtFileFilter(kLogFilter));
  if (!chosen.isEmpty()) EdtLogFile_->setText(chosen);
}

void TBatchFileDialog::BrowseBatch() {
  QString chosen = Prompter().SaveFileName(this, QStringLiteral("Batch File"), EdtBatchFile_->text(),
                                           QtFileFilter(kRunScriptFilter));
  if (chosen.isEmpty()) return;
  // A name without a suffix gets the run-script extension, e.g. "nightly" becomes "nightly." plus
  // kRunScriptExt; a name with any suffix is kept as chosen.
  if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".") + QString::fromLatin1(kRunScriptExt);
  EdtBatchFile_->setText(chosen);
}

// button points to a model handler that returns whether the dialog should close.
void TBatchFileDialog::Press(bool (TBatchFileDialogModel::*button)()) {
  Model_.SessionFile = EdtSessionFile_->text().toStdString();
  Model_.LogFile = EdtLogFile_->text().toStdString();
  Model_.BatchFile = EdtBatchFile_->text().toStdString();
  // The handler runs with the edited paths. They are shown back even when it returns false, so any
  // path the model changed is visible while the dialog stays open.
  bool close = (Model_.*button)();
  EdtSessionFile_->setText(QString::fromStdString(Model_.SessionFile));
  EdtLogFile_->setText(QString::fromStdString(Model_.LogFile));
  EdtBatchFile_->setText(QString::fromStdString(Model_.BatchFile));
  if (close) accept();
}

}  // namespace velmora
