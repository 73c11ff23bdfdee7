/*
 * Builds one side's logon page: a "Database type" combo above a logon form made for that side's
 * current factory. When the user picks a type, SetKind waits for the side's worker to go idle and
 * asks the application object to switch the side's kind. It then stores the choice in the settings
 * store, and RebuildForm replaces the form. Factory, ProviderName and Connected look up the
 * process-wide source or destination factory on every call, so they follow a switch at once.
 * ApplyRememberedDBTypes applies the stored kinds at start, with no page involved.
 */
#include "dbaccess/dialogs/DBLogonPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "app/App.h"
#include "base/DBGlobalStore.h"
#include "base/DBKinds.h"
#include "base/Log.h"
#include "base/SettingsStore.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/dialogs/DBLogonForm.h"
#include "dbaccess/dialogs/DBWorker.h"
#include "dbaccess/dialogs/Prompter.h"

namespace velmora {
namespace {
constexpr const char* kSettingsKey = "Software\\Quillbay\\Velmora";
}

// The order matches the combo's items; RebuildForm selects the current item by finding the
// provider name among these texts.
QStringList DBTypeChoices() {
  return {QStringLiteral("DB2"), QStringLiteral("SQL Server"), QStringLiteral("SQLite"), QStringLiteral("PostgreSQL")};
}

std::string RememberedDBTypeValue(bool source) { return source ? "SourceDBType" : "TargetDBType"; }

void ApplyRememberedDBTypes() {
  // With no application object there is nothing to switch, so it returns without reading the
  // settings.
  if (!TApp::HasInstance()) return;
  TDBConvertApp& app = TDBConvertApp::DBConvertApp();
  for (bool source : {true, false}) {
    const std::string kind = NormalizeDBKind(ReadRegString(kSettingsKey, RememberedDBTypeValue(source)));
    // An empty normalized kind means nothing usable is stored for this side, and the side keeps
    // its kind.
    if (kind.empty()) continue;
    try {
      if (source)
        app.SetSourceDBType(kind);
      else
        app.SetDestDBType(kind);
    } catch (const std::exception& e) {
      // A kind that cannot be made is only logged, and the loop still goes on to the other side.
      TLog::Logger().Warn(std::string("Remembered database type not used: ") + e.what());
    }
  }
}

TDBLogonPage::TDBLogonPage(bool source, TDBWorker* worker, QWidget* parent)
    : QWidget(parent), Source_(source), Worker_(worker) {
  setObjectName(source ? QStringLiteral("tsSource") : QStringLiteral("tsTarget"));
  Box_ = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  CbbType_ = new QComboBox(this);
  CbbType_->setObjectName(QStringLiteral("cbbDBType"));
  CbbType_->addItems(DBTypeChoices());
  form->addRow(QStringLiteral("Database type"), CbbType_);
  Box_->addLayout(form);
  RebuildForm();
  // textActivated fires only on a user's choice, not on the setCurrentIndex calls in RebuildForm.
  connect(CbbType_, &QComboBox::textActivated, this, [this](const QString& kind) { SetKind(kind); });
}

TDBObjectFactory* TDBLogonPage::Factory() const {
  return Source_ ? velmora::SourceDBObjectFactory : velmora::DestDBObjectFactory;
}

QString TDBLogonPage::ProviderName() const {
  TDBObjectFactory* f = Factory();
  return f ? QString::fromStdString(f->GetConnection().ProviderName()) : QString();
}

bool TDBLogonPage::Connected() const {
  TDBObjectFactory* f = Factory();
  return f && f->GetConnection().Connected();
}

bool TDBLogonPage::SetKind(const QString& kind) {
  const std::string word = NormalizeDBKind(kind.toStdString());
  TDBObjectFactory* f = Factory();
  // Choosing the kind the side already has keeps the form, the factory and its connection as they
  // are.
  if (f && f->GetKind() == word) return true;
  // The switch is refused while this form's connect attempt runs, and the caller gets false.
  if (Form_ && Form_->Connecting()) return false;
  // Nothing of the side may run while its factory is replaced.
  if (Worker_) Worker_->WaitIdle();
  try {
    TDBConvertApp& app = TDBConvertApp::DBConvertApp();
    if (Source_)
      app.SetSourceDBType(word);
    else
      app.SetDestDBType(word);
    // The choice is stored only after the switch succeeded; a throwing switch skips this line.
    WriteRegString(kSettingsKey, RememberedDBTypeValue(Source_), word);
  } catch (const std::exception& e) {
    Prompter().Error(this, AppTitle(), ErrorText(e));
    // Rebuilding after a failure points the combo and form back at whatever factory the side still
    // has.
    RebuildForm();
    return false;
  }
  RebuildForm();
  emit KindChanged();
  return true;
}

void TDBLogonPage::RebuildForm() {
  // The old form is deleted by hand because it is a child of this page and would otherwise stay in
  // the layout.
  delete Form_;
  Form_ = nullptr;
  TDBObjectFactory* f = Factory();
  {
    const QSignalBlocker block(CbbType_);
    // With no factory the combo shows no selection (-1). The blocker keeps this change from
    // emitting signals.
    CbbType_->setCurrentIndex(f ? CbbType_->findText(ProviderName()) : -1);
  }
  if (!f) return;
  // The target flag is !Source_, so only the target side may create a SQLite file. Ownership
  // passes to this page as the Qt parent.
  Form_ = CreateLogonForm(f->GetLogon(), Source_ ? "Source" : "Dest", Worker_, !Source_, this).release();
  Form_->SetFormUseMode(fumMultiLogon);
  Box_->addWidget(Form_, 1);
  // The form's result is forwarded signal-to-signal, so listeners of the page need not reconnect
  // after each rebuild.
  connect(Form_, &TDBLogonForm::ConnectFinished, this, &TDBLogonPage::ConnectFinished);
}

}  // namespace velmora
