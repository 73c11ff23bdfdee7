/*
 * Builds the two-page logon dialog: a tab widget with a source and a target TDBLogonPage, and Ok,
 * Cancel and Help buttons below. Tab captions come from each page's provider name and are
 * refreshed whenever a page reports KindChanged. Ok accepts only when both pages report a
 * connected factory. Execute runs the dialog modally and then repeats that check itself, so a
 * Cancel with both sides connected still gives true.
 */
#include "dbaccess/dialogs/DBTransferLogonForm.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dbaccess/dialogs/DBLogonForm.h"
#include "dbaccess/dialogs/DBLogonPage.h"
#include "dbaccess/dialogs/HelpTopics.h"
#include "dbaccess/dialogs/Prompter.h"

namespace velmora {

TDBTransferLogonForm::TDBTransferLogonForm(TDBWorker* sourceWorker, TDBWorker* targetWorker, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("DBTransferLogonForm"));
  setWindowTitle(QStringLiteral("Logon"));
  Pages_ = new QTabWidget(this);
  Pages_->setObjectName(QStringLiteral("pgcLogon"));
  Source_ = new TDBLogonPage(true, sourceWorker, Pages_);
  Target_ = new TDBLogonPage(false, targetWorker, Pages_);
  // The captions stay empty here; UpdateCaptions fills them once both pages exist.
  Pages_->addTab(Source_, QString());
  Pages_->addTab(Target_, QString());
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnOk"));
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancel"));
  buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole)->setObjectName(QStringLiteral("btnHelp"));
  auto* box = new QVBoxLayout(this);
  box->addWidget(Pages_);
  box->addWidget(buttons);
  // accepted goes to Ok rather than accept, so the dialog cannot close through Ok unless both
  // sides are connected.
  connect(buttons, &QDialogButtonBox::accepted, this, &TDBTransferLogonForm::Ok);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this]() { OpenHelpTopic(this, HelpTopic()); });
  for (TDBLogonPage* page : {Source_, Target_}) connect(page, &TDBLogonPage::KindChanged, this, &TDBTransferLogonForm::UpdateCaptions);
  UpdateCaptions();
  setWindowTitle(QStringLiteral("Velmora Logon"));
}

void TDBTransferLogonForm::UpdateCaptions() {
  // Tab 0 is always the source page and tab 1 the target, matching the order the pages were added.
  Pages_->setTabText(0, Source_->ProviderName() + QStringLiteral(" (Source)"));
  Pages_->setTabText(1, Target_->ProviderName() + QStringLiteral(" (Target)"));
}

QString TDBTransferLogonForm::HelpTopic() const {
  // The topic of the active page's kind: the page caption itself ("DB2
  // (Source)") names no help page.
  auto* page = static_cast<TDBLogonPage*>(Pages_->currentWidget());
  // For example, a SQL Server page yields "logon/mssql_logon.html", whichever side it is on.
  return LogonHelpTopic(page->ProviderName());
}

void TDBTransferLogonForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each page's status is refreshed on every show, not only at construction, so a reopened dialog
  // shows the current connection state.
  for (TDBLogonPage* page : {Source_, Target_})
    if (page->Form()) page->Form()->ShowStatus();
}

void TDBTransferLogonForm::Ok() {
  // The source is checked first; the target page is only brought forward once the source is
  // connected.
  if (!Source_->Connected()) {
    Pages_->setCurrentIndex(0);
    Prompter().Information(this, AppTitle(), QStringLiteral("Please log on to source ") + Source_->ProviderName());
    return;
  }
  if (!Target_->Connected()) {
    Pages_->setCurrentIndex(1);
    Prompter().Information(this, AppTitle(), QStringLiteral("Please log on to target ") + Target_->ProviderName());
    return;
  }
  accept();
}

bool TDBTransferLogonForm::Execute() {
  exec();
  // The result of exec is ignored; only the two connections decide the answer.
  return Source_->Connected() && Target_->Connected();
}

}  // namespace velmora
