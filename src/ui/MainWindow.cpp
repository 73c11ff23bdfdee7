/*
 * Main window built around two database workers, one for the source side and one for the target
 * side. A left tab widget holds one object tree per side. The client area holds child windows; a
 * TMDIPager tracks them and a TDBConvertFormManager creates them. Logon state lives in the global
 * source and destination factories. SyncLogonState rereads them after each logon or logoff, then
 * rebinds or clears the trees and updates the actions, tab texts and caption. Database calls run
 * on the workers and report back through callbacks on the window.
 */
#include "ui/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>

#include "app/App.h"
#include "base/DBGlobalStore.h"
#include "base/Folders.h"
#include "base/Log.h"
#include "base/Version.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/dialogs/DBTransferLogonForm.h"
#include "dbaccess/dialogs/DBWorker.h"
#include "dbaccess/dialogs/Prompter.h"
#include "ui/AboutDlg.h"
#include "ui/DBConvertFormManager.h"
#include "ui/DBInfoDlg.h"
#include "ui/DBObjectView.h"
#include "dbaccess/dialogs/HelpTopics.h"
#include "ui/LogViewerForm.h"
#include "ui/MDIPager.h"
#include "ui/MainWindowExtension.h"
#include "ui/QtBatchUI.h"

namespace velmora {
namespace {

// Gives empty provider text for a null factory, so prefixes and captions can still be built before
// any logon.
QString ProviderOf(TDBObjectFactory* f) {
  return f ? QString::fromStdString(f->GetConnection().ProviderName()) : QString();
}

// A null factory counts as not connected.
bool Connected(TDBObjectFactory* f) { return f && f->GetConnection().Connected(); }

}  // namespace

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  SourceWorker_ = new TDBWorker(this);
  SourceWorker_->setObjectName(QStringLiteral("SourceWorker"));
  TargetWorker_ = new TDBWorker(this);
  TargetWorker_->setObjectName(QStringLiteral("TargetWorker"));
  // The order is needed. BuildLeftPanel looks up the tree menus by name. BuildClientArea casts the
  // central widget that BuildLeftPanel set. WireActions finds the actions by name. Each of these
  // must come after what it looks up.
  BuildActions();
  BuildMenus();
  BuildToolBar();
  BuildLeftPanel();
  BuildClientArea();
  BusyLabel_ = new QLabel(this);
  BusyLabel_->setObjectName(QStringLiteral("lblBusy"));
  statusBar()->addPermanentWidget(BusyLabel_);
  // Both workers report to UpdateBusy, so the status label reflects either side.
  for (TDBWorker* w : {SourceWorker_, TargetWorker_}) connect(w, &TDBWorker::BusyChanged, this, &TMainWindow::UpdateBusy);
  WireActions();
  UpdateCaption();
  resize(1024, 700);
  // LogonDialog can be replaced. By default it runs the logon form modally on both workers. Logon
  // then reads the outcome from the factories, not from the form.
  LogonDialog = [](TMainWindow& w) {
    TDBTransferLogonForm form(&w.SourceWorker(), &w.TargetWorker(), &w);
    form.Execute();
  };
  // Extensions run last, once the actions, menus, trees and workers all exist.
  ApplyMainWindowExtensions(*this);
}

TMainWindow::~TMainWindow() {
  // Results of child windows and dialogs hold statements on the
  // connections, freed through the workers: they go now, while the workers
  // are still there, and the workers finish before anything else goes.
  for (QMdiSubWindow* w : Mdi_->subWindowList()) delete w;
  // Only direct child dialogs are deleted here; dialogs nested inside them go with their Qt
  // parents.
  for (QDialog* d : findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) delete d;
  SourceWorker_->WaitIdle();
  TargetWorker_->WaitIdle();
}

