#pragma once
//! The main window: menus, tool bar, the two object trees on the left and
//! the child windows (SQL windows) with their tab strip on the right. This
//! file holds layout and wiring; the actions' table and menus are built in
//! MainWindowMenus.cpp, the trees by TDBObjectView, the child windows by
//! TMDIPager and TDBConvertFormManager.
//!
//! Other parts of the window side wire their actions through
//! MainWindowExtension.h: find an action by objectName (Action("actTableToTable"))
//! and connect it. GUI thread only.

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTabBar;
class QTabWidget;
class QToolButton;

namespace velmora {

class TDBObjectFactory;
class TDBObjectView;
class TDBWorker;
class TMDIPager;
class TDBConvertFormManager;

class TMainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainWindow(QWidget* parent = nullptr);
  ~TMainWindow() override;

  //! A child of the window by objectName ("actLogon", "btnExport",
  //! "pmSession", "mnuFile"); null when there is none.
  QAction* Action(const QString& name) const;
  QToolButton* ToolButton(const QString& name) const;
  QMenu* Menu(const QString& name) const;

  //! The process-wide factories of the two sides (they change when a logon
  //! page switches a side's kind); null without an application object.
  static TDBObjectFactory* SourceFactory();
  static TDBObjectFactory* TargetFactory();
  //! The worker threads of the two sides: all database work of the window
  //! side on that side's connection goes through them.
  TDBWorker& SourceWorker() const { return *SourceWorker_; }
  TDBWorker& TargetWorker() const { return *TargetWorker_; }
  TDBObjectView& SourceTree() const { return *SourceTree_; }
  TDBObjectView& TargetTree() const { return *TargetTree_; }
  TMDIPager& Pager() const { return *Pager_; }
  TDBConvertFormManager& FormManager() const { return *Forms_; }
  QMdiArea& ClientArea() const { return *Mdi_; }

  //! True while both connections are connected and the window shows it.
  bool IsLoggedOn() const { return LoggedOn_; }
  //! "Source " + source provider + ":" (and "Target ..." for the target).
  static QString SourcePrefix();
  static QString TargetPrefix();
  //! Sets the logged-on or logged-off state from both connections as they
  //! are now (after every logon and logoff attempt): logged on only when both
  //! are connected; entering it binds the trees, leaving it clears them and
  //! closes every child window.
  void SyncLogonState();
  //! Runs work until both workers are idle (tests, the screenshot tour).
  void WaitIdle();

  //! Shows the logon dialog (modal): "Velmora Logon" unless replaced
  //! (tests log on without a dialog).
  std::function<void(TMainWindow&)> LogonDialog;

 public slots:
  //! Shows the two-database logon dialog, then SyncLogonState.
  void Logon();
  //! Logs off the source, then the target; then SyncLogonState.
  void Logoff();
  //! Opens "select * from" the selected object of a tree in an SQL window.
  void ViewTableData(bool source);
  void ShowDatabaseInformation();
  void ShowLog();
  void OpenExceptionFile();
  void OpenHelp(const QString& page);
  void ShowAbout();
  //! The SQL file dialog, then the file in an SQL window of the side.
  void OpenSqlFile(bool source);

 signals:
  //! The logged-on state changed (after SyncLogonState).
  void LoggedOnChanged(bool loggedOn);
  //! The first show's logon (asked for when a side was not connected) is
  //! over, whatever its outcome: once per window.
  void Started();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildActions();     // MainWindowMenus.cpp
  void BuildMenus();       // MainWindowMenus.cpp
  void BuildToolBar();     // MainWindowMenus.cpp
  void BuildLeftPanel();
  void BuildClientArea();
  void WireActions();
  void SetLoggedOnActions(bool on);
  void UpdateCaption();
  void UpdateBusy();
  QAction* NewAction(const char* name, const QString& caption, const QString& hint = {});

  TDBWorker* SourceWorker_ = nullptr;
  TDBWorker* TargetWorker_ = nullptr;
  TDBObjectView* SourceTree_ = nullptr;
  TDBObjectView* TargetTree_ = nullptr;
  QTabWidget* PgDBs_ = nullptr;
  QMdiArea* Mdi_ = nullptr;
  QTabBar* TabStrip_ = nullptr;
  QLabel* BusyLabel_ = nullptr;
  std::unique_ptr<TMDIPager> Pager_;
  std::unique_ptr<TDBConvertFormManager> Forms_;
  bool LoggedOn_ = false;
  bool ShownOnce_ = false;
  bool WasLoggedOn_ = false;
};

}  // namespace velmora
