#pragma once
//! The PostgreSQL logon form: "Server", "Port", "Database", "Username",
//! "Password", "Save Password".

#include "dbaccess/dialogs/DBLogonForm.h"

namespace velmora {

class TPostgresLogonForm : public TDBLogonForm {
  Q_OBJECT
 public:
  using TDBLogonForm::TDBLogonForm;
  QWidget* FirstInvalidField(QString& message) const override;
  void ShowOption(const TDBLogonOption& option) override;
  void ReadOption(TDBLogonOption& option) const override;

 protected:
  void BuildFields(QFormLayout& form) override;

 private:
  QLineEdit* EdtServer_ = nullptr;
  QLineEdit* EdtPort_ = nullptr;
  QLineEdit* EdtDatabase_ = nullptr;
  QLineEdit* EdtUsername_ = nullptr;
};

}  // namespace velmora
