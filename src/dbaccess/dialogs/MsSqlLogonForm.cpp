/*
 * Builds the SQL Server fields and copies them to and from a TMsSqlDBLogonOption. The Database
 * combo is a TDropDownCombo: its AboutToDropDown starts ListDatabases when ServerKey differs from
 * the key of the last successful listing. ListDatabases reads the form into a fresh option,
 * connects and queries the catalog on a short-lived TDBWorker, and refills the combo in the done
 * callback on the GUI thread. Listing_ stops a second listing from starting while one runs.
 */
#include "dbaccess/dialogs/MsSqlLogonForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <memory>
#include <vector>

#include "dbaccess/DBConnection.h"
#include "dbaccess/DBLogon.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/dialogs/DBWorker.h"
#include "dbaccess/dialogs/Prompter.h"
#include "dbaccess/kinds/MsSqlDBDictionary.h"
#include "dbaccess/kinds/MsSqlDBLogonOption.h"

namespace velmora {

void TDropDownCombo::showPopup() {
  // The signal is emitted before the base opens the popup, but a listing it starts finishes later,
  // so the refilled list appears on a later drop-down or updates the open one.
  emit AboutToDropDown();
  QComboBox::showPopup();
}

void TMsSqlLogonForm::BuildFields(QFormLayout& form) {
  EdtServer_ = NewEdit("edtServer", QStringLiteral("127.0.0.1"));
  form.addRow(QStringLiteral("Server"), EdtServer_);
  EdtPort_ = NewPort("edtPort", 1433);
  form.addRow(QStringLiteral("Port"), EdtPort_);
  CbbAuthentication_ = new QComboBox(this);
  CbbAuthentication_->setObjectName(QStringLiteral("cbbAuthentication"));
  // Index 0 is Windows Authentication; AuthenticationChanged treats any other index as SQL Server
  // Authentication.
  CbbAuthentication_->addItems({QStringLiteral("Windows Authentication"), QStringLiteral("SQL Server Authentication")});
  form.addRow(QStringLiteral("Authentication"), CbbAuthentication_);
  EdtUsername_ = NewEdit("edtUsername");
  form.addRow(QStringLiteral("Username"), EdtUsername_);
  EdtPassword_ = NewEdit("edtPassword");
  EdtPassword_->setEchoMode(QLineEdit::Password);
  form.addRow(QStringLiteral("Password"), EdtPassword_);
  ChkSavePassword_ = new QCheckBox(QStringLiteral("Save Password"), this);
  ChkSavePassword_->setObjectName(QStringLiteral("chkSavePassword"));
  form.addRow(QString(), ChkSavePassword_);
  CbbDatabase_ = new TDropDownCombo(this);
  CbbDatabase_->setObjectName(QStringLiteral("cbbDatabase"));
  CbbDatabase_->setEditable(true);
  // "master" is the only entry until a listing replaces the list.
  CbbDatabase_->addItem(QStringLiteral("master"));
  form.addRow(QStringLiteral("Database"), CbbDatabase_);
  connect(CbbAuthentication_, &QComboBox::currentIndexChanged, this, &TMsSqlLogonForm::AuthenticationChanged);
  connect(CbbDatabase_, &TDropDownCombo::AboutToDropDown, this, [this]() {
    // For example, server "db1", port "1433", SQL Server Authentication and user "sa" give the key
    // "db1:1433:SQL Server Authentication:sa". Dropping down again with the same key does not list
    // again.
    if (ServerKey() != ListedFor_) ListDatabases();
  });
  // Applied once here so the controls match the initial index 0, which emits no change signal.
  AuthenticationChanged();
}

void TMsSqlLogonForm::AuthenticationChanged() {
  // Under Windows Authentication the username, password and save-password controls are disabled.
  // Their edits are painted in the button colour so they look read-only.
  const bool sqlServer = CbbAuthentication_->currentIndex() != 0;
  for (QWidget* w : {static_cast<QWidget*>(EdtUsername_), static_cast<QWidget*>(EdtPassword_),
                     static_cast<QWidget*>(ChkSavePassword_)})
    w->setEnabled(sqlServer);
  for (QLineEdit* e : {EdtUsername_, EdtPassword_}) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, palette().color(sqlServer ? QPalette::Base : QPalette::Button));
    e->setPalette(p);
  }
}

QString TMsSqlLogonForm::ServerKey() const {
  return Text(EdtServer_) + ":" + Text(EdtPort_) + ":" + CbbAuthentication_->currentText() + ":" + Text(EdtUsername_);
}

