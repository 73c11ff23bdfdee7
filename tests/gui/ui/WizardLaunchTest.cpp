// The main window's conversions on real databases: each action opens its
// wizard, the session actions and the start dialog's recent files open a
// wizard at the summary, the start dialog at start-up follows the setting,
// the trees' "Create Table" and "View Table Struct", and a whole Table To
// Table run from the main window into PostgreSQL whose saved session opens
// again from the start dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "AnsweringBatchUI.h"
#include "GuiAppFixture.h"
#include "ModalDriver.h"
#include "RecordingPrompter.h"
#include "base/AppSettings.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBQuery.h"
#include "ui/DBObjectView.h"
#include "ui/MainWindow.h"
#include "ui/SqlForm.h"
#include "ui/StartDialog.h"
#include "wizard/CreateTableDlg.h"
#include "wizard/WizardDialog.h"
#include "wizard/pages/RunPages.h"

namespace velmora {
namespace {

using test::TModalDriver;
using test::WaitUntil;

using test::TAnsweringBatchUI;

using TRows = std::vector<std::vector<std::string>>;

// Every row of a table, the chosen columns as text, sorted.
TRows TableRows(TDBObjectFactory& side, const std::string& schema, const std::string& table,
                const std::vector<std::size_t>& columns) {
  // TableRows runs the dictionary's select for the table and keeps only the given column indexes
  // as text, with NULL shown as "<null>".
  TDBQuery q(side.GetConnection());
  q.SetSQL(side.GetDictionary().GetSelectSQL(schema, table));
  q.Open();
  TRows rows;
  for (; !q.Eof(); q.Next()) {
    std::vector<std::string> r;
    for (std::size_t c : columns) r.push_back(q.IsNull(c) ? "<null>" : q.AsString(c));
    rows.push_back(std::move(r));
  }
  // Sorting makes the source-to-target comparison independent of the order in which each database
  // returns rows.
  std::sort(rows.begin(), rows.end());
  return rows;
}

class WizardLaunch : public test::GuiAppTest {
 protected:
  void SetUp() override {
    // Before the application object: its session manager asks through it.
    TConvertApp::SetBatchUI(&Ui);
    test::GuiAppTest::SetUp();
    // XDG_DOCUMENTS_DIR is moved into the temporary folder so that no document default lands
    // outside it; the old value is kept for TearDown.
    if (const char* d = std::getenv("XDG_DOCUMENTS_DIR")) OldDocs_ = d;
    ::setenv("XDG_DOCUMENTS_DIR", Dir.File("Documents").c_str(), 1);
    // One test sets ShowStartTaskDialog per case, so its value is saved here and put back in
    // TearDown.
    OldShow_ = ShowStartTaskDialog;
  }
  // TearDown undoes SetUp in reverse order, and clears the batch UI last to mirror its being set
  // first.
  void TearDown() override {
    ShowStartTaskDialog = OldShow_;
    // An empty saved value is treated as unset, so the variable is removed.
    if (OldDocs_.empty())
      ::unsetenv("XDG_DOCUMENTS_DIR");
    else
      ::setenv("XDG_DOCUMENTS_DIR", OldDocs_.c_str(), 1);
    test::GuiAppTest::TearDown();
    TConvertApp::SetBatchUI(nullptr);
  }

  // The sample as the source, a new SQLite file as the target.
  void LogonSamples(TMainWindow& w) {
    const std::string sample = SampleCopy();
    const std::string target = Dir.File("target.sqlite");
    // LogonDialog replaces the logon dialog; the callback logs both sides on directly, the sample
    // as the source and the new file as the target.
    w.LogonDialog = [this, sample, target](TMainWindow&) {
      LogonSqlite(true, sample);
      LogonSqlite(false, target, true);
    };
    w.Logon();
    // Logon finishes in the background, so the test waits for the window to be idle before
    // checking IsLoggedOn.
    w.WaitIdle();
    ASSERT_TRUE(w.IsLoggedOn());
  }
  static QTreeWidgetItem* TableNode(TDBObjectView& tree, const QString& name) {
    // The tables folder is taken to be the first child of the first top-level node; nullptr means
    // no table node has that name.
    QTreeWidgetItem* tables = tree.Tree().topLevelItem(0)->child(0);
    for (int i = 0; i < tables->childCount(); ++i)
      if (tables->child(i)->text(0) == name) return tables->child(i);
    return nullptr;
  }
  static QWidget* Page(TWizardDialog& d, int i) { return d.stkPages->widget(i); }
  // A missing page gives an empty name instead of a null dereference.
  static QString PageName(TWizardDialog& d, int i) { return Page(d, i) ? Page(d, i)->objectName() : QString(); }
  static void WaitReady(TWizardDialog& d) {
    // The test fails if the wizard is still busy when WaitUntil's default timeout ends.
    ASSERT_TRUE(WaitUntil([&] { return !d.Busy(); }));
  }
  template <class W>
  static W* Find(TWizardDialog& d, int page, const char* name) {
    W* w = Page(d, page)->findChild<W*>(QString::fromLatin1(name));
    // A missing widget is reported by name but still returned as null.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void Pick(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    // ASSERT_GE returns from Pick before setCurrentIndex could be called with -1.
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
  }

