/*
 * Builds the SQLite fields on top of TDBLogonForm and copies them to and from a
 * TSqliteDBLogonOption. The Target_ flag, fixed at construction, decides two things: whether
 * browsing opens a save dialog or an open dialog, and whether the create-if-missing box exists at
 * all. For that reason every later use of ChkCreate_ first checks it for null.
 */
#include "dbaccess/dialogs/SqliteLogonForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "dbaccess/dialogs/Prompter.h"
#include "dbaccess/kinds/SqliteDBLogonOption.h"

namespace velmora {

TSqliteLogonForm::TSqliteLogonForm(TDBLogon& logon, std::string role, TDBWorker* worker, bool target,
                                   QWidget* parent)
    : TDBLogonForm(logon, std::move(role), worker, parent), Target_(target) {}

void TSqliteLogonForm::BuildFields(QFormLayout& form) {
  auto* row = new QHBoxLayout;
  EdtDatabase_ = NewEdit("edtDatabase");
  EdtDatabase_->setMinimumWidth(240);
  auto* browse = new QToolButton(this);
  browse->setObjectName(QStringLiteral("btnBrowse"));
  browse->setText(QStringLiteral("..."));
  browse->setToolTip(QStringLiteral("Choose a SQLite database file"));
  row->addWidget(EdtDatabase_, 1);
  row->addWidget(browse);
  form.addRow(QStringLiteral("Database file"), row);
  // The field's current path is where the dialog starts. An empty result means the dialog was
  // cancelled, so in that case the field keeps its text.
  connect(browse, &QToolButton::clicked, this, [this]() {
    const QString filter = QStringLiteral("SQLite databases (*.sqlite *.sqlite3 *.db);;All files (*)");
    const QString file = Target_ ? Prompter().SaveFileName(this, QStringLiteral("Database file"), Text(EdtDatabase_), filter)
                                 : Prompter().OpenFileName(this, QStringLiteral("Database file"), Text(EdtDatabase_), filter);
    if (!file.isEmpty()) EdtDatabase_->setText(file);
  });
  if (Target_) {
    ChkCreate_ = new QCheckBox(QStringLiteral("Create if missing"), this);
    ChkCreate_->setObjectName(QStringLiteral("chkCreateIfMissing"));
    form.addRow(QString(), ChkCreate_);
  }
}

QWidget* TSqliteLogonForm::FirstInvalidField(QString& message) const {
  if (Text(EdtDatabase_).isEmpty()) {
    message = QStringLiteral("Please input Database file.");
    return EdtDatabase_;
  }
  return nullptr;
}

void TSqliteLogonForm::ShowOption(const TDBLogonOption& option) {
  TDBLogonForm::ShowOption(option);
  // The caller must pass a TSqliteDBLogonOption here; ReadOption relies on the same cast.
  const auto& o = static_cast<const TSqliteDBLogonOption&>(option);
  EdtDatabase_->setText(QString::fromStdString(o.Database));
  if (ChkCreate_) ChkCreate_->setChecked(o.CreateIfMissing);
}

void TSqliteLogonForm::ReadOption(TDBLogonOption& option) const {
  TDBLogonForm::ReadOption(option);
  auto& o = static_cast<TSqliteDBLogonOption&>(option);
  o.Database = Text(EdtDatabase_).toStdString();
  // The flag is false unless this is a target form with the box checked, so a source option never
  // carries CreateIfMissing, even if the option had it set when it was shown.
  o.CreateIfMissing = Target_ && ChkCreate_ && ChkCreate_->isChecked();
}

}  // namespace velmora
