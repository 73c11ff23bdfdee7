/*
 * Base widget for the per-kind logon forms, plus the factory that builds them. CreateLogonForm
 * constructs the subclass for the logon's kind and then calls Init. Init lays out the
 * recent-logons combo, the subclass rows from BuildFields, the SSH group and the
 * status/Connect/Help row, then loads the remembered logons. Connect validates the input, copies
 * the widgets into the logon's option and runs logoff plus logon on a TDBWorker. A callback on
 * this form handles the result and emits ConnectFinished. ShowOption and ReadOption here cover the
 * password and SSH fields, which subclasses extend with their own.
 */
#include "dbaccess/dialogs/DBLogonForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QIntValidator>
#include <QUrl>
#include <QVBoxLayout>
#include <vector>

#include "base/DBKinds.h"
#include "dbaccess/DBLogon.h"
#include "dbaccess/DBLogonOption.h"
#include "dbaccess/dialogs/DBWorker.h"
#include "dbaccess/dialogs/HelpTopics.h"
#include "dbaccess/dialogs/Prompter.h"

namespace velmora {

TDBLogonForm::TDBLogonForm(TDBLogon& logon, std::string role, TDBWorker* worker, QWidget* parent)
    : QWidget(parent), Logon_(&logon), Role_(std::move(role)), Worker_(worker) {
  // Without a shared worker the form owns one; the destructor waits only on a worker it owns.
  if (!Worker_) {
    OwnWorker_ = std::make_unique<TDBWorker>();
    Worker_ = OwnWorker_.get();
  }
}

TDBLogonForm::~TDBLogonForm() {
  // A connect still running uses this form's logon: let it end first.
  if (OwnWorker_) OwnWorker_->WaitIdle();
}

QString TDBLogonForm::ProviderName() const { return QString::fromStdString(Logon_->Option().GetDBType()); }

QString TDBLogonForm::HelpTopic() const { return LogonHelpTopic(ProviderName()); }

// A null edit gives an empty text, so callers can pass fields that a subclass never created.
QString TDBLogonForm::Text(const QLineEdit* edit) { return edit ? edit->text().trimmed() : QString(); }

QLineEdit* TDBLogonForm::NewEdit(const char* name, const QString& text) {
  auto* e = new QLineEdit(text, this);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

QLineEdit* TDBLogonForm::NewPort(const char* name, int value) {
  auto* e = NewEdit(name, QString::number(value));
  // The validator is parented to the edit and freed with it.
  e->setValidator(new QIntValidator(0, 65535, e));
  return e;
}

void TDBLogonForm::AddRow(QFormLayout& form, const QString& caption, QWidget* field) { form.addRow(caption, field); }

void TDBLogonForm::SetRowVisible(QWidget* field, bool visible) {
  // Fields sit in nested form layouts (the main form or the SSH group), so every QFormLayout under
  // this form is searched for the field. The last one that holds it wins over the parent widget's
  // layout.
  auto* form = qobject_cast<QFormLayout*>(field->parentWidget() ? field->parentWidget()->layout() : nullptr);
  for (QFormLayout* f : findChildren<QFormLayout*>())
    if (f->indexOf(field) >= 0) form = f;
  if (form) form->setRowVisible(field, visible);
}

void TDBLogonForm::Init() {
  // For example, a DB type that maps to the kind "DB2" names the form "TDB2LogonForm".
  setObjectName(QString::fromStdString("T" + ProviderNameToDBKind(Logon_->Option().GetDBType()) + "LogonForm"));
  auto* box = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  CbbRecent_ = new QComboBox(this);
  CbbRecent_->setObjectName(QStringLiteral("cbbRecentDatabases"));
  CbbRecent_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  CbbRecent_->setMinimumContentsLength(24);
  form->addRow(QStringLiteral("Recent Databases"), CbbRecent_);
  // Called here rather than in the constructor, because a base constructor cannot dispatch to the
  // subclass override. This is why CreateLogonForm calls Init after construction.
  BuildFields(*form);
  box->addLayout(form);

  GrpSSH_ = new QGroupBox(QStringLiteral("Use SSH"), this);
  GrpSSH_->setObjectName(QStringLiteral("chkUseSSH"));
  GrpSSH_->setCheckable(true);
  GrpSSH_->setChecked(false);
  auto* ssh = new QFormLayout(GrpSSH_);
  EdtSSHHost_ = NewEdit("edtSSHHost");
  EdtSSHPort_ = NewPort("edtSSHPort", 22);
  EdtSSHUser_ = NewEdit("edtSSHUser");
  EdtSSHPassword_ = NewEdit("edtSSHPassword");
  EdtSSHPassword_->setEchoMode(QLineEdit::Password);
  ssh->addRow(QStringLiteral("SSH Host"), EdtSSHHost_);
  ssh->addRow(QStringLiteral("SSH Port"), EdtSSHPort_);
  ssh->addRow(QStringLiteral("SSH User"), EdtSSHUser_);
  ssh->addRow(QStringLiteral("SSH Password"), EdtSSHPassword_);
  box->addWidget(GrpSSH_);

  auto* buttons = new QHBoxLayout;
  LblConnect_ = new QLabel(QStringLiteral("Not Connected"), this);
  LblConnect_->setObjectName(QStringLiteral("lblConnect"));
  BtnConnect_ = new QPushButton(QStringLiteral("Connect"), this);
  BtnConnect_->setObjectName(QStringLiteral("btnConnect"));
  BtnHelp_ = new QPushButton(QStringLiteral("Help"), this);
  BtnHelp_->setObjectName(QStringLiteral("btnHelp"));
  buttons->addWidget(LblConnect_, 1);
  buttons->addWidget(BtnConnect_);
  buttons->addWidget(BtnHelp_);
  box->addLayout(buttons);
  box->addStretch(1);

  connect(BtnConnect_, &QPushButton::clicked, this, &TDBLogonForm::Connect);
  connect(BtnHelp_, &QPushButton::clicked, this, [this]() { OpenHelpTopic(this, HelpTopic()); });
  connect(CbbRecent_, &QComboBox::textActivated, this, &TDBLogonForm::LoadRemembered);
  // Must come after every widget exists: it may load a remembered logon, and ShowOption writes
  // into the SSH edits.
  ConnectionChanged();
  ShowStatus();
}

void TDBLogonForm::SetFormUseMode(TFormUseMode mode) {
  Mode_ = mode;
  const bool switching = mode == fumSwitchLogon;
  BtnConnect_->setVisible(!switching);
  BtnHelp_->setVisible(!switching);
  LblConnect_->setVisible(!switching);
  BtnConnect_->setText(mode == fumConfig ? QStringLiteral("Test Connection") : QStringLiteral("Connect"));
  // Retitles only when the form sits inside another window, not when it is shown as a window of
  // its own.
  if (mode == fumSingleLogon && window() != this) window()->setWindowTitle(QStringLiteral("Logon - Velmora"));
  ShowStatus();
}

void TDBLogonForm::SetStatus(const QString& text, const QColor& color) {
  LblConnect_->setText(text);
  QPalette p = LblConnect_->palette();
  p.setColor(QPalette::WindowText, color);
  LblConnect_->setPalette(p);
}

QString TDBLogonForm::StatusText() const { return LblConnect_->text(); }

void TDBLogonForm::ShowStatus() {
  const bool on = Logon_->Connection().Connected();
  const QColor text = palette().color(QPalette::WindowText);
  // In config mode a missing connection shows no text, rather than "Not Connected.".
  if (Mode_ == fumConfig)
    SetStatus(on ? QStringLiteral("Successful!") : QString(), on ? QColor(Qt::darkGreen) : text);
  else
    SetStatus(on ? QStringLiteral("Connected.") : QStringLiteral("Not Connected."), on ? QColor(Qt::darkGreen) : text);
}

bool TDBLogonForm::ValidateInput() {
  QString message;
  QWidget* field = FirstInvalidField(message);
  if (!field) return true;
  Prompter().Warning(this, AppTitle(), message);
  field->setFocus(Qt::OtherFocusReason);
  return false;
}

void TDBLogonForm::ShowOption(const TDBLogonOption& option) {
  // The password widgets are optional for a subclass, so they are checked for null. The SSH
  // widgets always exist after Init.
  if (EdtPassword_) EdtPassword_->setText(QString::fromStdString(option.Password));
  if (ChkSavePassword_) ChkSavePassword_->setChecked(option.SavePassword);
  GrpSSH_->setChecked(option.UseSSH);
  EdtSSHHost_->setText(QString::fromStdString(option.SSHOption.SSHHost));
  // A stored SSH port of 0 or below is shown as 22.
  EdtSSHPort_->setText(QString::number(option.SSHOption.SSHPort > 0 ? option.SSHOption.SSHPort : 22));
  EdtSSHUser_->setText(QString::fromStdString(option.SSHOption.SSHUserName));
  EdtSSHPassword_->setText(QString::fromStdString(option.SSHOption.SSHPassword));
}

void TDBLogonForm::ReadOption(TDBLogonOption& option) const {
  // Passwords are taken as typed: blanks may belong to them.
  if (EdtPassword_) option.Password = EdtPassword_->text().toStdString();
  if (ChkSavePassword_) option.SavePassword = ChkSavePassword_->isChecked();
  option.UseSSH = GrpSSH_->isChecked();
  option.SSHOption.SSHHost = Text(EdtSSHHost_).toStdString();
  // An empty SSH port is read as 22, mirroring how ShowOption shows it.
  option.SSHOption.SSHPort = Text(EdtSSHPort_).isEmpty() ? 22 : Text(EdtSSHPort_).toInt();
  option.SSHOption.SSHUserName = Text(EdtSSHUser_).toStdString();
  option.SSHOption.SSHPassword = EdtSSHPassword_->text().toStdString();
}

void TDBLogonForm::ConnectionChanged() {
  std::vector<std::string> names;
  TDBLogonOption& option = Logon_->Option();
  try {
    // A failure to read the names is reported; the list then stays empty and the form keeps its
    // defaults.
    option.GetSavedLogonNames(names);
  } catch (const std::exception& e) {
    Prompter().Error(this, AppTitle(), ErrorText(e));
  }
  {
    // No combo signals fire while the list is cleared and refilled.
    const QSignalBlocker block(CbbRecent_);
    CbbRecent_->clear();
    for (const std::string& n : names) CbbRecent_->addItem(QString::fromStdString(n));
  }
  // Without remembered logons the form keeps its own defaults.
  if (names.empty()) return;
  int index = CbbRecent_->findText(QString::fromStdString(option.ReadLastLogonName(Role_)));
  // The last logon used for this role is selected; when it is no longer in the list, the first
  // entry is used.
  CbbRecent_->setCurrentIndex(index >= 0 ? index : 0);
  LoadRemembered(CbbRecent_->currentText());
}

void TDBLogonForm::LoadRemembered(const QString& name) {
  TDBLogonOption& option = Logon_->Option();
  try {
    // On a load failure the widgets keep what they showed before.
    option.LoadFromRegistry(name.toStdString());
  } catch (const std::exception& e) {
    Prompter().Error(this, AppTitle(), ErrorText(e));
    return;
  }
  ShowOption(option);
}

void TDBLogonForm::Connect() {
  // Connecting_ refuses a second click while a connect is still running on the worker.
  if (Connecting_ || !ValidateInput()) return;
  Connecting_ = true;
  SetStatus(QStringLiteral("Connecting ..."), palette().color(QPalette::WindowText));
  setCursor(Qt::BusyCursor);
  BtnConnect_->setEnabled(false);
  BeforeConnect();
  // The option is filled before the worker starts. The job captures only the logon pointer and a
  // copy of the role, not the form.
  ReadOption(Logon_->Option());
  TDBLogon* logon = Logon_;
  const std::string role = Role_;
  Worker_->Run(
      this,
      [logon, role]() {
        // A second connect starts from a clean state (tunnel included).
        logon->Logoff();
        logon->LogonFromOption(role);
      },
      [this](const QString& error) {
        Connecting_ = false;
        unsetCursor();
        BtnConnect_->setEnabled(true);
        // Success is judged by the connection state: no error text but no connection still counts
        // as a failure.
        const bool on = Logon_->Connection().Connected();
        if (!error.isEmpty() || !on) {
          SetStatus(QStringLiteral("Cannot Connect."), Qt::red);
          Prompter().Error(this, AppTitle(), (error.isEmpty() ? QStringLiteral("Not connected.") : error) +
                                                 GetErrorSuffix());
        } else {
          ShowStatus();
          // The remembered logons now hold this one.
          const QSignalBlocker block(CbbRecent_);
          std::vector<std::string> names;
          Logon_->Option().GetSavedLogonNames(names);
          CbbRecent_->clear();
          for (const std::string& n : names) CbbRecent_->addItem(QString::fromStdString(n));
          // Unlike ConnectionChanged, nothing is loaded into the widgets here, and a name that is
          // not found leaves the current selection.
          int index = CbbRecent_->findText(QString::fromStdString(Logon_->Option().ReadLastLogonName(Role_)));
          if (index >= 0) CbbRecent_->setCurrentIndex(index);
        }
        // Emitted on success and on failure alike, carrying the connection state.
        emit ConnectFinished(on);
      });
}

bool TDBLogonForm::ExecuteSingle(TDBLogon& logon, const std::string& role, QWidget* parent) {
  QDialog dlg(parent);
  dlg.setObjectName(QStringLiteral("LogonDialog"));
  auto* box = new QVBoxLayout(&dlg);
  // target is true only for the role "Dest". The form is declared after the dialog, so it is
  // destroyed first, which takes it out of the dialog's children.
  std::unique_ptr<TDBLogonForm> form = CreateLogonForm(logon, role, nullptr, role == "Dest", &dlg);
  box->addWidget(form.get());
  form->SetFormUseMode(fumSingleLogon);
  QObject::connect(form.get(), &TDBLogonForm::ConnectFinished, &dlg, [&dlg](bool on) {
    // The dialog closes only on success; a failed connect leaves it open for another try.
    if (on) dlg.accept();
  });
  dlg.exec();
  // The result comes from the connection state, so closing the dialog after a successful connect
  // still returns true.
  return logon.Connection().Connected();
}

}  // namespace velmora

#include "dbaccess/dialogs/DB2LogonForm.h"
#include "dbaccess/dialogs/MsSqlLogonForm.h"
#include "dbaccess/dialogs/PostgresLogonForm.h"
#include "dbaccess/dialogs/SqliteLogonForm.h"

namespace velmora {

std::unique_ptr<TDBLogonForm> CreateLogonForm(TDBLogon& logon, const std::string& role, TDBWorker* worker,
                                              bool target, QWidget* parent) {
  // Any kind other than the four below throws, naming the class it looked for, for example
  // "TFooLogonForm".
  const std::string kind = NormalizeDBKind(logon.Kind());
  std::unique_ptr<TDBLogonForm> form;
  if (kind == "DB2")
    form = std::make_unique<TDB2LogonForm>(logon, role, worker, parent);
  else if (kind == "MsSql")
    form = std::make_unique<TMsSqlLogonForm>(logon, role, worker, parent);
  else if (kind == "Sqlite")
    form = std::make_unique<TSqliteLogonForm>(logon, role, worker, target, parent);
  else if (kind == "Postgres")
    form = std::make_unique<TPostgresLogonForm>(logon, role, worker, parent);
  else
    throw std::runtime_error("Can not find class type: T" + kind + "LogonForm");
  // Init runs only after the subclass is fully constructed, so its BuildFields override is the one
  // called.
  form->Init();
  return form;
}

}  // namespace velmora
