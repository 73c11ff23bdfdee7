// The main window's frame without databases: actions and captions as the
// user sees them, the logged-off state, and the tab strip's rules.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>

#include "ui/DBInfoDlg.h"
#include "ui/MDIPager.h"
#include "ui/MainWindow.h"

namespace velmora {
namespace {

// Destroys the widgets queued with deleteLater now, so a closed subwindow is really gone before
// tab counts or the current tab are read.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// One action: its objectName, its caption and whether it is enabled in a freshly built, logged-off
// window.
struct TActionCase {
  const char* Name;
  const char* Caption;
  bool EnabledLoggedOff;
};

// A new window is logged off. Only actLogon, actExit and the information and tool actions are
// enabled; the transfer and SQL actions wait for a logon.
TEST(MainWindowTest, ActionsHaveTheirCaptionsAndStartLoggedOff) {
  TMainWindow w;
  const TActionCase cases[] = {
      {"actLogon", "Logon", true},
      {"actLogoff", "Logoff", false},
      {"actTableToTable", "Table To Table", false},
      {"actQueryToTable", "Query To Table", false},
      {"actTablesToTables", "Tables To Tables", false},
      {"actTablesToTable", "Similar Tables To 1 Table", false},
      {"actTableToTableSession", "Table To Table Session", false},
      {"actQueryToTableSession", "Query To Table Session", false},
      {"actTablesToTablesSession", "Tables To Tables Session", false},
      {"actTablesToTableSession", "Similar Tables To 1 Table Session", false},
      {"actQuerySource", "Source DB Sql Query", false},
      {"actQueryTarget", "Target DB Sql Query", false},
      {"actOpenSourceSql", "Open Source Sql File", false},
      {"actOpenTargetSql", "Open Target Sql File", false},
      {"actSourceViewTableData", "View Table Data", false},
      {"actTargetViewTableData", "View Table Data", false},
      {"actCreateBatchFile", "Create Batch File", false},
      {"actExit", "Exit", true},
      {"actDatabaseInformation", "Database Information", true},
      {"actScheduledTasks", "Scheduled Tasks", true},
      {"actShowLog", "Show Log", true},
      {"actOpenExceptionFile", "Open Exception File", true},
      {"actAbout", "About Velmora", true},
  };
  for (const TActionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QAction* a = w.Action(QString::fromLatin1(c.Name));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), QString::fromLatin1(c.Caption));
    EXPECT_EQ(a->isEnabled(), c.EnabledLoggedOff);
  }
  // The four tool buttons exist and are disabled before any logon; their tool tips are checked one
  // by one below.
  for (const char* b : {"btnExport", "btnQuery", "btnSession", "btnTaskList"}) {
    ASSERT_NE(w.ToolButton(QString::fromLatin1(b)), nullptr) << b;
    EXPECT_FALSE(w.ToolButton(QString::fromLatin1(b))->isEnabled()) << b;
  }
  EXPECT_EQ(w.ToolButton(QStringLiteral("btnExport"))->toolTip(), QStringLiteral("Import"));
  EXPECT_EQ(w.ToolButton(QStringLiteral("btnQuery"))->toolTip(), QStringLiteral("Sql Query"));
  EXPECT_EQ(w.ToolButton(QStringLiteral("btnSession"))->toolTip(), QStringLiteral("Open Session File"));
  EXPECT_EQ(w.ToolButton(QStringLiteral("btnTaskList"))->toolTip(), QStringLiteral("Select Task"));
  EXPECT_FALSE(w.Menu(QStringLiteral("mnuOpenSession"))->isEnabled());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora"));
  // The trees' pop-up menus: the five items on top of the four conversions.
  QStringList items;
  // Separators are skipped, so the order of the text items alone is compared.
  for (QAction* a : w.Menu(QStringLiteral("pmSourceDBTree"))->actions())
    if (!a->isSeparator()) items << a->text();
  EXPECT_EQ(items, QStringList({"Refresh", "Create Table", "Drop Table", "View Table Struct", "View Table Data",
                                "Table To Table", "Query To Table", "Tables To Tables", "Similar Tables To 1 Table"}));
}