// Only Server is required; an empty port passes here.
QWidget* TMsSqlLogonForm::FirstInvalidField(QString& message) const {
  if (Text(EdtServer_).isEmpty()) {
    message = QStringLiteral("Please input Server.");
    return EdtServer_;
  }
  return nullptr;
}

void TMsSqlLogonForm::ConnectionChanged() {
  TDBLogonForm::ConnectionChanged();
  std::vector<std::string> names;
  Logon().Option().GetSavedLogonNames(names);
  if (names.empty()) EdtServer_->setText(QStringLiteral("localhost"));
}

void TMsSqlLogonForm::ShowOption(const TDBLogonOption& option) {
  TDBLogonForm::ShowOption(option);
  const auto& o = static_cast<const TMsSqlDBLogonOption&>(option);
  EdtUsername_->setText(QString::fromStdString(o.Username));
  // An empty stored server keeps the current text, while the username is always overwritten.
  if (!o.Server.empty()) EdtServer_->setText(QString::fromStdString(o.Server));
  bool ok = false;
  // A port that is not an integer falls back to 1433: "" or "abc" gives 1433, and " 1500 " gives
  // 1500.
  int port = QString::fromStdString(o.Port).trimmed().toInt(&ok);
  EdtPort_->setText(QString::number(ok ? port : 1433));
  if (!o.Database.empty()) CbbDatabase_->setCurrentText(QString::fromStdString(o.Database));
  int index = CbbAuthentication_->findText(QString::fromStdString(o.Authentication));
  // An unknown authentication text leaves the combo at its current choice.
  if (index >= 0) CbbAuthentication_->setCurrentIndex(index);
  // This is called explicitly because setting the index the combo already has emits no
  // currentIndexChanged.
  AuthenticationChanged();
}

void TMsSqlLogonForm::ReadOption(TDBLogonOption& option) const {
  TDBLogonForm::ReadOption(option);
  auto& o = static_cast<TMsSqlDBLogonOption&>(option);
  o.Server = Text(EdtServer_).toStdString();
  o.Port = Text(EdtPort_).toStdString();
  o.Database = CbbDatabase_->currentText().trimmed().toStdString();
  o.Authentication = CbbAuthentication_->currentText().toStdString();
  o.Username = Text(EdtUsername_).toStdString();
}

void TMsSqlLogonForm::ListDatabases() {
  // ValidateInput has already shown the message and focused the field when it fails.
  if (Listing_ || !ValidateInput()) return;
  // A copy of the option on a connection of its own, without a database.
  auto option = std::make_shared<TMsSqlDBLogonOption>();
  ReadOption(*option);
  // The database is cleared so the listing connection does not depend on the database being
  // chosen.
  option->Database.clear();
  auto names = std::make_shared<std::vector<std::string>>();
  // The key is taken now, so fields edited while the listing runs are not counted as listed.
  const QString key = ServerKey();
  Listing_ = true;
  setCursor(Qt::BusyCursor);
  // A worker of the form's own handles each listing, parented to the form, and done frees it with
  // deleteLater.
  auto* worker = new TDBWorker(this);
  worker->Run(
      this,
      [option, names]() {
        // The connection is a local unique_ptr, so it is destroyed when the work ends, even when a
        // step throws.
        std::unique_ptr<TDBConnection> connection = TDBObjectFactory::CreateConnection("MsSql");
        option->ApplyTo(*connection, nullptr);
        // Cleared again after ApplyTo, which fills the connection from the option.
        connection->Database.clear();
        connection->Connect();
        TMsSqlDBDictionary dictionary;
        dictionary.SetConnection(*connection);
        *names = dictionary.GetDatabases();
        connection->Disconnect();
      },
      [this, names, key, worker](const QString& error) {
        Listing_ = false;
        unsetCursor();
        worker->deleteLater();
        if (!error.isEmpty()) {
          Prompter().Error(this, AppTitle(), error);
          return;
        }
        const QString current = CbbDatabase_->currentText();
        CbbDatabase_->clear();
        for (const std::string& n : *names) CbbDatabase_->addItem(QString::fromStdString(n));
        int index = CbbDatabase_->findText(current);
        // The earlier text is reselected when the server lists it; otherwise the first database is
        // chosen.
        CbbDatabase_->setCurrentIndex(index >= 0 ? index : 0);
        // The key is set only on success, so after an error the next drop-down tries again.
        ListedFor_ = key;
      });
}

}  // namespace velmora