// Each lookup searches all descendants by object name and returns the first match, or null when
// there is none.
QAction* TMainWindow::Action(const QString& name) const { return findChild<QAction*>(name); }
QToolButton* TMainWindow::ToolButton(const QString& name) const { return findChild<QToolButton*>(name); }
QMenu* TMainWindow::Menu(const QString& name) const { return findChild<QMenu*>(name); }

TDBObjectFactory* TMainWindow::SourceFactory() { return velmora::SourceDBObjectFactory; }
TDBObjectFactory* TMainWindow::TargetFactory() { return velmora::DestDBObjectFactory; }

// Example: a provider named X gives "Source X:" as the caption prefix of a source query window;
// with no factory the prefix is "Source :".
QString TMainWindow::SourcePrefix() { return QStringLiteral("Source ") + ProviderOf(SourceFactory()) + ":"; }
QString TMainWindow::TargetPrefix() { return QStringLiteral("Target ") + ProviderOf(TargetFactory()) + ":"; }

void TMainWindow::BuildLeftPanel() {
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("splMain"));
  auto* panel = new QWidget(splitter);
  panel->setObjectName(QStringLiteral("pnlBg"));
  PgDBs_ = new QTabWidget(panel);
  PgDBs_->setObjectName(QStringLiteral("pgDBs"));
  auto* source = new QWidget;
  source->setObjectName(QStringLiteral("tsSourceDB"));
  auto* target = new QWidget;
  target->setObjectName(QStringLiteral("tsTargetDB"));
  PgDBs_->addTab(source, QStringLiteral("Source DB"));
  PgDBs_->addTab(target, QStringLiteral("Target DB"));
  auto* box = new QVBoxLayout(panel);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(PgDBs_);
  SourceTree_ = new TDBObjectView(*source, true, *Menu(QStringLiteral("pmSourceDBTree")), *SourceWorker_, this);
  TargetTree_ = new TDBObjectView(*target, false, *Menu(QStringLiteral("pmTargetDBTree")), *TargetWorker_, this);
  SourceTree_->OnViewData = [this]() { ViewTableData(true); };
  TargetTree_->OnViewData = [this]() { ViewTableData(false); };
  setCentralWidget(splitter);
}

void TMainWindow::BuildClientArea() {
  // Relies on BuildLeftPanel having set the splitter as central widget; the client becomes the
  // splitter's second pane.
  auto* splitter = static_cast<QSplitter*>(centralWidget());
  auto* client = new QWidget(splitter);
  client->setObjectName(QStringLiteral("pnlClient"));
  TabStrip_ = new QTabBar(client);
  TabStrip_->setObjectName(QStringLiteral("pgcChild"));
  TabStrip_->setExpanding(false);
  TabStrip_->setElideMode(Qt::ElideRight);
  Mdi_ = new QMdiArea(client);
  Mdi_->setObjectName(QStringLiteral("mdiClient"));
  auto* box = new QVBoxLayout(client);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  box->addWidget(TabStrip_);
  box->addWidget(Mdi_, 1);
  // The left pane keeps its width when the window resizes, and the client takes the extra space.
  // 233 plus 791 is 1024, the window's starting width.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({233, 791});
  // The pager needs Mdi_ and TabStrip_, which exist from this point. The form manager gets the
  // whole window.
  Pager_ = std::make_unique<TMDIPager>(*Mdi_, *TabStrip_);
  Forms_ = std::make_unique<TDBConvertFormManager>(*this);
}