  TAnsweringBatchUI Ui;
  test::TRecordingPrompter Prompter;

 private:
  std::string OldDocs_;
  bool OldShow_ = true;
};

TEST_F(WizardLaunch, EachConversionActionOpensItsWizard) {
  struct {
    const char* Action;
    QStringList Pages;  // the pages' names, in order
    QString FirstStep;
  } cases[] = {
      {"actTableToTable", {"OpenTableDlg", "SetTableDlg", "PreviewSummaryDlg", "OutputDlg"}, "Source\n  Config Source"},
      {"actQueryToTable", {"OpenQueryDlg", "SetTableDlg", "PreviewSummaryDlg", "OutputDlg"}, "Source\n  Config Source"},
      {"actTablesToTables",
       {"SelectSourceDBSchemaDlg", "SelectDestDBSchemaDlg", "ItemMapDlg", "SimpleSummaryDlg", "OutputAllDlg"},
       "Open Source\n  Open Source Set"},
      {"actTablesToTable",
       {"SelectSourceDBSchemaDlg", "SetTableDlg", "PreviewSummaryDlg", "OutputAllDlg"},
       "Open Source\n  Open Source Set"},
  };
  // One window, logged on once, serves every case.
  TMainWindow w;
  LogonSamples(w);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Action);
    TModalDriver driver;
    QStringList pages;
    QString firstStep;
    int current = -1;
    // The step records what the wizard shows and then cancels, so trigger() returns and the
    // recorded values can be checked after it.
    driver.Steps = {TModalDriver::On<TWizardDialog>([&](TWizardDialog& d) {
      WaitReady(d);
      for (int i = 0; i < d.stkPages->count(); ++i) pages << PageName(d, i);
      firstStep = d.lstSteps->item(0)->text();
      current = d.CurrentPage();
      d.btnCancel->click();
      EXPECT_FALSE(d.isVisible());
    })};
    w.Action(QString::fromLatin1(c.Action))->trigger();
    EXPECT_EQ(driver.Shown, QStringList{"ConvertWizardDlg"});
    EXPECT_EQ(pages, c.Pages);
    EXPECT_EQ(firstStep, c.FirstStep);
    // Every wizard is expected to open on its first page.
    EXPECT_EQ(current, 0);
  }
  EXPECT_TRUE(Prompter.Shown.isEmpty()) << Prompter.Shown.join("\n").toStdString();
}

TEST_F(WizardLaunch, SessionActionsOpenNothingWithoutAGoodFile) {
  TMainWindow w;
  LogonSamples(w);
  // A query session named like a table session.
  const std::string query = Dir.File("query.uld");
  // The name ends in .uld, but its ConvertType is QueryToTable, which the Table To Table session
  // action must refuse.
  test::WriteFile(query, "[Load]\nConvertType=QueryToTable\n");
  struct {
    const char* File;  // nullptr: the file dialog cancelled
    const char* Error;
  } cases[] = {
      {nullptr, nullptr},
      {"missing.uld", "\" does not exist"},
      {"query.uld", "\" holds a Query To Table session, not a Table To Table session."},
  };
  // The driver has no steps, so any dialog that opens shows up in Shown, which the test expects to
  // be empty at the end.
  TModalDriver driver;  // no wizard may open
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File ? c.File : "cancelled");
    Prompter.Shown.clear();
    // With no file queued, the open-file prompt counts as cancelled.
    if (c.File) Prompter.Files.push_back(QString::fromStdString(Dir.File(c.File)));
    w.Action(QStringLiteral("actTableToTableSession"))->trigger();
    // There is always one prompt for the file dialog, and one more, an error, when a file was
    // picked but refused.
    ASSERT_EQ(Prompter.Shown.size(), c.Error ? 2 : 1) << Prompter.Shown.join("\n").toStdString();
    EXPECT_EQ(Prompter.Shown[0], "open: Open Session File: ");
    if (c.Error) {
      EXPECT_TRUE(Prompter.Last().startsWith("error: Velmora: ")) << Prompter.Last().toStdString();
      EXPECT_TRUE(Prompter.Last().contains(QString::fromStdString(Dir.File(c.File)) + QString::fromLatin1(c.Error)))
          << Prompter.Last().toStdString();
    }
  }
  EXPECT_TRUE(driver.Shown.isEmpty());
}

