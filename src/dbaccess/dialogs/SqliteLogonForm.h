#pragma once
//! The SQLite logon form: "Database file" with a file chooser, and on the
//! target side only "Create if missing" (a mistyped source path must not look
//! like an empty database).

#include "dbaccess/dialogs/DBLogonForm.h"

namespace velmora {

class TSqliteLogonForm : public TDBLogonForm {
  Q_OBJECT
 public:
  TSqliteLogonForm(TDBLogon& logon, std::string role, TDBWorker* worker, bool target, QWidget* parent = nullptr);
  QWidget* FirstInvalidField(QString& message) const override;
  void ShowOption(const TDBLogonOption& option) override;
  void ReadOption(TDBLogonOption& option) const override;

 protected:
  void BuildFields(QFormLayout& form) override;

 private:
  bool Target_;
  QLineEdit* EdtDatabase_ = nullptr;
  QCheckBox* ChkCreate_ = nullptr;
};

}  // namespace velmora