void TMainWindow::WireActions() {
  connect(Action("actLogon"), &QAction::triggered, this, &TMainWindow::Logon);
  connect(Action("actLogoff"), &QAction::triggered, this, &TMainWindow::Logoff);
  connect(Action("actExit"), &QAction::triggered, this, &QWidget::close);
  connect(Action("actQuerySource"), &QAction::triggered, this, [this]() { Forms_->NewSourceQuery(SourcePrefix()); });
  connect(Action("actQueryTarget"), &QAction::triggered, this, [this]() { Forms_->NewTargetQuery(TargetPrefix()); });
  connect(Action("actOpenSourceSql"), &QAction::triggered, this, [this]() { OpenSqlFile(true); });
  connect(Action("actOpenTargetSql"), &QAction::triggered, this, [this]() { OpenSqlFile(false); });
  connect(Action("actSourceViewTableData"), &QAction::triggered, this, [this]() { ViewTableData(true); });
  connect(Action("actTargetViewTableData"), &QAction::triggered, this, [this]() { ViewTableData(false); });
  connect(Action("actDatabaseInformation"), &QAction::triggered, this, &TMainWindow::ShowDatabaseInformation);
  connect(Action("actShowLog"), &QAction::triggered, this, &TMainWindow::ShowLog);
  connect(Action("actOpenExceptionFile"), &QAction::triggered, this, &TMainWindow::OpenExceptionFile);
  connect(Action("actContent"), &QAction::triggered, this, [this]() { OpenHelp(QStringLiteral("index.html")); });
  connect(Action("actHomepage"), &QAction::triggered, this, [this]() { OpenHelp(QStringLiteral("index.html")); });
  connect(Action("actSupportEmail"), &QAction::triggered, this, [this]() { OpenHelp(QStringLiteral("support.html")); });
  connect(Action("actCheckUpdate"), &QAction::triggered, this, [this]() {
    // No update check over the network: the program reports its version.
    Prompter().Information(this, AppTitle(),
                           QStringLiteral("This is Velmora ") + QString::fromStdString(VersionText()) +
                               QStringLiteral(". This build does not check for updates over the network."));
  });
  connect(Action("actAbout"), &QAction::triggered, this, &TMainWindow::ShowAbout);
  connect(Action("actCreateBatchFile"), &QAction::triggered, this, &ShowCreateBatchFile);
  connect(Action("actScheduledTasks"), &QAction::triggered, this, &ShowScheduledTasks);
  connect(Action("actWindowArrange"), &QAction::triggered, Mdi_, &QMdiArea::tileSubWindows);
  connect(Action("actWindowCascade"), &QAction::triggered, Mdi_, &QMdiArea::cascadeSubWindows);
  connect(Action("actWindowClose"), &QAction::triggered, Mdi_, &QMdiArea::closeActiveSubWindow);
  connect(Action("actWindowMinimizeAll"), &QAction::triggered, this, [this]() {
    for (QMdiSubWindow* w : Mdi_->subWindowList()) w->showMinimized();
  });
  connect(Action("actWindowTileHorizontal"), &QAction::triggered, Mdi_, &QMdiArea::tileSubWindows);
  connect(Action("actWindowTileVertical"), &QAction::triggered, Mdi_, &QMdiArea::tileSubWindows);
}

void TMainWindow::UpdateBusy() {
  // "Working..." shows while either side is busy and clears only when both are idle.
  const bool busy = SourceWorker_->Busy() || TargetWorker_->Busy();
  BusyLabel_->setText(busy ? QStringLiteral("Working...") : QString());
}

// Waits on both workers in turn, then checks again. It returns only when a single check finds
// neither busy.
void TMainWindow::WaitIdle() {
  while (SourceWorker_->Busy() || TargetWorker_->Busy()) {
    SourceWorker_->WaitIdle();
    TargetWorker_->WaitIdle();
  }
}

void TMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // ShownOnce_ limits the logon prompt and the Started signal to the first show; later shows only
  // do the base handling.
  if (ShownOnce_) return;
  ShownOnce_ = true;
  // On the first show, a window whose connections are not both connected
  // asks for the logon (queued, so that the window is painted first); then
  // the start-up is over, logged on or not.
  QMetaObject::invokeMethod(
      this,
      [this]() {
        if (!(Connected(SourceFactory()) && Connected(TargetFactory()))) Logon();
        emit Started();
      },
      Qt::QueuedConnection);
}