TEST_F(WizardLaunch, StartDialogAtStartUpFollowsTheSettingAndTheLogon) {
  struct {
    bool Setting;
    bool LogonSucceeds;
    bool Shown;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  const std::string sample = SampleCopy();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Setting) + " " + std::to_string(c.LogonSucceeds));
    ShowStartTaskDialog = c.Setting;
    TModalDriver driver;
    driver.Steps = {TModalDriver::On<TStartTaskDlg>([](TStartTaskDlg& d) { d.btnClose->click(); })};
    TMainWindow w;
    w.LogonDialog = [&](TMainWindow&) {
      LogonSqlite(true, sample);
      // Leaving out the target logon keeps the window logged off, which must stop the start dialog
      // from showing.
      if (c.LogonSucceeds) LogonSqlite(false, Dir.File("start.sqlite"), true);
    };
    bool started = false;
    QObject::connect(&w, &TMainWindow::Started, [&] { started = true; });
    w.show();
    // Started marks the end of start-up, so by then the start dialog has been shown or skipped.
    ASSERT_TRUE(WaitUntil([&] { return started; }));
    EXPECT_EQ(w.IsLoggedOn(), c.LogonSucceeds);
    EXPECT_EQ(driver.Shown, c.Shown ? QStringList{"StartTaskDlg"} : QStringList{});
    // "Select Task" shows it whenever the window is logged on.
    if (c.LogonSucceeds) {
      driver.Steps = {TModalDriver::On<TStartTaskDlg>([](TStartTaskDlg& d) { d.btnClose->click(); })};
      w.ToolButton(QStringLiteral("btnTaskList"))->click();
      EXPECT_EQ(driver.Shown.last(), "StartTaskDlg");
    }
    w.hide();
    // The test waits for both connections to close so that the next case's logon starts from
    // nothing.
    w.Logoff();
    ASSERT_TRUE(
        WaitUntil([&] { return !Side(true).GetConnection().Connected() && !Side(false).GetConnection().Connected(); }));
  }
}

// "Create Table" on the target tree makes the table and the tree shows it;
// "View Table Struct" shows it read-only and changes nothing.
TEST_F(WizardLaunch, TreeCreatesATableAndShowsItsStructureReadOnly) {
  TMainWindow w;
  LogonSamples(w);
  TDBObjectView& tree = w.TargetTree();
  QAction* create = tree.MenuItem(QStringLiteral("Create Table"));
  ASSERT_TRUE(create->isEnabled());
  TModalDriver driver;
  driver.Steps = {TModalDriver::On<TCreateTableDlg>([](TCreateTableDlg& d) {
    d.findChild<QLineEdit*>("edtTableName")->setText("GUI_NEW");
    TColumnsModel& cols = d.Form().Columns;
    for (const char* name : {"NAME", "ID"}) {
      // InsertAfter(-1) puts the new row at 0, and each name is then set on row 0; inserting "ID"
      // pushes "NAME" down, giving the order ID, NAME that the structure view checks.
      cols.InsertAfter(-1);
      cols.setData(cols.index(0, TColumnsModel::colName), QString::fromLatin1(name), Qt::EditRole);
      cols.setData(cols.index(0, TColumnsModel::colType), QStringLiteral("INTEGER"), Qt::EditRole);
    }
    d.findChild<QPushButton*>("btnOK")->click();
    EXPECT_TRUE(d.Created());
  })};
  create->trigger();
  w.WaitIdle();
  EXPECT_TRUE(Prompter.Last().startsWith("info: Sql Message: Table created.")) << Prompter.Last().toStdString();
  QTreeWidgetItem* node = TableNode(tree, QStringLiteral("GUI_NEW"));
  ASSERT_NE(node, nullptr);

  // The table list is saved so the test can show that viewing the structure creates or drops
  // nothing.
  const auto tablesBefore = Side(false).GetDictionary().GetTables("");
  tree.Tree().setCurrentItem(node);
  QAction* view = tree.MenuItem(QStringLiteral("View Table Struct"));
  ASSERT_TRUE(view->isEnabled());
  driver.Steps = {TModalDriver::On<TCreateTableDlg>([](TCreateTableDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Table Struct");
    auto* name = d.findChild<QLineEdit*>("edtTableName");
    EXPECT_EQ(name->text(), "GUI_NEW");
    EXPECT_TRUE(name->isReadOnly());
    for (const char* b : {"btnInsertColumn", "btnDeleteColumn", "btnInsertIndex", "btnDeleteIndex"})
      EXPECT_TRUE(d.findChild<QPushButton*>(b)->isHidden()) << b;
    TColumnsModel& cols = d.Form().Columns;
    ASSERT_EQ(cols.rowCount(), 2);
    EXPECT_EQ(cols.data(cols.index(0, TColumnsModel::colName), Qt::DisplayRole).toString(), "ID");
    EXPECT_FALSE(cols.flags(cols.index(0, TColumnsModel::colName)) & Qt::ItemIsEditable);
    EXPECT_FALSE(cols.setData(cols.index(0, TColumnsModel::colName), QStringLiteral("X"), Qt::EditRole));
    // "OK" only closes: nothing is created.
    d.findChild<QPushButton*>("btnOK")->click();
    EXPECT_FALSE(d.Created());
  })};
  // Viewing must add no prompt, so the count is taken now.
  const int prompts = static_cast<int>(Prompter.Shown.size());
  view->trigger();
  // The driver is reused, so Shown holds the create dialog from earlier and this view: two.
  EXPECT_EQ(driver.Shown.size(), 2);
  EXPECT_EQ(Prompter.Shown.size(), prompts) << Prompter.Last().toStdString();
  EXPECT_EQ(Side(false).GetDictionary().GetTables(""), tablesBefore);
}

