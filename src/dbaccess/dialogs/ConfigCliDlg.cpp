/*
 * Asks for the folder of the DB2 CLI driver and records it. The constructor makes sure the stored
 * setting exists and shows its text in the edit. The browse button and the download link only fill
 * the edit or open a help page. "OK" runs Apply, which checks that the folder holds lib/libdb2o.so
 * and registers that library under the configured DB2 ODBC driver name. Only after that succeeds
 * does it store the folder, and the dialog closes only on success. Execute builds the dialog on
 * the stack and reports whether it was accepted.
 */
#include "dbaccess/dialogs/ConfigCliDlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/AppConfig.h"
#include "base/SettingsStore.h"
#include "dbaccess/dialogs/HelpTopics.h"
#include "dbaccess/dialogs/Prompter.h"
#include "dbaccess/odbc/Environment.h"

namespace velmora {
namespace {
constexpr const char* kKey = "Software\\Quillbay\\DB2List";
constexpr const char* kValue = "CLIDriverFolder";
}  // namespace

TConfigCliDlg::TConfigCliDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ConfigCliDlg"));
  setWindowTitle(QStringLiteral("Configure DB2 CLI Driver"));
  // Writing an empty value on a first run lets the read below find a value, so the edit simply
  // starts empty.
  if (!RegValueExists(kKey, kValue)) WriteRegString(kKey, kValue, "");
  EdtFolder_ = new QLineEdit(QString::fromStdString(ReadRegString(kKey, kValue)), this);
  EdtFolder_->setObjectName(QStringLiteral("edtCliFolder"));
  EdtFolder_->setMinimumWidth(320);
  auto* browse = new QToolButton(this);
  browse->setObjectName(QStringLiteral("btnBrowse"));
  browse->setText(QStringLiteral("..."));
  auto* row = new QHBoxLayout;
  row->addWidget(EdtFolder_, 1);
  row->addWidget(browse);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("DB2 CLI Driver Folder"), row);
  auto* link = new QLabel(QStringLiteral("<a href=\"download\">Download DB2 CLI Driver</a>"), this);
  link->setObjectName(QStringLiteral("lnkDownload"));
  form->addRow(QString(), link);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  auto* box = new QVBoxLayout(this);
  box->addLayout(form);
  box->addWidget(buttons);
  connect(browse, &QToolButton::clicked, this, [this]() {
    QString dir = Prompter().ExistingDirectory(this, QStringLiteral("DB2 CLI Driver Folder"), EdtFolder_->text());
    // An empty result means the folder choice was cancelled; the edit keeps its text.
    if (!dir.isEmpty()) EdtFolder_->setText(dir);
  });
  // The driver comes from IBM; the help page says where to get it and how
  // to unpack it (the program reaches no web site itself).
  connect(link, &QLabel::linkActivated, this,
          [this]() { OpenHelpTopic(this, QStringLiteral("logon/db2_cli_driver.html")); });
  connect(buttons, &QDialogButtonBox::accepted, this, [this]() {
    // The dialog closes only when Apply succeeds. On a failed check it stays open with the focus
    // back in the folder field.
    if (Apply()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString TConfigCliDlg::DriverLibrary(const QString& folder) {
  // For example, the folder "/opt/clidriver" gives "/opt/clidriver/lib/libdb2o.so".
  return QDir(folder).filePath(QStringLiteral("lib/libdb2o.so"));
}

bool TConfigCliDlg::Apply() {
  // Trimmed, so a folder made only of blanks counts as empty.
  const QString folder = EdtFolder_->text().trimmed();
  if (folder.isEmpty()) {
    Prompter().Warning(this, AppTitle(), QStringLiteral("Please enter DB2 CLI driver folder."));
    EdtFolder_->setFocus(Qt::OtherFocusReason);
    return false;
  }
  const QString library = DriverLibrary(folder);
  // isFile is false for a missing path and also for a directory of that name, so both are refused.
  if (!QFileInfo(library).isFile()) {
    Prompter().Warning(this, AppTitle(),
                       QStringLiteral("No DB2 CLI driver in \"") + folder + QStringLiteral("\": \"") + library +
                           QStringLiteral("\" is missing."));
    EdtFolder_->setFocus(Qt::OtherFocusReason);
    return false;
  }
  try {
    // The folder is written only after registration succeeded, so a registration error leaves the
    // stored setting as it was.
    odbc::RegisterUserDriver(TAppConfig::Get().OdbcDriverName("DB2"), library.toStdString());
    WriteRegString(kKey, kValue, folder.toStdString());
  } catch (const std::exception& e) {
    // Any failure from registration or from writing the setting is shown, and the dialog stays
    // open.
    Prompter().Error(this, AppTitle(), QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

bool TConfigCliDlg::Execute(QWidget* parent) {
  // The dialog lives on the stack and is destroyed when Execute returns; only the accept result
  // leaves it.
  TConfigCliDlg dlg(parent);
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace velmora