// Child windows are closed before the base class handles the close event.
void TMainWindow::closeEvent(QCloseEvent* event) {
  Pager_->CloseAllForms();
  QMainWindow::closeEvent(event);
}

// Whatever the dialog did, the state is reread from the factories afterwards, so a cancelled logon
// leaves things as they were.
void TMainWindow::Logon() {
  if (LogonDialog) LogonDialog(*this);
  SyncLogonState();
}

void TMainWindow::Logoff() {
  // Child windows hold results on the connections: they go first.
  Pager_->CloseAllForms();
  TDBObjectFactory* source = SourceFactory();
  TDBObjectFactory* target = TargetFactory();
  // Logs off one side on its worker. The callback reports any error, and calls then only if that
  // side is now disconnected; a side still connected resyncs and stops the chain there. A null
  // factory skips straight to then. The chain below runs source first, then target, then
  // SyncLogonState, so the target is never touched while the source stays connected.
  auto logoff = [this](TDBObjectFactory* f, TDBWorker& worker, std::function<void()> then) {
    if (!f) return then();
    worker.Run(
        this, [f]() { TDBFacade(*f).Logoff(); },
        [this, f, then](const QString& error) {
          if (!error.isEmpty()) Prompter().Error(this, AppTitle(), error);
          // A side that is still connected stops the logoff there.
          if (f->GetConnection().Connected()) return SyncLogonState();
          then();
        });
  };
  logoff(source, *SourceWorker_, [this, logoff, target]() {
    logoff(target, *TargetWorker_, [this]() { SyncLogonState(); });
  });
}

void TMainWindow::SyncLogonState() {
  TDBObjectFactory* source = SourceFactory();
  TDBObjectFactory* target = TargetFactory();
  const bool on = Connected(source) && Connected(target);
  const bool changed = on != LoggedOn_;
  // Trees are rebound when the state turns on. They are also rebound when either factory differs
  // from the one its tree holds, as after a logon to other databases while already logged on.
  const bool rebind = on && (changed || SourceTree_->Factory() != source || TargetTree_->Factory() != target);
  LoggedOn_ = on;
  if (on) WasLoggedOn_ = true;
  SetLoggedOnActions(on);
  if (on) {
    if (rebind) {
      SourceTree_->Bind(*source);
      TargetTree_->Bind(*target);
    }
    PgDBs_->setTabText(0, ProviderOf(source) + QStringLiteral(" (Source)"));
    PgDBs_->setTabText(1, ProviderOf(target) + QStringLiteral(" (Target)"));
  } else {
    SourceTree_->Clear();
    TargetTree_->Clear();
    PgDBs_->setTabText(0, QStringLiteral("Source DB"));
    PgDBs_->setTabText(1, QStringLiteral("Target DB"));
    // Forms are closed only on the change to off, not on every sync while off.
    if (changed) Pager_->CloseAllForms();
  }
  UpdateCaption();
  if (changed) emit LoggedOnChanged(on);
}

void TMainWindow::UpdateCaption() {
  // Example: at start LoggedOn_ and WasLoggedOn_ are both false, so the caption is the program's
  // name alone. After a logon and then a logoff it becomes the name followed by " -- Not Logged
  // On".
  if (!LoggedOn_) {
    // "Velmora" until the first logoff, as at start.
    setWindowTitle(WasLoggedOn_ ? QStringLiteral("Velmora -- Not Logged On") : QStringLiteral("Velmora"));
    return;
  }
  // Only reached while LoggedOn_ is set, which SyncLogonState sets only when both factories are
  // non-null and connected.
  TDBObjectFactory* s = SourceFactory();
  TDBObjectFactory* t = TargetFactory();
  setWindowTitle(QStringLiteral("Velmora -- Source ") + ProviderOf(s) + ": " +
                 QString::fromStdString(TDBFacade(*s).GetConnectionDescription()) + "  Target " + ProviderOf(t) +
                 ": " + QString::fromStdString(TDBFacade(*t).GetConnectionDescription()));
}

