#pragma once
//! The SQL Server logon form: "Server", "Port", "Authentication" (Windows /
//! SQL Server), "Username", "Password", "Save Password", "Database". The
//! database list is read when it drops down and the server fields changed
//! since the last listing, over a temporary connection of its own: the
//! side's live connection is never used (nor dropped) for it.

#include <QComboBox>

#include "dbaccess/dialogs/DBLogonForm.h"

namespace velmora {

//! A combo box that says when its list is about to drop down.
class TDropDownCombo : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  void showPopup() override;
 signals:
  void AboutToDropDown();
};

class TMsSqlLogonForm : public TDBLogonForm {
  Q_OBJECT
 public:
  using TDBLogonForm::TDBLogonForm;
  QWidget* FirstInvalidField(QString& message) const override;
  void ShowOption(const TDBLogonOption& option) override;
  void ReadOption(TDBLogonOption& option) const override;
  //! The remembered logons; without any, the server reads "localhost".
  void ConnectionChanged() override;
  //! Lists the server's databases into the Database list (on the worker).
  void ListDatabases();
  bool Listing() const { return Listing_; }

 protected:
  void BuildFields(QFormLayout& form) override;

 private:
  QLineEdit* EdtServer_ = nullptr;
  QLineEdit* EdtPort_ = nullptr;
  QComboBox* CbbAuthentication_ = nullptr;
  QLineEdit* EdtUsername_ = nullptr;
  TDropDownCombo* CbbDatabase_ = nullptr;
  QString ListedFor_;
  bool Listing_ = false;
  void AuthenticationChanged();
  QString ServerKey() const;
};

}  // namespace velmora
