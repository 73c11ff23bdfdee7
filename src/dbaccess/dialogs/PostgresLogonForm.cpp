/*
 * Adds the PostgreSQL fields and checks the four required text fields in a fixed order. It copies
 * the fields between the controls and a TPostgresDBLogonOption after the base class has handled
 * the password, save-password and SSH parts.
 */
#include "dbaccess/dialogs/PostgresLogonForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

#include "dbaccess/kinds/PostgresDBLogonOption.h"

namespace velmora {

void TPostgresLogonForm::BuildFields(QFormLayout& form) {
  EdtServer_ = NewEdit("edtServer", QStringLiteral("127.0.0.1"));
  form.addRow(QStringLiteral("Server"), EdtServer_);
  EdtPort_ = NewPort("edtPort", 5432);
  form.addRow(QStringLiteral("Port"), EdtPort_);
  EdtDatabase_ = NewEdit("edtDatabase", QStringLiteral("postgres"));
  form.addRow(QStringLiteral("Database"), EdtDatabase_);
  EdtUsername_ = NewEdit("edtUsername");
  form.addRow(QStringLiteral("Username"), EdtUsername_);
  EdtPassword_ = NewEdit("edtPassword");
  EdtPassword_->setEchoMode(QLineEdit::Password);
  form.addRow(QStringLiteral("Password"), EdtPassword_);
  ChkSavePassword_ = new QCheckBox(QStringLiteral("Save Password"), this);
  ChkSavePassword_->setObjectName(QStringLiteral("chkSavePassword"));
  form.addRow(QString(), ChkSavePassword_);
}

QWidget* TPostgresLogonForm::FirstInvalidField(QString& message) const {
  // The array order decides which field is reported: with both Server and Port empty, only "Please
  // input Server." is shown and Server gets the focus.
  const std::pair<QLineEdit*, const char*> fields[] = {{EdtServer_, "Please input Server."},
                                                       {EdtPort_, "Please input Port."},
                                                       {EdtDatabase_, "Please input Database."},
                                                       {EdtUsername_, "Please input Username."}};
  for (const auto& [edit, text] : fields) {
    if (Text(edit).isEmpty()) {
      message = QString::fromLatin1(text);
      return edit;
    }
  }
  return nullptr;
}

void TPostgresLogonForm::ShowOption(const TDBLogonOption& option) {
  TDBLogonForm::ShowOption(option);
  const auto& o = static_cast<const TPostgresDBLogonOption&>(option);
  if (!o.Server.empty()) EdtServer_->setText(QString::fromStdString(o.Server));
  if (!o.Port.empty()) EdtPort_->setText(QString::fromStdString(o.Port));
  if (!o.Database.empty()) EdtDatabase_->setText(QString::fromStdString(o.Database));
  // The username is always overwritten, even with an empty value.
  EdtUsername_->setText(QString::fromStdString(o.Username));
}

void TPostgresLogonForm::ReadOption(TDBLogonOption& option) const {
  TDBLogonForm::ReadOption(option);
  auto& o = static_cast<TPostgresDBLogonOption&>(option);
  o.Server = Text(EdtServer_).toStdString();
  o.Port = Text(EdtPort_).toStdString();
  // Each text field is stored as the form shows it, including an empty Port or Database when
  // validation was skipped.
  o.Database = Text(EdtDatabase_).toStdString();
  o.Username = Text(EdtUsername_).toStdString();
}

}  // namespace velmora
