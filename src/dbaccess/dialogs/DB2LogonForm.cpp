/*
 * The DB2 variant of the logon form. BuildFields adds the DB2 rows (protocol, host, port,
 * database, user, password, Unicode, CLI link) into the form that the base Init lays out.
 * ShowOption and ReadOption first let the base class handle the password and SSH fields. They then
 * copy the DB2 fields between the widgets and a TDB2DBLogonOption. The protocol radio pair drives
 * ProtocolChanged, which shows or hides the Hostname and Port rows. FirstInvalidField requires
 * those two fields only when the protocol is shown as TCP.
 */
#include "dbaccess/dialogs/DB2LogonForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "dbaccess/kinds/DB2DBLogonOption.h"
#include "dbaccess/dialogs/ConfigCliDlg.h"

namespace velmora {

void TDB2LogonForm::BuildFields(QFormLayout& form) {
  auto* protocol = new QGroupBox(this);
  protocol->setObjectName(QStringLiteral("rgProtocol"));
  auto* row = new QHBoxLayout(protocol);
  row->setContentsMargins(4, 2, 4, 2);
  RbTcpip_ = new QRadioButton(QStringLiteral("TCPIP"), protocol);
  RbTcpip_->setObjectName(QStringLiteral("rbTCPIP"));
  RbStandard_ = new QRadioButton(QStringLiteral("Standard"), protocol);
  RbStandard_->setObjectName(QStringLiteral("rbStandard"));
  // The TCPIP default is set before the toggled signal is connected, so it causes no
  // ProtocolChanged call; the host and port rows start visible, which matches it.
  RbTcpip_->setChecked(true);
  row->addWidget(RbTcpip_);
  row->addWidget(RbStandard_);
  form.addRow(QStringLiteral("Protocol"), protocol);
  EdtHostname_ = NewEdit("edtHostname", QStringLiteral("127.0.0.1"));
  form.addRow(QStringLiteral("Hostname"), EdtHostname_);
  // NewPort attaches a 0–65535 integer validator; 50000 is only the initial text.
  EdtPort_ = NewPort("edtPort", 50000);
  form.addRow(QStringLiteral("Port"), EdtPort_);
  CbbDatabase_ = new QComboBox(this);
  CbbDatabase_->setObjectName(QStringLiteral("cbbDatabase"));
  CbbDatabase_->setEditable(true);
  CbbDatabase_->addItem(QStringLiteral("sample"));
  form.addRow(QStringLiteral("Database"), CbbDatabase_);
  EdtUsername_ = NewEdit("edtUsername");
  form.addRow(QStringLiteral("Username"), EdtUsername_);
  EdtPassword_ = NewEdit("edtPassword");
  EdtPassword_->setEchoMode(QLineEdit::Password);
  form.addRow(QStringLiteral("Password"), EdtPassword_);
  ChkSavePassword_ = new QCheckBox(QStringLiteral("Save Password"), this);
  ChkSavePassword_->setObjectName(QStringLiteral("chkSavePassword"));
  form.addRow(QString(), ChkSavePassword_);
  ChkUseUnicode_ = new QCheckBox(QStringLiteral("Use Unicode"), this);
  ChkUseUnicode_->setObjectName(QStringLiteral("chkUseUnicode"));
  ChkUseUnicode_->setChecked(true);
  form.addRow(QString(), ChkUseUnicode_);
  auto* link = new QLabel(QStringLiteral("<a href=\"cli\">Configure DB2 CLI Driver</a>"), this);
  link->setObjectName(QStringLiteral("lnkConfigCli"));
  form.addRow(QString(), link);
  // The dialog's result is not used; the form shows the same fields whether or not the driver was
  // configured.
  connect(link, &QLabel::linkActivated, this, [this]() { TConfigCliDlg::Execute(this); });
  // toggled fires on both check and uncheck of TCPIP, so switching to Standard also reaches
  // ProtocolChanged.
  connect(RbTcpip_, &QRadioButton::toggled, this, &TDB2LogonForm::ProtocolChanged);
}

// The caption itself is the stored protocol value, so renaming a button changes what gets saved
// and matched.
QString TDB2LogonForm::Protocol() const { return RbStandard_->isChecked() ? RbStandard_->text() : RbTcpip_->text(); }

void TDB2LogonForm::SetProtocol(const QString& protocol) {
  // The radio item whose text equals it; anything else keeps the choice.
  if (protocol == RbStandard_->text())
    RbStandard_->setChecked(true);
  else if (protocol == RbTcpip_->text())
    RbTcpip_->setChecked(true);
  // Called even when the text matched neither button, so the row visibility always follows the
  // current choice after an option is loaded.
  ProtocolChanged();
}

void TDB2LogonForm::ProtocolChanged() {
  // "TCPIP" contains "TCP" and shows the rows; "Standard" hides them.
  const bool tcp = Protocol().contains(QStringLiteral("TCP"));
  SetRowVisible(EdtHostname_, tcp);
  SetRowVisible(EdtPort_, tcp);
}

QWidget* TDB2LogonForm::FirstInvalidField(QString& message) const {
  // With Standard the hidden host and port are not checked, even when empty.
  if (Protocol().contains(QStringLiteral("TCP"))) {
    if (Text(EdtHostname_).isEmpty()) {
      message = QStringLiteral("Please input Hostname.");
      return EdtHostname_;
    }
    if (Text(EdtPort_).isEmpty()) {
      message = QStringLiteral("Please input Port.");
      return EdtPort_;
    }
  }
  // The checks run in screen order, so the focus goes to the first empty field from the top.
  if (CbbDatabase_->currentText().trimmed().isEmpty()) {
    message = QStringLiteral("Please input Database.");
    return CbbDatabase_;
  }
  if (Text(EdtUsername_).isEmpty()) {
    message = QStringLiteral("Please input Username.");
    return EdtUsername_;
  }
  // Not trimmed, matching ReadOption: a password made of blanks counts as entered.
  if (EdtPassword_->text().isEmpty()) {
    message = QStringLiteral("Please input edtPassword.");
    return EdtPassword_;
  }
  return nullptr;
}

void TDB2LogonForm::ConnectionChanged() { TDBLogonForm::ConnectionChanged(); }

void TDB2LogonForm::ShowOption(const TDBLogonOption& option) {
  TDBLogonForm::ShowOption(option);
  // The cast is unchecked, so the option must really be a TDB2DBLogonOption; CreateLogonForm
  // builds this form only for kind "DB2".
  const auto& o = static_cast<const TDB2DBLogonOption&>(option);
  EdtUsername_->setText(QString::fromStdString(o.Username));
  if (!o.Database.empty()) CbbDatabase_->setCurrentText(QString::fromStdString(o.Database));
  SetProtocol(QString::fromStdString(o.Protocol));
  if (!o.Hostname.empty()) EdtHostname_->setText(QString::fromStdString(o.Hostname));
  bool ok = false;
  // Only a parseable port replaces the text: " 50001 " becomes "50001", while "abc" or "" keeps
  // the current port.
  int port = QString::fromStdString(o.Port).trimmed().toInt(&ok);
  if (ok) EdtPort_->setText(QString::number(port));
  // Any stored value other than "False", including an empty one, checks Use Unicode.
  ChkUseUnicode_->setChecked(o.UseUnicode != "False");
}

void TDB2LogonForm::ReadOption(TDBLogonOption& option) const {
  TDBLogonForm::ReadOption(option);
  auto& o = static_cast<TDB2DBLogonOption&>(option);
  o.Username = Text(EdtUsername_).toStdString();
  o.Database = CbbDatabase_->currentText().trimmed().toStdString();
  o.Protocol = Protocol().toStdString();
  // Hostname and port are read even for Standard, so the stored values survive a switch between
  // protocols.
  o.Hostname = Text(EdtHostname_).toStdString();
  o.Port = Text(EdtPort_).toStdString();
  o.UseUnicode = ChkUseUnicode_->isChecked() ? "True" : "False";
}

}  // namespace velmora
