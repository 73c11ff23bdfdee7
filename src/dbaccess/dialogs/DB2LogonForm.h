#pragma once
//! The DB2 logon form: "Protocol" (TCPIP / Standard), "Hostname", "Port",
//! "Database", "Username", "Password", "Save Password", "Use Unicode" and the
//! link "Configure DB2 CLI Driver". Hostname and Port are shown, and
//! required, only for a protocol whose text contains "TCP".

#include "dbaccess/dialogs/DBLogonForm.h"

class QRadioButton;

namespace velmora {

class TDB2LogonForm : public TDBLogonForm {
  Q_OBJECT
 public:
  using TDBLogonForm::TDBLogonForm;
  QWidget* FirstInvalidField(QString& message) const override;
  void ShowOption(const TDBLogonOption& option) override;
  void ReadOption(TDBLogonOption& option) const override;
  void ConnectionChanged() override;
  //! The protocol chosen ("TCPIP" or "Standard").
  QString Protocol() const;
  void SetProtocol(const QString& protocol);

 protected:
  void BuildFields(QFormLayout& form) override;

 private:
  QRadioButton* RbTcpip_ = nullptr;
  QRadioButton* RbStandard_ = nullptr;
  QLineEdit* EdtHostname_ = nullptr;
  QLineEdit* EdtPort_ = nullptr;
  QComboBox* CbbDatabase_ = nullptr;
  QLineEdit* EdtUsername_ = nullptr;
  QCheckBox* ChkUseUnicode_ = nullptr;
  void ProtocolChanged();
};

}  // namespace velmora
