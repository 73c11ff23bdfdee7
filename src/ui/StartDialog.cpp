/*
 * Builds the start dialog from the StartTaskKinds table, one grid row per kind: a wizard link, a
 * session link and a "..." button listing that kind's recent files. Every link and menu entry goes
 * through Pick, which stores a TStartTaskChoice in Task_ and accepts the dialog. Close rejects the
 * dialog and leaves the choice untouched. The "Do not show on start" box writes the setting at
 * once; when saving throws, it shows the error and puts the box back to the stored value.
 */
#include "ui/StartDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

#include "dbaccess/dialogs/Prompter.h"

namespace velmora {

namespace {

// Session links all get the open-folder icon whatever the kind; an icon name not listed here falls
// back to the plain file icon.
QIcon KindIcon(const QStyle* style, const std::string& icon, bool session) {
  if (session) return style->standardIcon(QStyle::SP_DialogOpenButton);
  if (icon == "query") return style->standardIcon(QStyle::SP_FileDialogContentsView);
  if (icon == "all-tables") return style->standardIcon(QStyle::SP_FileDialogDetailedView);
  if (icon == "similar-tables") return style->standardIcon(QStyle::SP_FileDialogListView);
  return style->standardIcon(QStyle::SP_FileIcon);
}

}  // namespace

TStartTaskDlg::TStartTaskDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("StartTaskDlg"));
  setWindowTitle(QStringLiteral("Start a task - Velmora"));
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  auto* wizards = new QGroupBox(QStringLiteral("Wizard"), this);
  wizards->setObjectName(QStringLiteral("grpWizard"));
  auto* wizardLayout = new QVBoxLayout(wizards);
  auto* sessions = new QGroupBox(QStringLiteral("Open Saved Session"), this);
  sessions->setObjectName(QStringLiteral("grpOpenSession"));
  auto* sessionLayout = new QGridLayout(sessions);
  int row = 0;
  // Object names end in the kind's ConvertType, so each one is unique per kind; the lambdas
  // capture the kind by value.
  for (const TStartTaskKind& kind : StartTaskKinds()) {
    const QString type = QString::fromStdString(kind.ConvertType);
    const QString caption = QString::fromStdString(kind.Caption);
    auto* fresh = new QCommandLinkButton(caption, wizards);
    fresh->setObjectName(QStringLiteral("lnkWizard") + type);
    fresh->setIcon(KindIcon(style(), kind.Icon, false));
    // With auto-default off, a focused link does not take over Enter, which stays with Close, the
    // default button.
    fresh->setAutoDefault(false);
    wizardLayout->addWidget(fresh);
    WizardLinks.push_back(fresh);
    connect(fresh, &QPushButton::clicked, this, [this, kind] {
      Pick({TStartTaskChoice::NewWizard, kind.ConvertType, {}});
    });

    auto* open = new QCommandLinkButton(caption, sessions);
    open->setObjectName(QStringLiteral("lnkSession") + type);
    open->setIcon(KindIcon(style(), kind.Icon, true));
    open->setAutoDefault(false);
    sessionLayout->addWidget(open, row, 0);
    SessionLinks.push_back(open);
    connect(open, &QPushButton::clicked, this, [this, kind] {
      Pick({TStartTaskChoice::OpenSession, kind.ConvertType, {}});
    });

    auto* recent = new QToolButton(sessions);
    recent->setObjectName(QStringLiteral("btnRecent") + type);
    recent->setText(QStringLiteral("..."));
    recent->setToolTip(QStringLiteral("Recent sessions"));
    recent->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(recent);
    menu->setObjectName(QStringLiteral("pmRecent") + type);
    recent->setMenu(menu);
    // The menu is refilled on every drop-down so that a session saved since construction appears;
    // the fill below gives the menu entries from the start.
    connect(menu, &QMenu::aboutToShow, this, [this, recent, kind] { FillRecent(recent, kind.ConvertType); });
    FillRecent(recent, kind.ConvertType);
    sessionLayout->addWidget(recent, row, 1, Qt::AlignVCenter);
    RecentButtons.push_back(recent);
    ++row;
  }
  wizardLayout->addStretch();
  // The stretch goes to the empty row below the last kind, which keeps the rows packed at the top.
  sessionLayout->setRowStretch(row, 1);
  columns->addWidget(wizards, 1);
  columns->addWidget(sessions, 1);
  layout->addLayout(columns, 1);

  auto* bottom = new QHBoxLayout;
  chkNotShow = new QCheckBox(QStringLiteral("Do not show on start"), this);
  chkNotShow->setObjectName(QStringLiteral("chkNotShow"));
  chkNotShow->setChecked(TStartTask::DoNotShow());
  connect(chkNotShow, &QCheckBox::toggled, this, &TStartTaskDlg::NotShowToggled);
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setDefault(true);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  bottom->addWidget(chkNotShow);
  bottom->addStretch();
  bottom->addWidget(btnClose);
  layout->addLayout(bottom);
}

void TStartTaskDlg::Pick(TStartTaskChoice choice) {
  Task_.Choose(std::move(choice));
  accept();
}

void TStartTaskDlg::FillRecent(QToolButton* button, const std::string& convertType) {
  QMenu* menu = button->menu();
  // Clearing first keeps repeated drop-downs from piling up duplicate entries.
  menu->clear();
  const std::vector<std::string> files = TStartTask::RecentFiles(convertType);
  for (const std::string& file : files) {
    QAction* entry = menu->addAction(QString::fromStdString(TStartTask::MenuText(file)));
    connect(entry, &QAction::triggered, this, [this, convertType, file] {
      Pick({TStartTaskChoice::OpenFile, convertType, file});
    });
  }
  // With no files a disabled placeholder is shown, so the menu never drops down empty.
  if (files.empty()) {
    QAction* none = menu->addAction(QStringLiteral("No recent sessions"));
    none->setEnabled(false);
  }
}

void TStartTaskDlg::NotShowToggled(bool checked) {
  try {
    TStartTask::SetDoNotShow(checked);
  } catch (const std::exception& e) {
    Prompter().Error(this, AppTitle(), QString::fromStdString(e.what()));
    // The blocker keeps setChecked from emitting toggled again, which would call SetDoNotShow a
    // second time.
    QSignalBlocker quiet(chkNotShow);
    chkNotShow->setChecked(TStartTask::DoNotShow());
  }
}

}  // namespace velmora