void TMainWindow::ViewTableData(bool source) {
  TDBObjectView& tree = source ? *SourceTree_ : *TargetTree_;
  TDBObjectFactory* f = source ? SourceFactory() : TargetFactory();
  const QString object = tree.GetSelectedObject();
  // With no selection or no factory, nothing runs and the message names the provider, which is
  // empty when there is no factory.
  if (object.isEmpty() || !f) {
    Prompter().Information(this, AppTitle(),
                           QStringLiteral("Please select a ") + ProviderOf(f) + QStringLiteral(" table or view."));
    return;
  }
  // The statement comes from the dictionary: the name qualified with the
  // tree's schema and quoted by the kind's helper, never the bare name.
  const QString sql =
      QString::fromStdString(f->GetDictionary().GetSelectSQL(tree.GetSchema().toStdString(), object.toStdString()));
  if (source)
    Forms_->RunSourceQuery(sql, SourcePrefix());
  else
    Forms_->RunTargetQuery(sql, TargetPrefix());
}

void TMainWindow::ShowDatabaseInformation() {
  // The texts are held in shared strings because the worker lambdas may run after this method has
  // returned.
  auto sourceInfo = std::make_shared<QString>();
  auto targetInfo = std::make_shared<QString>();
  auto info = [](bool source) {
    // Gives empty text when no application object exists.
    if (!TApp::HasInstance()) return QString();
    TDBConvertApp& app = TDBConvertApp::DBConvertApp();
    return QString::fromStdString(source ? app.SourceDBInfoText() : app.DestDBInfoText());
  };
  // The source side's error is ignored; the dialog shows whatever text was stored.
  SourceWorker_->Run(this, [sourceInfo, info]() { *sourceInfo = info(true); }, [](const QString&) {});
  TargetWorker_->Run(
      this, [targetInfo, info]() { *targetInfo = info(false); },
      [this, sourceInfo, targetInfo](const QString&) {
        // The source's call was queued first on its own worker; wait for it.
        SourceWorker_->WaitIdle();
        TDBInfoDlg dlg(this);
        dlg.SetInfo(*sourceInfo, *targetInfo);
        dlg.exec();
      });
}

void TMainWindow::ShowLog() {
  TLogViewerForm form(this);
  form.exec();
}

// Creates the application data folder if needed. Errors from create_directories are ignored, and
// success is judged by is_directory afterwards. exception.log is opened with the desktop's default
// handler only when the file exists.
void TMainWindow::OpenExceptionFile() {
  const std::string folder = AppDataFolder("Velmora");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder)) {
    Prompter().Error(this, AppTitle(), QStringLiteral("Cannot create \"") + QString::fromStdString(folder) + "\"");
    return;
  }
  const QString file = QDir(QString::fromStdString(folder)).filePath(QStringLiteral("exception.log"));
  if (!QFileInfo::exists(file)) {
    Prompter().Information(this, AppTitle(), QStringLiteral("No error has been logged yet: ") + file);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TMainWindow::OpenHelp(const QString& page) { OpenHelpTopic(this, page); }

// A cancelled dialog gives an empty path, and nothing is opened.
void TMainWindow::OpenSqlFile(bool source) {
  const QString path = Prompter().OpenFileName(this, source ? QStringLiteral("Open Source Sql File") : QStringLiteral("Open Target Sql File"),
                                               QString(), QStringLiteral("Sql File (*.sql)"));
  if (path.isEmpty()) return;
  if (source)
    Forms_->OpenSourceSqlFile(path, SourcePrefix());
  else
    Forms_->OpenTargetSqlFile(path, TargetPrefix());
}

void TMainWindow::ShowAbout() {
  TAboutDlg dlg(this);
  dlg.exec();
}

}  // namespace velmora