// From the main window: Table To Table from the sample into a new
// PostgreSQL table, run and saved; the saved session opens again from the
// start dialog's recent files at the summary, Back showing its target.
TEST_F(WizardLaunch, TableToTableFromTheMainWindowAndItsRecentSession) {
  VELMORA_REQUIRE_PG();
  TMainWindow w;
  const std::string sample = SampleCopy();
  w.LogonDialog = [&](TMainWindow&) {
    LogonSqlite(true, sample);
    LogonPostgres(false);
  };
  w.Logon();
  w.WaitIdle();
  ASSERT_TRUE(w.IsLoggedOn());
  // The process id makes the schema name unique per run, and any leftover with that name is
  // dropped first.
  const std::string schema = "gui_launch_" + std::to_string(::getpid());
  TDBConnection& pg = Side(false).GetConnection();
  pg.ExecSQL("drop schema if exists " + schema + " cascade");
  pg.ExecSQL("create schema " + schema);
  // The destructor drops the schema even when an ASSERT leaves the test early; an error there is
  // swallowed because a destructor must not throw.
  struct TDrop {
    TDBConnection& Pg;
    std::string Schema;
    ~TDrop() {
      try {
        Pg.ExecSQL("drop schema if exists " + Schema + " cascade");
      } catch (...) {
      }
    }
  } drop{pg, schema};
  // SaveAs answers the session save dialog with this path, which later must head the recent files.
  Ui.SaveAs = Dir.File("employee.uld");

  TModalDriver driver;
  // The steps run in the order their dialogs open: the wizard, then the create dialog opened by
  // btnNewTable, then the SQL window opened by btnView.
  auto acceptCreate = TModalDriver::On<TCreateTableDlg>([](TCreateTableDlg& d) {
    d.findChild<QPushButton*>("btnOK")->click();
    EXPECT_TRUE(d.Created());
  });
  driver.Steps = {TModalDriver::On<TWizardDialog>([&](TWizardDialog& d) {
                    WaitReady(d);
                    Pick(Find<QComboBox>(d, 0, "cbbSourceTable"), QStringLiteral("EMPLOYEE"));
                    WaitReady(d);
                    d.btnNext->click();
                    WaitReady(d);
                    ASSERT_EQ(d.CurrentPage(), 1) << Prompter.Shown.join("\n").toStdString();
                    Pick(Find<QComboBox>(d, 1, "cbbDestSchema"), QString::fromStdString(schema));
                    WaitReady(d);
                    Find<QPushButton>(d, 1, "btnNewTable")->click();  // the design accepted as proposed
                    WaitReady(d);
                    EXPECT_EQ(Find<QComboBox>(d, 1, "cbbDestTable")->currentText(), "EMPLOYEE");
                    d.btnNext->click();
                    WaitReady(d);
                    ASSERT_EQ(d.CurrentPage(), 2) << Prompter.Shown.join("\n").toStdString();
                    d.btnNext->click();
                    auto* run = qobject_cast<TOutputDlg*>(Page(d, 3));
                    ASSERT_NE(run, nullptr);
                    ASSERT_EQ(d.CurrentPage(), 3) << Prompter.Shown.join("\n").toStdString();
                    // Close is enabled only when the run has ended, which can take up to 60
                    // seconds against PostgreSQL.
                    ASSERT_TRUE(WaitUntil([&] { return run->btnClose->isEnabled(); }, 60000));
                    const QString output = run->findChild<QPlainTextEdit*>("memOutput")->toPlainText();
                    // The 36 converted records match the source's 36 rows checked below.
                    EXPECT_TRUE(output.contains("Total Convert Records: 36")) << output.toStdString();
                    run->btnView->click();  // the target table in a modal SQL window
                    run->btnSaveSession->click();
                    run->btnClose->click();
                    EXPECT_FALSE(d.isVisible());
                  }),
                  acceptCreate, TModalDriver::On<QDialog>([&](QDialog& d) {
                    auto* form = d.findChild<TSqlForm*>();
                    ASSERT_NE(form, nullptr);
                    ASSERT_TRUE(WaitUntil([&] { return !form->Running(); }));
                    EXPECT_TRUE(form->GridShown()) << form->InfoText().toStdString();
                    EXPECT_EQ(form->Sql().toStdString(), Side(false).GetDictionary().GetSelectSQL(schema, "EMPLOYEE"));
                    d.findChild<QPushButton*>("btnClose")->click();
                    EXPECT_EQ(d.result(), QDialog::Rejected);
                  })};
  w.Action(QStringLiteral("actTableToTable"))->trigger();
  ASSERT_EQ(driver.Shown, (QStringList{"ConvertWizardDlg", "CreateTableDlg", "SqlModalDlg"}));
  // Because the session was saved, closing the wizard asks no question.
  EXPECT_TRUE(Ui.Questions.empty());  // saved: closing asks nothing

  // EMPNO, FIRSTNME, LASTNAME, EDLEVEL, HIREDATE as the source holds them.
  const std::vector<std::size_t> columns = {0, 1, 3, 6, 8};
  const TRows source = TableRows(Side(true), "", "EMPLOYEE", columns);
  ASSERT_EQ(source.size(), 36u);
  EXPECT_EQ(TableRows(Side(false), schema, "EMPLOYEE", columns), source);

  // The saved session is the newest of its kind and opens at the summary.
  ASSERT_FALSE(TStartTask::RecentFiles("TableToTable").empty());
  // The front entry is the newest, so it is the session just saved.
  EXPECT_EQ(TStartTask::RecentFiles("TableToTable").front(), Ui.SaveAs);
  QString summary, targetTable, targetSchema;
  driver.Steps = {TModalDriver::On<TStartTaskDlg>([](TStartTaskDlg& d) {
                    QMenu* recent = d.RecentButtons.at(0)->menu();
                    // aboutToShow fills the menu from the store before its first entry is
                    // triggered.
                    emit recent->aboutToShow();
                    recent->actions().at(0)->trigger();
                  }),
                  TModalDriver::On<TWizardDialog>([&](TWizardDialog& d) {
                    WaitReady(d);
                    // A wizard opened from a session starts at page 2, the summary, instead of
                    // page 0.
                    EXPECT_EQ(d.CurrentPage(), 2);
                    summary = Find<QPlainTextEdit>(d, 2, "memSummary")->toPlainText();
                    d.btnBack->click();
                    WaitReady(d);
                    EXPECT_EQ(d.CurrentPage(), 1);
                    targetSchema = Find<QComboBox>(d, 1, "cbbDestSchema")->currentText();
                    targetTable = Find<QComboBox>(d, 1, "cbbDestTable")->currentText();
                    d.btnCancel->click();
                    EXPECT_FALSE(d.isVisible());
                  })};
  w.ToolButton(QStringLiteral("btnTaskList"))->click();
  // mid(3) skips the three dialogs from the first run.
  EXPECT_EQ(driver.Shown.mid(3), (QStringList{"StartTaskDlg", "ConvertWizardDlg"}));
  EXPECT_TRUE(summary.contains("EMPLOYEE")) << summary.toStdString();
  EXPECT_EQ(targetSchema.toStdString(), schema);
  EXPECT_EQ(targetTable, "EMPLOYEE");
}

}  // namespace
}  // namespace velmora
