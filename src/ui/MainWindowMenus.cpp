// The main window's actions, menus and tool bar: names and captions in one
// table, the menus built from it. Wiring lives in MainWindow.cpp.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "ui/MainWindow.h"

namespace velmora {
namespace {

// One row of the action table: the objectName that lookups use, the menu text, and one text used
// as both tool tip and status tip.
struct TActionRow {
  const char* Name;
  const char* Caption;
  const char* Hint;
};

// Every action of the window, by objectName. Conversion, session and SQL
// actions start disabled (the window starts logged off).
constexpr TActionRow kActions[] = {
    {"actLogon", "Logon", "Logon"},
    {"actLogoff", "Logoff", "Logoff"},
    {"actTableToTable", "Table To Table", "Table To Table"},
    {"actQueryToTable", "Query To Table", "Query To Table"},
    {"actTablesToTables", "Tables To Tables", "Tables To Tables"},
    {"actTablesToTable", "Similar Tables To 1 Table", "Similar Tables To 1 Table"},
    {"actTableToTableSession", "Table To Table Session", "Table To Table Session"},
    {"actQueryToTableSession", "Query To Table Session", "Query To Table Session"},
    {"actTablesToTablesSession", "Tables To Tables Session", "Tables To Tables Session"},
    {"actTablesToTableSession", "Similar Tables To 1 Table Session", "Similar Tables To 1 Table Session"},
    {"actQuerySource", "Source DB Sql Query", "Source DB Sql Query"},
    {"actQueryTarget", "Target DB Sql Query", "Target DB Sql Query"},
    {"actOpenSourceSql", "Open Source Sql File", "Open Source Sql File"},
    {"actOpenTargetSql", "Open Target Sql File", "Open Target Sql File"},
    {"actSourceViewTableData", "View Table Data", "View Table Data"},
    {"actTargetViewTableData", "View Table Data", "View Table Data"},
    {"actCreateBatchFile", "Create Batch File", "Create Batch File"},
    {"actExit", "Exit", "Exit"},
    {"actDatabaseInformation", "Database Information", "Database Information"},
    {"actScheduledTasks", "Scheduled Tasks", "Scheduled Tasks"},
    {"actShowLog", "Show Log", "Show Log"},
    {"actOpenExceptionFile", "Open Exception File", "Open Exception File"},
    {"actContent", "Content", "Content"},
    {"actHomepage", "Homepage", "Homepage"},
    {"actSupportEmail", "Support Email", "Support Email"},
    {"actCheckUpdate", "Check Update", "Check Update"},
    {"actAbout", "About", "About"},
    {"actWindowArrange", "&Arrange", "Arrange"},
    {"actWindowCascade", "&Cascade", "Cascade"},
    {"actWindowClose", "C&lose", "Close"},
    {"actWindowMinimizeAll", "&Minimize All", "Minimize All"},
    {"actWindowTileHorizontal", "Tile &Horizontally", "Tile Horizontally"},
    {"actWindowTileVertical", "&Tile Vertically", "Tile Vertically"},
};

// Names the menu so that Menu() can find it later; tool tips are shown so that each action's hint
// also appears inside the menu.
QMenu* NewMenu(QWidget* parent, const char* name, const QString& title) {
  auto* m = new QMenu(title, parent);
  m->setObjectName(QString::fromLatin1(name));
  m->setToolTipsVisible(true);
  return m;
}

}  // namespace

// The action is a child of the window, which is how Action(name) finds it by objectName; an empty
// hint leaves the tool tip and status tip unset.
QAction* TMainWindow::NewAction(const char* name, const QString& caption, const QString& hint) {
  auto* a = new QAction(caption, this);
  a->setObjectName(QString::fromLatin1(name));
  if (!hint.isEmpty()) {
    a->setToolTip(hint);
    a->setStatusTip(hint);
  }
  return a;
}

// Must run before BuildMenus and BuildToolBar, which look up every action by name; a name missing
// from the table would hand them a null action.
void TMainWindow::BuildActions() {
  for (const TActionRow& row : kActions)
    NewAction(row.Name, QString::fromLatin1(row.Caption), QString::fromLatin1(row.Hint));
  QStyle* s = style();
  // These lookups run after the loop, so every row's action already exists here.
  Action("actLogon")->setIcon(s->standardIcon(QStyle::SP_DialogYesButton));
  Action("actLogoff")->setIcon(s->standardIcon(QStyle::SP_DialogNoButton));
  Action("actExit")->setShortcut(QKeySequence::Quit);
  Action("actContent")->setShortcut(QKeySequence::HelpContents);
  Action("actOpenSourceSql")->setShortcut(QKeySequence::Open);
  // Set at start, as the window's caption is.
  Action("actAbout")->setText(QStringLiteral("About Velmora"));
  // Puts the window in its logged-off state. Only the actions change at this point: ToolButton and
  // Menu find nothing yet, so the buttons and the session submenu disable themselves when they are
  // built.
  SetLoggedOnActions(false);
}

void TMainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("mmMain"));

  // The File menu holds the four conversions, the four SQL entries, the Open Session submenu and
  // Exit, with separators between the groups.
  QMenu* file = NewMenu(this, "mnuFile", QStringLiteral("&File"));
  for (const char* n : {"actTableToTable", "actQueryToTable", "actTablesToTables", "actTablesToTable"})
    file->addAction(Action(n));
  file->addSeparator();
  for (const char* n : {"actQuerySource", "actQueryTarget", "actOpenSourceSql", "actOpenTargetSql"})
    file->addAction(Action(n));
  file->addSeparator();
  QMenu* session = NewMenu(this, "mnuOpenSession", QStringLiteral("Open Session"));
  for (const char* n :
       {"actTableToTableSession", "actQueryToTableSession", "actTablesToTablesSession", "actTablesToTableSession"})
    session->addAction(Action(n));
  // Disabled here because SetLoggedOnActions ran in BuildActions before this menu existed and
  // could not reach it.
  session->setEnabled(false);
  file->addMenu(session);
  file->addSeparator();
  file->addAction(Action("actExit"));
  bar->addMenu(file);

  // Logon and Logoff sit side by side; SetLoggedOnActions keeps exactly one of them enabled.
  QMenu* database = NewMenu(this, "mnuDatabase", QStringLiteral("&Database"));
  for (const char* n : {"actLogon", "actLogoff", "actDatabaseInformation"}) database->addAction(Action(n));
  bar->addMenu(database);

  QMenu* tools = NewMenu(this, "mnuTools", QStringLiteral("&Tools"));
  for (const char* n : {"actCreateBatchFile", "actScheduledTasks"}) tools->addAction(Action(n));
  bar->addMenu(tools);

  QMenu* window = NewMenu(this, "mnuWindow", QStringLiteral("&Window"));
  for (const char* n : {"actWindowArrange", "actWindowCascade", "actWindowClose", "actWindowMinimizeAll",
                        "actWindowTileHorizontal", "actWindowTileVertical"})
    window->addAction(Action(n));
  bar->addMenu(window);

  QMenu* help = NewMenu(this, "mnuHelp", QStringLiteral("&Help"));
  for (const char* n : {"actContent", "actShowLog", "actOpenExceptionFile"}) help->addAction(Action(n));
  help->addSeparator();
  for (const char* n : {"actHomepage", "actSupportEmail", "actCheckUpdate"}) help->addAction(Action(n));
  help->addSeparator();
  help->addAction(Action("actAbout"));
  bar->addMenu(help);

  // The tool buttons' menus and the trees' pop-up menus (the trees insert
  // their five items at the top of theirs).
  const char* conversions[] = {"actTableToTable", "actQueryToTable", "actTablesToTables", "actTablesToTable"};
  // These three pop-ups reuse the same four QAction objects, so a single setEnabled on an action
  // shows in all of them and in the File menu.
  for (const char* name : {"pmExport", "pmSourceDBTree", "pmTargetDBTree"}) {
    QMenu* m = NewMenu(this, name, QString());
    for (const char* n : conversions) m->addAction(Action(n));
  }
  QMenu* pmSession = NewMenu(this, "pmSession", QString());
  // Takes the submenu's own actions rather than new copies, so the session tool button and the
  // File menu stay in step.
  pmSession->addActions(session->actions());
  QMenu* pmQuery = NewMenu(this, "pmQuery", QString());
  for (const char* n : {"actQuerySource", "actQueryTarget"}) pmQuery->addAction(Action(n));
}