// BuildText writes each non-empty side as a "[Source DB]" or "[Target DB]" header, then its lines
// with "\r\n" turned into "\n", then a blank line. An empty side is left out, so the second case
// has only a target block and two empty sides give an empty string.
TEST(DBInfoDlgTest, ShowsTheSidesThatAreConnected) {
  struct {
    const char* Source;
    const char* Target;
    const char* Text;
  } cases[] = {
      {"DB Type: Sqlite\r\nVersion: SQLite 3.40.1", "DB Type: Postgres\r\nVersion: PostgreSQL 15.4",
       "[Source DB]\nDB Type: Sqlite\nVersion: SQLite 3.40.1\n\n[Target DB]\nDB Type: Postgres\nVersion: PostgreSQL "
       "15.4\n\n"},
      {"", "DB Type: MsSql\r\nVersion: 2019", "[Target DB]\nDB Type: MsSql\nVersion: 2019\n\n"},
      {"", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TDBInfoDlg::BuildText(QString::fromLatin1(c.Source), QString::fromLatin1(c.Target)),
              QString::fromLatin1(c.Text));
}

// Each test gets its own window. Add gives the pager an empty widget with a caption and fails at
// once if no subwindow comes back.
class TabStripTest : public testing::Test {
 protected:
  TMainWindow W;
  TMDIPager& Pager() { return W.Pager(); }
  QTabBar& Tabs() { return Pager().Tabs(); }
  void Add(const QString& caption) { ASSERT_NE(Pager().AddForm(new QWidget, caption), nullptr); }
};

// Tabs a, b and c, with a selected. Closing a makes c current, and the active subwindow is
// FormAt(1), which is c once a is gone.
TEST_F(TabStripTest, ClosingTheFirstOfThreeActivatesTheLast) {
  for (const char* c : {"a", "b", "c"}) Add(QString::fromLatin1(c));
  EXPECT_TRUE(Tabs().isVisibleTo(&W));
  Pager().SelectForm(0);
  Pager().CloseForm(0);
  FlushDeletes();
  ASSERT_EQ(Tabs().count(), 2);
  EXPECT_EQ(Tabs().tabText(Tabs().currentIndex()), QStringLiteral("c"));
  EXPECT_EQ(W.ClientArea().activeSubWindow(), Pager().FormAt(1));
}

// Closing b out of a, b and c makes a current.
TEST_F(TabStripTest, ClosingAMiddleTabActivatesTheOneBefore) {
  for (const char* c : {"a", "b", "c"}) Add(QString::fromLatin1(c));
  Pager().CloseForm(1);
  FlushDeletes();
  EXPECT_EQ(Tabs().tabText(Tabs().currentIndex()), QStringLiteral("a"));
}

// With no windows left, the tab strip is hidden and not just emptied.
TEST_F(TabStripTest, ClosingTheOnlyWindowHidesTheStrip) {
  Add(QStringLiteral("only"));
  Pager().CloseAllForms();
  FlushDeletes();
  EXPECT_EQ(Tabs().count(), 0);
  EXPECT_FALSE(Tabs().isVisibleTo(&W));
}

// AskNewName stands in for the rename question, and nullopt means it was cancelled. A blank-only
// answer and a cancel keep "q". Any other text is kept as typed, blanks included, in both the tab
// and the subwindow title.
TEST_F(TabStripTest, RenameIgnoresBlanksAndKeepsTheTextAsTyped) {
  struct {
    std::optional<QString> Typed;
    QString Expected;
  } cases[] = {{QStringLiteral("   "), QStringLiteral("q")},
               {std::nullopt, QStringLiteral("q")},
               {QStringLiteral(" x "), QStringLiteral(" x ")}};
  Add(QStringLiteral("q"));
  for (const auto& c : cases) {
    QString asked;
    Pager().AskNewName = [&](const QString& current) {
      asked = current;
      return c.Typed;
    };
    Pager().RenameForm(0);
    EXPECT_EQ(Tabs().tabText(0), c.Expected);
    EXPECT_EQ(Pager().FormAt(0)->windowTitle(), c.Expected);
  }
}

}  // namespace
}  // namespace velmora
