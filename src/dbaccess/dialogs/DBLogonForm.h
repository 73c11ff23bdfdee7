#pragma once
//! The logon form of one database kind: the common part of every kind's
//! form (remembered logons "Recent Databases", the "SSH" group, the connect
//! button, the status text, help) around the kind's own fields, which a
//! derived class adds (TDB2LogonForm, TMsSqlLogonForm, TSqliteLogonForm,
//! TPostgresLogonForm; CreateLogonForm picks one by kind).
//!
//! Connecting runs on a worker (the side's, or the form's own): the form
//! shows "Connecting ..." and stays responsive. Validation failures show one
//! message and move the focus to the first failing field. GUI thread only.

#include <QString>
#include <QWidget>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class TDBLogon;
class TDBLogonOption;
class TDBWorker;

enum TFormUseMode { fumConfig = 0, fumSingleLogon = 1, fumMultiLogon = 2, fumSwitchLogon = 3 };

class TDBLogonForm : public QWidget {
  Q_OBJECT
 public:
  //! A form over the logon (not owned). role is "Source", "Dest" or "".
  //! worker (not owned) runs the connect; null: the form makes its own.
  //! Call Init() after construction.
  TDBLogonForm(TDBLogon& logon, std::string role, TDBWorker* worker, QWidget* parent = nullptr);
  ~TDBLogonForm() override;

  //! Builds the controls (the kind's fields through BuildFields) and loads
  //! the remembered logons.
  void Init();
  void SetFormUseMode(TFormUseMode mode);
  TFormUseMode FormUseMode() const { return Mode_; }
  TDBLogon& Logon() const { return *Logon_; }
  const std::string& Role() const { return Role_; }

  //! Checks the fields; on failure shows the message, focuses the field and
  //! returns false.
  bool ValidateInput();
  //! The first failing field and its message, or null when all are valid.
  virtual QWidget* FirstInvalidField(QString& message) const = 0;
  //! Option -> controls (base: password, save password, SSH group).
  virtual void ShowOption(const TDBLogonOption& option);
  //! Controls -> option (base: the same; text fields trimmed).
  virtual void ReadOption(TDBLogonOption& option) const;
  virtual void BeforeConnect() {}
  virtual QString GetErrorSuffix() const { return {}; }
  //! Loads the remembered logons into "Recent Databases" and shows the last
  //! one used for the role (or the first).
  virtual void ConnectionChanged();

  //! The connect button: validate, then connect on the worker.
  void Connect();
  bool Connecting() const { return Connecting_; }
  //! Shows the connected or not-connected status of the connection.
  void ShowStatus();
  QString StatusText() const;
  //! "logon/db2_logon.html", "logon/mssql_logon.html", ...
  QString HelpTopic() const;
  //! The kind's provider name ("DB2", "SQL Server", "SQLite", "PostgreSQL").
  QString ProviderName() const;

  //! The single-logon dialog ("Logon - Velmora") over a logon of any kind;
  //! true when the logon is connected when it closes.
  static bool ExecuteSingle(TDBLogon& logon, const std::string& role, QWidget* parent);

 signals:
  //! A connect attempt ended (connected or not).
  void ConnectFinished(bool connected);

 protected:
  //! Adds the kind's fields to the form layout.
  virtual void BuildFields(QFormLayout& form) = 0;
  //! A labelled row; the label is hidden with the field (SetRowVisible).
  void AddRow(QFormLayout& form, const QString& caption, QWidget* field);
  void SetRowVisible(QWidget* field, bool visible);
  //! A line edit named name with a text.
  QLineEdit* NewEdit(const char* name, const QString& text = {});
  //! A number edit for a port (digits only; may be left empty).
  QLineEdit* NewPort(const char* name, int value);
  static QString Text(const QLineEdit* edit);

  QLineEdit* EdtPassword_ = nullptr;
  QCheckBox* ChkSavePassword_ = nullptr;

 private:
  TDBLogon* Logon_;
  std::string Role_;
  TDBWorker* Worker_;
  std::unique_ptr<TDBWorker> OwnWorker_;
  TFormUseMode Mode_ = fumMultiLogon;
  bool Connecting_ = false;
  QComboBox* CbbRecent_ = nullptr;
  QPushButton* BtnConnect_ = nullptr;
  QPushButton* BtnHelp_ = nullptr;
  QLabel* LblConnect_ = nullptr;
  QGroupBox* GrpSSH_ = nullptr;
  QLineEdit* EdtSSHHost_ = nullptr;
  QLineEdit* EdtSSHPort_ = nullptr;
  QLineEdit* EdtSSHUser_ = nullptr;
  QLineEdit* EdtSSHPassword_ = nullptr;
  void SetStatus(const QString& text, const QColor& color);
  void LoadRemembered(const QString& name);
};

//! The form of a kind (kind word or provider name); target is true for the
//! target side (a SQLite file may then be created). Init() already called.
std::unique_ptr<TDBLogonForm> CreateLogonForm(TDBLogon& logon, const std::string& role, TDBWorker* worker,
                                              bool target, QWidget* parent = nullptr);

}  // namespace velmora
