/*
 * Builds the wizard frame in code: a step list, a page stack and a button row with a busy label
 * and bar. ShowPage keeps the stack, the step highlight and the caption in step. SetBusy follows
 * TCatalogBusy's BusyChanged signal. It disables the page and Back/Next while a read runs and
 * restores their earlier state afterwards. Cancel, Esc and the close box go through reject or
 * closeEvent. These defer the close while busy, ask CanClose otherwise, and use Closing_ to skip
 * both steps once a close is under way.
 */
#include "wizard/WizardDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "wizard/CatalogCall.h"

namespace velmora {

TWizardDialog::TWizardDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ConvertWizardDlg"));
  resize(860, 560);
  auto* layout = new QHBoxLayout(this);
  // The step list is display only. Its highlight is painted by ShowPage, not by selection, so it
  // takes neither selection nor focus.
  lstSteps = new QListWidget(this);
  lstSteps->setObjectName(QStringLiteral("lstSteps"));
  lstSteps->setFixedWidth(170);
  lstSteps->setSelectionMode(QAbstractItemView::NoSelection);
  lstSteps->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(lstSteps);
  auto* right = new QVBoxLayout;
  stkPages = new QStackedWidget(this);
  stkPages->setObjectName(QStringLiteral("stkPages"));
  right->addWidget(stkPages, 1);
  pnlButtons = new QWidget(this);
  pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  auto* buttons = new QHBoxLayout(pnlButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  btnBack = new QPushButton(QStringLiteral("< Back"), pnlButtons);
  btnBack->setObjectName(QStringLiteral("btnBack"));
  btnNext = new QPushButton(QStringLiteral("Next >"), pnlButtons);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  // Next is the only default button, since Back and Cancel lose auto-default. Enter therefore
  // always means Next.
  btnNext->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlButtons);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnBack->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  lblBusy = new QLabel(QStringLiteral("Reading the database..."), pnlButtons);
  lblBusy->setObjectName(QStringLiteral("lblBusy"));
  pbBusy = new QProgressBar(pnlButtons);
  pbBusy->setObjectName(QStringLiteral("pbBusy"));
  // A 0..0 range makes the bar an indeterminate moving bar.
  pbBusy->setRange(0, 0);
  pbBusy->setMaximumWidth(140);
  pbBusy->setTextVisible(false);
  lblBusy->hide();
  pbBusy->hide();
  buttons->addWidget(lblBusy);
  buttons->addWidget(pbBusy);
  buttons->addStretch();
  buttons->addWidget(btnBack);
  buttons->addWidget(btnNext);
  buttons->addWidget(btnCancel);
  right->addWidget(pnlButtons);
  layout->addLayout(right, 1);
  connect(btnCancel, &QPushButton::clicked, this, &TWizardDialog::reject);
  // Busy state follows every catalog read from any page, through the shared TCatalogBusy instance.
  connect(&TCatalogBusy::Instance(), &TCatalogBusy::BusyChanged, this, &TWizardDialog::SetBusy);
}

void TWizardDialog::SetBusy(bool busy) {
  // The check ignores a repeated value, so a second true cannot overwrite the saved states with
  // the disabled ones.
  if (busy == Busy_) return;
  Busy_ = busy;
  if (busy) {
    // The enabled state of Back/Next is remembered here and restored when busy ends. A button that
    // was disabled before the read stays disabled.
    BackWasEnabled_ = btnBack->isEnabled();
    NextWasEnabled_ = btnNext->isEnabled();
  }
  stkPages->setEnabled(!busy);
  btnBack->setEnabled(!busy && BackWasEnabled_);
  btnNext->setEnabled(!busy && NextWasEnabled_);
  lblBusy->setVisible(busy);
  pbBusy->setVisible(busy);
  if (!busy && CloseAfterBusy_) {
    // After the code that waited on the read has shown its answer.
    CloseAfterBusy_ = false;
    // The deferred close goes through the event loop, after SetBusy returns and the waiting code
    // has finished. reject then runs with Busy_ false and asks CanClose as usual.
    QTimer::singleShot(0, this, &TWizardDialog::reject);
  }
}

void TWizardDialog::SetSteps(const std::vector<std::pair<QString, QString>>& steps) {
  Steps_ = steps;
  lstSteps->clear();
  for (const auto& [name, text] : steps) {
    // Each item shows the step name, then the text indented on a second line.
    auto* item = new QListWidgetItem(name + QStringLiteral("\n  ") + text, lstSteps);
    item->setSizeHint(QSize(160, 44));
  }
}

void TWizardDialog::AddPage(QWidget* page) { stkPages->addWidget(page); }

void TWizardDialog::ShowPage(int i) {
  stkPages->setCurrentIndex(i);
  for (int k = 0; k < lstSteps->count(); ++k) {
    QFont f = lstSteps->item(k)->font();
    f.setBold(k == i);
    lstSteps->item(k)->setFont(f);
    // The current step takes the palette's highlight colours, and every other item is reset to the
    // plain text colour.
    lstSteps->item(k)->setBackground(k == i ? palette().highlight() : QBrush());
    lstSteps->item(k)->setForeground(k == i ? palette().highlightedText() : palette().text());
  }
  // An index outside the steps still switches the page, but keeps the caption.
  if (i >= 0 && i < static_cast<int>(Steps_.size())) setWindowTitle(Steps_[static_cast<std::size_t>(i)].first);
}

void TWizardDialog::ShowNavigation(bool shown) { pnlButtons->setVisible(shown); }

void TWizardDialog::CloseNow() {
  // While Closing_ is set, reject and closeEvent neither defer nor ask CanClose.
  Closing_ = true;
  done(QDialog::Rejected);
  hide();
  Closing_ = false;
}

void TWizardDialog::reject() {
  if (Busy_ && !Closing_) {
    // The page's read is still going; it closes once the answer is in.
    CloseAfterBusy_ = true;
    return;
  }
  // Without a CanClose callback, the dialog closes without asking.
  if (Closing_ || !CanClose || CanClose()) CloseNow();
}

void TWizardDialog::closeEvent(QCloseEvent* event) {
  if (Busy_ && !Closing_) {
    CloseAfterBusy_ = true;
    // Ignoring the event keeps the window open. SetBusy(false) closes it later.
    event->ignore();
    return;
  }
  if (Closing_ || !CanClose || CanClose()) {
    event->accept();
    Closing_ = true;
    done(QDialog::Rejected);
    Closing_ = false;
    return;
  }
  event->ignore();
}

}  // namespace velmora
