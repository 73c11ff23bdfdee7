// The main window against real databases: logon and logoff states and
// captions, the trees, viewing data, the SQL windows closed at logoff.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTreeWidget>

#include "GuiAppFixture.h"
#include "RecordingPrompter.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBDictionary.h"
#include "ui/DBObjectView.h"
#include "ui/MDIPager.h"
#include "ui/MainWindow.h"
#include "ui/SqlForm.h"

namespace velmora {
namespace {

using test::WaitUntil;

// Actions enabled only while the window counts as logged on. ExpectLoggedOn checks each of them
// against the flag, and actLogon against its opposite.
const char* const kLoggedOnActions[] = {"actLogoff", "actTableToTable", "actQueryToTable", "actTablesToTables",
                                        "actTablesToTable", "actTableToTableSession", "actQuerySource",
                                        "actQueryTarget", "actOpenSourceSql", "actOpenTargetSql",
                                        "actCreateBatchFile"};

class MainWindowLogon : public test::GuiAppTest {
 protected:
  // Checks the logged-on flag, actLogon and every action in the list together. This way a
  // half-updated state fails on the action that is wrong.
  void ExpectLoggedOn(TMainWindow& w, bool on) {
    EXPECT_EQ(w.IsLoggedOn(), on);
    EXPECT_EQ(w.Action(QStringLiteral("actLogon"))->isEnabled(), !on);
    for (const char* n : kLoggedOnActions) EXPECT_EQ(w.Action(QString::fromLatin1(n))->isEnabled(), on) << n;
  }
  // The i-th folder under the single top-level node; in these tests index 0 is "Tables" and index
  // 1 is "Views". It needs the tree to have been filled.
  QTreeWidgetItem* Folder(TDBObjectView& v, int i) { return v.Tree().topLevelItem(0)->child(i); }
  // Linear search by shown text. It returns nullptr when nothing matches, which is how a dropped
  // table is shown to be gone.
  QTreeWidgetItem* Object(TDBObjectView& v, int folder, const QString& name) {
    QTreeWidgetItem* f = Folder(v, folder);
    for (int i = 0; i < f->childCount(); ++i)
      if (f->child(i)->text(0) == name) return f->child(i);
    return nullptr;
  }
};

// LogonDialog replaces the dialog that Logon would show. Here it logs the source on, lets the
// target logon fail and swallows the error. The window must then stay fully logged off, with a
// plain title and an empty tree, although the source is connected.
TEST_F(MainWindowLogon, AFailedLogonOfOneSideLeavesEveryActionDisabled) {
  const std::string sample = SampleCopy();
  TMainWindow w;
  test::TRecordingPrompter prompter;
  w.LogonDialog = [&](TMainWindow&) {
    LogonSqlite(true, sample);
    try {
      LogonSqlite(false, Dir.File("missing.sqlite"));  // not created: the logon fails
    } catch (const std::exception&) {
    }
  };
  w.Logon();
  EXPECT_TRUE(Side(true).GetConnection().Connected());
  ExpectLoggedOn(w, false);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora"));
  EXPECT_EQ(w.SourceTree().Tree().topLevelItemCount(), 0);
}

// Both sides log on, so every listed action turns on and the title names both sides' connection
// descriptions.
TEST_F(MainWindowLogon, LogonFillsTheTreesAndLogoffClearsEverything) {
  const std::string sample = SampleCopy();
  const std::string target = Dir.File("target.sqlite");
  TMainWindow w;
  test::TRecordingPrompter prompter;
  w.LogonDialog = [&](TMainWindow&) {
    LogonSqlite(true, sample);
    // The third argument allows logging on to a file that does not exist yet. Without it, as in
    // the test above, a missing file fails.
    LogonSqlite(false, target, true);
  };
  w.Logon();
  ExpectLoggedOn(w, true);
  const QString source = QString::fromStdString(Side(true).GetDictionary().GetConnectionDescription());
  const QString dest = QString::fromStdString(Side(false).GetDictionary().GetConnectionDescription());
  // Title format: "Velmora -- Source SQLite: <source>", then two blanks, then "Target SQLite:
  // <target>".
  EXPECT_EQ(w.windowTitle(),
            QStringLiteral("Velmora -- Source SQLite: ") + source + QStringLiteral("  Target SQLite: ") + dest);
  // The trees are filled in the background, so the test waits for idle before reading items.
  w.WaitIdle();
  TDBObjectView& tree = w.SourceTree();
  ASSERT_EQ(tree.Tree().topLevelItemCount(), 1);
  EXPECT_EQ(Folder(tree, 0)->text(0), QStringLiteral("Tables"));
  // The sample database has six tables; the drop test below counts the same six through the
  // dictionary.
  EXPECT_EQ(Folder(tree, 0)->childCount(), 6);
  EXPECT_EQ(Folder(tree, 1)->text(0), QStringLiteral("Views"));
  // The target is empty, and still shows an expandable "Tables".
  EXPECT_EQ(Folder(w.TargetTree(), 0)->childCount(), 0);
  // ShowIndicator keeps the expand arrow on a folder with no children.
  EXPECT_EQ(Folder(w.TargetTree(), 0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

  // The "Tables" folder selected: please select.
  tree.Tree().setCurrentItem(Folder(tree, 0));
  w.ViewTableData(true);
  EXPECT_EQ(prompter.Last(), QStringLiteral("info: Velmora: Please select a SQLite table or view."));
  // A table: an SQL window with the dictionary's quoted statement, run.
  tree.Tree().setCurrentItem(Object(tree, 0, QStringLiteral("EMP_ACT")));
  // With a table selected, one SQL window opens. Its tab reads "Source SQLite: " followed by the
  // dictionary's select statement, in which the table name is quoted.
  w.ViewTableData(true);
  const QString sql = QString::fromStdString(Side(true).GetDictionary().GetSelectSQL("", "EMP_ACT"));
  EXPECT_EQ(sql, QStringLiteral("select * from \"EMP_ACT\""));
  ASSERT_EQ(w.Pager().FormCount(), 1);
  EXPECT_EQ(w.Pager().Tabs().tabText(0), QStringLiteral("Source SQLite: ") + sql);
  auto* form = qobject_cast<TSqlForm*>(w.Pager().FormAt(0)->widget());
  ASSERT_NE(form, nullptr);
  // The query runs on its own, so the test waits for the form to stop running before it checks for
  // the grid.
  ASSERT_TRUE(WaitUntil([&]() { return !form->Running(); }));
  EXPECT_TRUE(form->GridShown());

  bool changed = false;
  // changed becomes true only when the signal carries false, that is, when it reports a logoff.
  QObject::connect(&w, &TMainWindow::LoggedOnChanged, [&](bool on) { changed = !on; });
  w.Logoff();
  // Logoff finishes asynchronously. The posted deferred deletes are then delivered so that the
  // closed SQL windows are really destroyed before they are counted.
  ASSERT_TRUE(WaitUntil([&]() { return !w.IsLoggedOn(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(changed);
  ExpectLoggedOn(w, false);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Velmora -- Not Logged On"));
  EXPECT_EQ(w.Pager().FormCount(), 0);
  EXPECT_EQ(tree.Tree().topLevelItemCount(), 0);
  EXPECT_FALSE(tree.MenuItem(QStringLiteral("Refresh"))->isEnabled());
  EXPECT_FALSE(Side(true).GetConnection().Connected());
  EXPECT_FALSE(Side(false).GetConnection().Connected());
}

// The view is created straight through the connection, so the tree must be refreshed and given
// time to load before the view appears under "Views".
TEST_F(MainWindowLogon, TreeDropsTablesOnlyAfterConfirmationAndNeverViews) {
  const std::string sample = SampleCopy();
  TMainWindow w;
  w.LogonDialog = [&](TMainWindow&) {
    LogonSqlite(true, sample);
    LogonSqlite(false, Dir.File("t.sqlite"), true);
  };
  Side(true);  // the app exists
  w.Logon();
  w.WaitIdle();
  Side(true).GetConnection().ExecSQL("create view V_DEPT as select * from DEPARTMENT");
  TDBObjectView& tree = w.SourceTree();
  tree.Refresh();
  w.WaitIdle();
  // The recorder is created after the logon, so it holds only the drop messages. Its Answers queue
  // answers questions in order.
  test::TRecordingPrompter prompter;

  // A view: neither "Drop Table" nor "View Table Struct".
  tree.Tree().setCurrentItem(Object(tree, 1, QStringLiteral("V_DEPT")));
  // For a view, GetSelectedObject names it, while GetSelectedTable is empty. That empty table name
  // is what disables "Drop Table" and "View Table Struct".
  EXPECT_EQ(tree.GetSelectedObject(), QStringLiteral("V_DEPT"));
  EXPECT_EQ(tree.GetSelectedTable(), QString());
  EXPECT_FALSE(tree.MenuItem(QStringLiteral("Drop Table"))->isEnabled());
  EXPECT_FALSE(tree.MenuItem(QStringLiteral("View Table Struct"))->isEnabled());
  // "Create Table" needs no selection.
  EXPECT_TRUE(tree.MenuItem(QStringLiteral("Create Table"))->isEnabled());
  // Dropping with a view selected gives an info message and asks no question.
  tree.DropSelectedTable();
  EXPECT_EQ(prompter.Last(), QStringLiteral("info: Velmora: Please select a table."));

  // A table, the confirmation cancelled: nothing runs.
  tree.Tree().setCurrentItem(Object(tree, 0, QStringLiteral("SALES_Q2")));
  EXPECT_TRUE(tree.MenuItem(QStringLiteral("Drop Table"))->isEnabled());
  // The queued No answers "Drop table SALES_Q2?". The table stays, both in the tree and in the
  // dictionary's count of six.
  prompter.Answers.push_back(TPrompter::TAnswer::No);
  tree.DropSelectedTable();
  w.WaitIdle();
  EXPECT_EQ(prompter.Last(), QStringLiteral("question: Velmora: Drop table SALES_Q2?"));
  EXPECT_NE(Object(tree, 0, QStringLiteral("SALES_Q2")), nullptr);
  EXPECT_EQ(Side(true).GetDictionary().GetTables("").size(), 6u);

  // Confirmed: dropped, and the tree refreshed.
  prompter.Answers.push_back(TPrompter::TAnswer::Yes);
  // The queued Yes lets the drop run, so the count goes from 6 to 5 and the refreshed tree no
  // longer shows SALES_Q2.
  tree.DropSelectedTable();
  w.WaitIdle();
  EXPECT_EQ(Side(true).GetDictionary().GetTables("").size(), 5u);
  EXPECT_EQ(Object(tree, 0, QStringLiteral("SALES_Q2")), nullptr);
}

TEST_F(MainWindowLogon, AnEmptySchemaStillShowsAnExpandableTablesFolder) {
  VELMORA_REQUIRE_PG();
  TMainWindow w;
  w.LogonDialog = [&](TMainWindow&) {
    LogonSqlite(true, SampleCopy());
    LogonPostgres(false);
  };
  w.Logon();
  w.WaitIdle();
  // Dropping first means that a schema left over from an earlier run cannot make the create fail.
  Side(false).GetConnection().ExecSQL("drop schema if exists gui_empty cascade");
  Side(false).GetConnection().ExecSQL("create schema gui_empty");
  TDBObjectView& tree = w.TargetTree();
  // Binding again re-reads the side, so the new schema appears in the combo box.
  tree.Bind(Side(false));
  w.WaitIdle();
  int index = tree.SchemaCombo().findText(QStringLiteral("gui_empty"));
  ASSERT_GE(index, 0);
  tree.SchemaCombo().setCurrentIndex(index);
  // setCurrentIndex does not emit textActivated, because Qt emits that signal only for a choice
  // the user makes. The signal is emitted here so the handler runs as it would for that choice.
  emit tree.SchemaCombo().textActivated(QStringLiteral("gui_empty"));
  w.WaitIdle();
  EXPECT_EQ(tree.Tree().topLevelItem(0)->text(0), QStringLiteral("gui_empty"));
  EXPECT_EQ(Side(false).GetDictionary().CurrentSchema, "gui_empty");
  EXPECT_EQ(Folder(tree, 0)->childCount(), 0);
  EXPECT_EQ(Folder(tree, 0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
  // The schema is dropped again so the server is left as it was found.
  Side(false).GetConnection().ExecSQL("drop schema gui_empty cascade");
}

}  // namespace
}  // namespace velmora