// Must follow BuildMenus: the drop-down buttons fetch their menus by objectName, and Menu()
// returns null for a menu not built yet.
void TMainWindow::BuildToolBar() {
  auto* bar = new QToolBar(QStringLiteral("Main"), this);
  bar->setObjectName(QStringLiteral("tlbMain"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  addToolBar(Qt::TopToolBarArea, bar);
  QStyle* s = style();

  // A plain button follows its action: text, icon, enabled state and click all come from
  // setDefaultAction.
  auto plain = [&](const char* name, QAction* action) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(b);
    return b;
  };
  plain("btnLogon", Action("actLogon"));
  plain("btnLogoff", Action("actLogoff"));
  bar->addSeparator();

  // A click on the button itself drops its menu down.
  auto dropDown = [&](const char* name, const QString& hint, const char* menu, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(hint);
    b->setToolTip(hint);
    b->setIcon(s->standardIcon(icon));
    b->setMenu(Menu(QString::fromLatin1(menu)));
    b->setPopupMode(QToolButton::InstantPopup);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // These buttons carry no action, so nothing enables them automatically; SetLoggedOnActions
    // enables them by objectName.
    b->setEnabled(false);
    bar->addWidget(b);
    return b;
  };
  // The button shows "Import" while its objectName is btnExport and its menu is pmExport; the
  // lookups go by those names.
  dropDown("btnExport", QStringLiteral("Import"), "pmExport", QStyle::SP_ArrowRight);
  dropDown("btnQuery", QStringLiteral("Sql Query"), "pmQuery", QStyle::SP_FileDialogDetailedView);
  dropDown("btnSession", QStringLiteral("Open Session File"), "pmSession", QStyle::SP_DialogOpenButton);
  // Has neither a menu nor an action; only its look and its disabled start are set here.
  auto* tasks = new QToolButton(bar);
  tasks->setObjectName(QStringLiteral("btnTaskList"));
  tasks->setText(QStringLiteral("Select Task"));
  tasks->setToolTip(QStringLiteral("Select Task"));
  tasks->setIcon(s->standardIcon(QStyle::SP_FileDialogListView));
  tasks->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tasks->setEnabled(false);
  bar->addWidget(tasks);
}

// Switches everything that needs both connections. Each lookup is null-checked because this also
// runs from BuildActions, before any tool button or the session menu exists.
void TMainWindow::SetLoggedOnActions(bool on) {
  // Logon is the reverse of the rest: it is enabled only while logged off.
  if (QAction* a = Action("actLogon")) a->setEnabled(!on);
  for (const char* n : {"actLogoff", "actTableToTable", "actQueryToTable", "actTablesToTables", "actTablesToTable",
                        "actTableToTableSession", "actQueryToTableSession", "actTablesToTablesSession",
                        "actTablesToTableSession", "actQuerySource", "actQueryTarget", "actOpenSourceSql",
                        "actOpenTargetSql", "actSourceViewTableData", "actTargetViewTableData", "actCreateBatchFile"}) {
    if (QAction* a = Action(QString::fromLatin1(n))) a->setEnabled(on);
  }
  for (const char* n : {"btnExport", "btnSession", "btnTaskList", "btnQuery"})
    if (QToolButton* b = ToolButton(QString::fromLatin1(n))) b->setEnabled(on);
  // The Open Session submenu follows the state as well, which also enables or disables its entry
  // in the File menu.
  if (QMenu* m = Menu(QStringLiteral("mnuOpenSession"))) m->setEnabled(on);
}

}  // namespace velmora
