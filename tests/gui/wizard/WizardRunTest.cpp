// Whole wizards on real databases: a SQLite source and a PostgreSQL target
// (and SQLite on both sides where the kind does not matter), driven as a
// person would: choosing in the combo boxes, pressing Next, creating the
// target table, running, stopping, saving, and the saved file run again by
// the command line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <filesystem>

#include "AnsweringBatchUI.h"
#include "RecordingPrompter.h"
#include "base/ErrorReport.h"
#include "base/Folders.h"
#include "base/Log.h"
#include "batch/BatchUI.h"
#include "batch/Process.h"
#include "batch/SessionManager.h"
#include "batch/SessionSaver.h"
#include "session/RunTestSupport.h"
#include "wizard/ConvertWizard.h"
#include "wizard/CreateTableDlg.h"
#include "wizard/WizardSupport.h"
#include "wizard/controllers/ConvertExecuteController.h"
#include "wizard/controllers/FieldMapController.h"
#include "wizard/controllers/ItemMapController.h"
#include "wizard/controllers/QuerySourceController.h"
#include "wizard/controllers/SchemaChoiceController.h"
#include "wizard/controllers/SchemaContainController.h"
#include "wizard/controllers/SummaryControllers.h"
#include "wizard/controllers/TableDestController.h"
#include "wizard/controllers/TableSourceController.h"

namespace velmora {
namespace {

using test::TAnsweringBatchUI;

class WizardRun : public test::RunTest {
 protected:
  void SetUp() override {
    test::RunTest::SetUp();
    OldData_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", Dir.File("data").c_str(), 1);
    Manager.SetDocumentsFolder(Dir.Path());
    // Dialogs that would wait for a person are answered here.
    OldRunner_ = SetModalRunner([this](QDialog& d) {
      if (auto* create = dynamic_cast<TCreateTableDlg*>(&d)) {
        if (OnCreate) OnCreate(*create);
        create->accept();
      } else {
        d.accept();
      }
      return d.result();
    });
  }
  void TearDown() override {
    Wizard.reset();
    SetModalRunner(OldRunner_);
    if (OldData_.empty())
      ::unsetenv("XDG_DATA_HOME");
    else
      ::setenv("XDG_DATA_HOME", OldData_.c_str(), 1);
    test::RunTest::TearDown();
  }

  void MakeSource(const std::string& table, int rows) {
    Src().ExecSQL("create table " + SrcTable(table) + " (id integer primary key, name varchar(20), born date)");
    for (int i = 1; i <= rows; ++i)
      Src().ExecSQL("insert into " + SrcTable(table) + " values (" + std::to_string(i) + ", 'n" + std::to_string(i) +
                    "', '2020-01-0" + std::to_string(1 + i % 9) + "')");
  }

  TConvertWizard& Open(const std::string& type) {
    Wizard = NewWizard(type, Factory, &Manager);
    Wizard->Open();
    return *Wizard;
  }
  TConvertSessionViewConfiguration& Config() { return Wizard->Config(); }
  // A person picks an entry of a combo box.
  static void Pick(QComboBox* combo, const std::string& text) {
    int i = combo->findText(QString::fromStdString(text));
    ASSERT_GE(i, 0) << text;
    combo->setCurrentIndex(i);
  }
  std::string Output() const {
    return Wizard->RunPage().findChild<QPlainTextEdit*>("memOutput")->toPlainText().toStdString();
  }
  void RunToEnd() {
    ASSERT_EQ(Wizard->CurrentPage(), Wizard->SummaryPage());
    Wizard->Next();
    ASSERT_EQ(Wizard->CurrentPage(), Wizard->RunPageIndex()) << Prompter.Shown.join("\n").toStdString();
    ASSERT_TRUE(Wizard->WaitForRun(60000));
  }

  // The saved session run by the command line, SQLite to PostgreSQL.
  void RunFromCommandLine(const std::string& session) {
    test::PgParams pg = test::TestPg();
    TProcessResult run = RunProcess(
        {test::VelmoraExe(), "source_kind=Sqlite", "source_database=" + Dir.File("src.db"), "dest_kind=Postgres",
         "dest_server=" + pg.host, "dest_port=" + pg.port, "dest_database=" + pg.database, "dest_username=" + pg.user,
         "dest_password=" + pg.password, "session=" + session, "logfile=" + Dir.File("cmdline.log")});
    EXPECT_EQ(run.ExitStatus, 0) << run.Output << run.Errors << test::ReadFile(Dir.File("cmdline.log"));
  }
  // Whether the widget (or the editor inside it) holds its window's focus.
  static bool Focused(QWidget* widget) {
    QWidget* f = widget->window()->focusWidget();
    return f && (f == widget || widget->isAncestorOf(f));
  }

  test::TRecordingPrompter Prompter;
  TAnsweringBatchUI Ui;
  TSessionManager Manager{Ui, nullptr};
  std::unique_ptr<TConvertWizard> Wizard;
  std::function<void(TCreateTableDlg&)> OnCreate;

 private:
  std::string OldData_;
  TModalRunner OldRunner_;
};

// SQLite -> PostgreSQL, "Table To Table" into a table made with "Create New
// Table"; run, saved, and the saved file run by the command line gives the
// same target rows.
TEST_F(WizardRun, TableToTableIntoANewTableRunsSavesAndRunsFromTheCommandLine) {
  VELMORA_START_RUN("Sqlite", "Postgres");
  MakeSource("people", 5);
  TConvertWizard& w = Open("TableToTable");
  EXPECT_EQ(w.Dialog().windowTitle(), "Source");
  EXPECT_FALSE(w.Dialog().btnBack->isVisible());
  auto* source = Config().TableSource();
  ASSERT_NE(source, nullptr);
  Pick(source->UI().cbbSourceTable, "people");
  EXPECT_EQ(source->Sample().SampleRowCount(), 5);
  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.DestPage()) << Prompter.Last().toStdString();
  auto* dest = Config().TableDest();
  Pick(dest->UI().cbbDestSchema, DstSchema());
  EXPECT_TRUE(dest->UI().cbbDestTable->currentText().isEmpty());  // no table of that name yet
  w.Next();
  EXPECT_EQ(Prompter.Last(), "warning: Velmora: select table name");
  EXPECT_EQ(w.CurrentPage(), w.DestPage());
  dest->UI().btnNewTable->click();
  ASSERT_EQ(dest->UI().cbbDestTable->currentText(), "people") << Prompter.Shown.join("\n").toStdString();
  EXPECT_TRUE(Prompter.Last().startsWith("info: Sql Message: Table created.")) << Prompter.Last().toStdString();
  // The new table's columns are mapped by name.
  auto& grid = Config().TableFieldMap()->Grid();
  ASSERT_EQ(grid.rowCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(grid.Mapper().Rows[i].Target, grid.Mapper().Rows[i].Source);
  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.SummaryPage());
  EXPECT_NE(w.Summary().Summary()->toPlainText().indexOf("To : "), -1);
  RunToEnd();
  EXPECT_TRUE(Config().Execution().LastResult());
  EXPECT_NE(Output().find("Total Convert Records: 5"), std::string::npos) << Output();
  auto expected = Rows(Src(), "select id, name from " + SrcTable("people") + " order by id");
  EXPECT_EQ(Rows(Dst(), "select id, name from " + DstTable("people") + " order by id"), expected);
  EXPECT_TRUE(w.RunPage().btnClose->isEnabled());
  EXPECT_FALSE(w.RunPage().btnStop->isEnabled());

  Ui.SaveAs = Dir.File("people.uld");
  ASSERT_TRUE(w.SaveSession());
  ASSERT_TRUE(std::filesystem::exists(Ui.SaveAs));
  // Closing after the save asks nothing: the session equals its file.
  EXPECT_TRUE(w.RequestClose());
  EXPECT_TRUE(Ui.Questions.empty());

  Dst().ExecSQL("delete from " + DstTable("people"));
  RunFromCommandLine(Ui.SaveAs);
  EXPECT_EQ(Rows(Dst(), "select id, name from " + DstTable("people") + " order by id"), expected);
}

// Each page keeps the person on it with its message until its input is
// acceptable.
TEST_F(WizardRun, PagesRefuseIncompleteInput) {
  VELMORA_START_RUN("Sqlite", "Sqlite");
  MakeSource("t", 2);
  Dst().ExecSQL("create table " + DstTable("t") + " (id integer primary key, name varchar(20), born date)");
  TConvertWizard& w = Open("TableToTable");
  w.Next();
  EXPECT_EQ(Prompter.Last(), "warning: Velmora: choice or input table name");
  EXPECT_EQ(w.CurrentPage(), w.SourcePage());
  Pick(Config().TableSource()->UI().cbbSourceTable, "t");
  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.DestPage());
  auto* dest = Config().TableDest();
  EXPECT_EQ(dest->UI().cbbDestTable->currentText(), "t");  // proposed from the source
  // "Update" asks for a key; the key must be mapped.
  Pick(dest->UI().cbbLoadType, "Update");
  EXPECT_FALSE(dest->UI().cbbUpdateKey->isHidden());
  w.Next();
  EXPECT_EQ(Prompter.Last(), "warning: Velmora: select update key");
  EXPECT_EQ(dest->UI().cbbUpdateKey->itemText(0), "id");  // the key column first, once
  EXPECT_EQ(dest->UI().cbbUpdateKey->count(), 3);
  Pick(dest->UI().cbbUpdateKey, "id");
  auto& grid = Config().TableFieldMap()->Grid();
  grid.setData(grid.index(0, TFieldMapModel::colInclude), Qt::Unchecked, Qt::CheckStateRole);
  w.Next();
  EXPECT_EQ(Prompter.Last(), "warning: Velmora: Please check Update Key: id");
  grid.setData(grid.index(0, TFieldMapModel::colInclude), Qt::Checked, Qt::CheckStateRole);
  grid.setData(grid.index(1, TFieldMapModel::colTarget), "id", Qt::EditRole);
  w.Next();
  EXPECT_EQ(Prompter.Last(), "warning: Velmora: field #2 should not same as field #1 please change it.");
  Pick(dest->UI().cbbLoadType, "Append");
  EXPECT_TRUE(dest->UI().cbbUpdateKey->isHidden());
  grid.setData(grid.index(1, TFieldMapModel::colTarget), "name", Qt::EditRole);
  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.SummaryPage()) << Prompter.Last().toStdString();
  // "Part" shows the row count, which must be given.
  auto& rows = Config().RowsSelect().UI();
  Pick(rows.cbbConvertRows, "Part");
  EXPECT_FALSE(rows.edtSkipRows->isHidden());
  w.Next();
  EXPECT_EQ(Prompter.Last(), "warning: Velmora: Please input the number of rows to convert.");
  EXPECT_EQ(w.CurrentPage(), w.SummaryPage());
  Pick(rows.cbbConvertRows, "All");
  rows.edtConvertRows->setValue(7);
  Config().RowsSelect().SaveSessionOptions();
  EXPECT_EQ(w.Session().RowsSelectOptions().LoadRows, 0);  // "All" saves 0 whatever the edit shows
}

// A saved session opens at the summary without change events; Back shows the
// loaded target; the close box is refused while a run goes; Stop mid-run
// leaves exactly the committed rows and says "Stopped".
TEST_F(WizardRun, LoadedSessionOpensAtTheSummaryAndStopsMidRun) {
  VELMORA_START_RUN("Sqlite", "Postgres");
  Src().ExecSQL("create table " + SrcTable("big") + " (id integer primary key, v varchar(20))");
  Src().ExecSQL("insert into " + SrcTable("big") + " with recursive n(i) as (select 1 union all select i + 1 " +
                "from n where i < 200000) select i, 'v' || i from n");
  Dst().ExecSQL("create table " + DstTable("big") + " (id integer primary key, v varchar(20))");
  std::string file = Dir.File("big.uld");
  test::WriteFile(file, TableToTable("big", "LoadType=Append\n"));
  Wizard = NewWizard("TableToTable", Factory, &Manager);
  int changes = 0;
  Config().SourceController().OnChanged = [&](QObject*) { ++changes; };
  Config().DestController().OnChanged = [&](QObject*) { ++changes; };
  Wizard->LoadSession(file);
  TConvertWizard& w = *Wizard;
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(w.CurrentPage(), w.SummaryPage());
  EXPECT_TRUE(w.Dialog().btnBack->isVisible());
  w.Back();
  EXPECT_EQ(w.CurrentPage(), w.DestPage());
  EXPECT_EQ(Config().TableDest()->UI().cbbDestTable->currentText(), "big");
  EXPECT_EQ(Config().TableDest()->UI().cbbDestSchema->currentText().toStdString(), DstSchema());
  EXPECT_EQ(changes, 0);
  Config().SourceController().OnChanged = [this](QObject*) { Config().SourceChanged(); };
  Config().DestController().OnChanged = [this](QObject*) { Config().DestChanged(); };
  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.SummaryPage()) << Prompter.Last().toStdString();

  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.RunPageIndex());
  ASSERT_TRUE(w.IsRunning());
  EXPECT_FALSE(w.RunPage().btnClose->isEnabled());
  EXPECT_TRUE(w.RunPage().btnStop->isEnabled());
  // The close box and Esc are refused while the run goes.
  w.Dialog().close();
  w.Dialog().reject();
  EXPECT_FALSE(w.IsClosed());
  EXPECT_TRUE(Prompter.Last().contains("Press Stop first")) << Prompter.Last().toStdString();
  // Stop once rows are going. The run page's progress says so: the target
  // connection is the run's own until it ends, so the test does not query it.
  auto* progress = w.RunPage().findChild<QProgressBar*>("pbConvert");
  ASSERT_NE(progress, nullptr);
  QElapsedTimer t;
  t.start();
  while (w.IsRunning() && progress->value() <= progress->minimum() && t.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  w.RunPage().btnStop->click();
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "VelmoraConvert Stop");
  QElapsedTimer stopped;
  stopped.start();
  ASSERT_TRUE(w.WaitForRun(30000));
  EXPECT_LT(stopped.elapsed(), 5000);
  auto& exec = Config().Execution().Executor();
  EXPECT_TRUE(exec.WasStopped);
  long long rows = Count(Dst(), DstTable("big"));
  EXPECT_EQ(rows, exec.TotalRecords);
  EXPECT_LT(rows, 200000);
  EXPECT_NE(Output().find("Stopped"), std::string::npos) << Output();
  EXPECT_TRUE(w.RunPage().btnClose->isEnabled());
  // The pages added to the loaded file (the column map, the log file), so
  // closing asks; a save that is then cancelled keeps the wizard open.
  EXPECT_FALSE(w.RequestClose());
  ASSERT_EQ(Ui.Questions.size(), 1u);
  EXPECT_EQ(Ui.Questions[0], "Save changed session now?\r\n" + file);
  EXPECT_FALSE(w.IsClosed());
  Ui.Answer = false;
  EXPECT_TRUE(w.RequestClose());
  EXPECT_TRUE(w.IsClosed());
}

// A run that logged errors (here a rejected row) ends with the error report;
// a clean run does not, even after errors logged before it began.
TEST_F(WizardRun, ARunThatLoggedErrorsEndsWithTheErrorReport) {
  VELMORA_START_RUN("Sqlite", "Postgres");
  MakeSource("people", 3);
  Dst().ExecSQL("create table " + DstTable("people") + " (id integer primary key, name varchar(20), born date)");
  Dst().ExecSQL("insert into " + DstTable("people") + " values (2, 'taken', null)");
  std::vector<std::string> reports;
  TErrorReportHandler old = SetErrorReportHandler([&](const std::string& m) { reports.push_back(m); });
  TExceptionStat::Start();  // as window mode does
  struct Restore {
    TErrorReportHandler old;
    ~Restore() {
      TExceptionStat::Stop();
      SetErrorReportHandler(old);
    }
  } restore{old};
  auto run = [&](const std::string& name, const std::string& load) {
    Wizard.reset();
    const std::string file = Dir.File(name);
    test::WriteFile(file, TableToTable("people", load + "\nErrorsToAllow=10\n"));
    Wizard = NewWizard("TableToTable", Factory, &Manager);
    Wizard->LoadSession(file);
    RunToEnd();
  };

  run("append.uld", "LoadType=Append");  // row 2's key is taken
  EXPECT_EQ(Count(Dst(), DstTable("people")), 3);
  EXPECT_EQ(reports, std::vector<std::string>{"Convert Has Exception."}) << Output();

  TLog::Logger().Error("an error of something else, before the run");
  run("replace.uld", "LoadType=Replace");
  EXPECT_EQ(Count(Dst(), DstTable("people")), 3);
  EXPECT_EQ(reports.size(), 1u) << Output();
}

// "Tables To Tables": one table has a target of its name, the other goes to
// "To Be Created" and is created by the run.
TEST_F(WizardRun, TablesToTablesCreatesTheMissingTable) {
  VELMORA_START_RUN("Sqlite", "Postgres");
  MakeSource("a", 3);
  MakeSource("b", 4);
  Dst().ExecSQL("create table " + DstTable("a") + " (id integer primary key, name varchar(20), born date)");
  TConvertWizard& w = Open("TableSetToTableSet");
  auto* choice = Config().SchemaChoice();
  EXPECT_EQ(choice->Tables().Names(), (std::vector<std::string>{"a", "b"}));
  choice->UI().btnSelectNone->click();
  w.Next();
  EXPECT_EQ(Prompter.Last(), "warning: Velmora: Please select items.");
  choice->UI().btnSelectAll->click();
  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.DestPage());
  Pick(Config().SchemaContain()->UI().cbbDestSchema, DstSchema());
  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.ItemMapPage());
  auto* items = Config().NToNItemMap();
  ASSERT_EQ(items->Grid().rowCount(), 2);
  EXPECT_EQ(items->Grid().Rows()[0].Dest, "a");
  EXPECT_EQ(items->Grid().Rows()[1].Dest, kToBeCreated);
  items->ConfigFields(1);
  EXPECT_EQ(Prompter.Last(), "warning: Velmora: You need choice a destination item before config fields.");
  EXPECT_FALSE(items->StoredMap("a").empty());
  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.SummaryPage()) << Prompter.Last().toStdString();
  RunToEnd();
  EXPECT_NE(Output().find("Succeeded 2 tables"), std::string::npos) << Output();
  EXPECT_EQ(Count(Dst(), DstTable("a")), 3);
  EXPECT_EQ(Count(Dst(), DstTable("b")), 4);
  EXPECT_EQ(items->Grid().Rows()[1].Dest, "b");  // the created table is shown
  EXPECT_EQ(items->Grid().Rows()[1].Result, "Success");
}

// SQLite -> PostgreSQL "Query To Table": the query's preview, a new table
// made from the query's columns, run, saved as a query session and run
// again by the command line with the same rows.
TEST_F(WizardRun, QueryToTableIntoANewTableRunsSavesAndRunsFromTheCommandLine) {
  VELMORA_START_RUN("Sqlite", "Postgres");
  MakeSource("people", 6);
  TConvertWizard& w = Open("QueryToTable");
  EXPECT_EQ(w.Dialog().windowTitle(), "Source");
  EXPECT_EQ(w.PageCount(), 4);
  auto* query = Config().QuerySource();
  ASSERT_NE(query, nullptr);
  w.Next();
  EXPECT_EQ(Prompter.Last(), "warning: Velmora: Please input query.");
  EXPECT_EQ(w.CurrentPage(), w.SourcePage());
  query->UI().edtSql->setPlainText("select id, name from " + QString::fromStdString(SrcTable("people")) +
                                   " where id > 2");
  ASSERT_NE(query->UI().btnGetFields, nullptr);
  query->UI().btnGetFields->click();
  EXPECT_EQ(query->Sample().SampleRowCount(), 4) << Prompter.Shown.join("\n").toStdString();
  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.DestPage()) << Prompter.Last().toStdString();
  auto* dest = Config().TableDest();
  Pick(dest->UI().cbbDestSchema, DstSchema());
  OnCreate = [](TCreateTableDlg& d) { d.SetTableName("picked"); };
  dest->UI().btnNewTable->click();
  ASSERT_EQ(dest->UI().cbbDestTable->currentText(), "picked") << Prompter.Shown.join("\n").toStdString();
  auto& grid = Config().TableFieldMap()->Grid();
  ASSERT_EQ(grid.rowCount(), 2);
  EXPECT_EQ(grid.Mapper().Rows[0].Target, "id");
  EXPECT_EQ(grid.Mapper().Rows[1].Target, "name");
  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.SummaryPage()) << Prompter.Last().toStdString();
  RunToEnd();
  EXPECT_TRUE(Config().Execution().LastResult()) << Output();
  const std::string picked = "select id, name from " + DstTable("picked") + " order by id";
  auto expected = Rows(Src(), "select id, name from " + SrcTable("people") + " where id > 2 order by id");
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_EQ(Rows(Dst(), picked), expected);

  Ui.SaveAs = Dir.File("people.ulq");
  ASSERT_TRUE(w.SaveSession());
  EXPECT_NE(test::ReadFile(Ui.SaveAs).find("where id > 2"), std::string::npos);
  Dst().ExecSQL("delete from " + DstTable("picked"));
  RunFromCommandLine(Ui.SaveAs);
  EXPECT_EQ(Rows(Dst(), picked), expected);
}

// "Create New Table" for a query makes the table in the schema the target
// page shows, also when that is not the connection's default schema.
TEST_F(WizardRun, NewTableForAQueryGoesToTheTargetPagesSchema) {
  VELMORA_START_RUN("Sqlite", "Postgres");
  MakeSource("people", 2);
  const std::string other = DstSchema() + "_other";
  Dst().ExecSQL("create schema " + other);
  struct TDrop {
    TDBConnection& C;
    std::string Schema;
    ~TDrop() {
      try {
        C.ExecSQL("drop schema if exists " + Schema + " cascade");
      } catch (...) {
      }
    }
  } drop{Dst(), other};
  TConvertWizard& w = Open("QueryToTable");
  Config().QuerySource()->UI().edtSql->setPlainText("select id, name from " +
                                                    QString::fromStdString(SrcTable("people")));
  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.DestPage()) << Prompter.Last().toStdString();
  auto* dest = Config().TableDest();
  Pick(dest->UI().cbbDestSchema, other);
  std::string shown;
  OnCreate = [&](TCreateTableDlg& d) {
    shown = d.findChild<QComboBox*>("cbbSchema")->currentText().toStdString();
    d.SetTableName("picked");
  };
  dest->UI().btnNewTable->click();
  EXPECT_EQ(shown, other);
  ASSERT_EQ(dest->UI().cbbDestTable->currentText(), "picked") << Prompter.Shown.join("\n").toStdString();
  EXPECT_EQ(Count(Dst(), other + ".picked"), 0);
}

// "Similar Tables To 1 Table": two source tables of one shape into one
// existing target table; no item-map page between the target and the
// summary; saved and run again by the command line.
TEST_F(WizardRun, SimilarTablesIntoOneTableRunsSavesAndRunsFromTheCommandLine) {
  VELMORA_START_RUN("Sqlite", "Postgres");
  Src().ExecSQL("create table " + SrcTable("jan") + " (id integer primary key, name varchar(20))");
  Src().ExecSQL("create table " + SrcTable("feb") + " (id integer primary key, name varchar(20))");
  Src().ExecSQL("create table " + SrcTable("other") + " (x integer)");
  Src().ExecSQL("insert into " + SrcTable("jan") + " values (1, 'a'), (2, 'b')");
  Src().ExecSQL("insert into " + SrcTable("feb") + " values (3, 'c'), (4, 'd'), (5, 'e')");
  Dst().ExecSQL("create table " + DstTable("months") + " (id integer primary key, name varchar(20))");
  TConvertWizard& w = Open("TableSetToTable");
  EXPECT_EQ(w.PageCount(), 4);
  EXPECT_EQ(w.ItemMapPage(), -1);
  auto* choice = Config().SchemaChoice();
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->Tables().Names(), (std::vector<std::string>{"feb", "jan", "other"}));
  choice->UI().btnSelectNone->click();
  choice->Tables().CheckExactly({"jan", "feb"});
  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.DestPage()) << Prompter.Last().toStdString();
  EXPECT_EQ(w.Dialog().windowTitle(), "Target");
  auto* dest = Config().TableDest();
  Pick(dest->UI().cbbDestSchema, DstSchema());
  Pick(dest->UI().cbbDestTable, "months");
  // The columns of the first table are mapped by name.
  auto& grid = Config().TableFieldMap()->Grid();
  ASSERT_EQ(grid.rowCount(), 2);
  EXPECT_EQ(grid.Mapper().Rows[0].Target, "id");
  EXPECT_EQ(grid.Mapper().Rows[1].Target, "name");
  w.Next();
  ASSERT_EQ(w.CurrentPage(), w.SummaryPage()) << Prompter.Last().toStdString();
  w.Back();
  EXPECT_EQ(w.CurrentPage(), w.DestPage());
  w.Next();
  RunToEnd();
  EXPECT_TRUE(Config().Execution().LastResult()) << Output();
  const std::string months = "select id, name from " + DstTable("months") + " order by id";
  auto rows = Rows(Dst(), months);
  ASSERT_EQ(rows.size(), 5u) << Output();
  EXPECT_EQ(rows.front(), (test::TRow{"1", "a"}));
  EXPECT_EQ(rows.back(), (test::TRow{"5", "e"}));

  Ui.SaveAs = Dir.File("months.uls");
  ASSERT_TRUE(w.SaveSession());
  Dst().ExecSQL("delete from " + DstTable("months"));
  RunFromCommandLine(Ui.SaveAs);
  EXPECT_EQ(Rows(Dst(), months), rows);
}

// The object trees' "View Table Struct" shows a table read-only as the
// database describes it; "Create Table" makes one on that side.
TEST_F(WizardRun, TreeViewsATableStructReadOnlyAndCreatesATable) {
  VELMORA_START_RUN("Sqlite", "Postgres");
  Dst().ExecSQL("create table " + DstTable("parts") + " (id integer primary key, label varchar(30) not null)");
  int shown = 0;
  OnCreate = [&](TCreateTableDlg& d) {
    ++shown;
    EXPECT_EQ(d.windowTitle(), "Table Struct");
    auto& columns = d.Form().Columns;
    ASSERT_EQ(columns.rowCount(), 2);
    EXPECT_EQ(columns.data(columns.index(0, 0), Qt::DisplayRole).toString(), "id");
    EXPECT_EQ(columns.data(columns.index(1, 0), Qt::DisplayRole).toString(), "label");
    EXPECT_FALSE(columns.flags(columns.index(1, 0)) & Qt::ItemIsEditable);
  };
  ViewTableStruct(nullptr, *DestDBObjectFactory, DstSchema(), "parts");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Count(Dst(), DstTable("parts")), 0);

  OnCreate = [](TCreateTableDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Create Table");
    TNameValueList columns;
    columns.SetValue("code", "INTEGER");
    d.ProposeColumns(columns);
    d.SetTableName("made_here");
  };
  EXPECT_TRUE(CreateTableOn(nullptr, *DestDBObjectFactory));
  EXPECT_EQ(Count(Dst(), DstTable("made_here")), 0);  // there, and empty
}

// After a page's refusal the field to mend holds the focus.
TEST_F(WizardRun, RefusalFocusesTheFieldToMend) {
  VELMORA_START_RUN("Sqlite", "Sqlite");
  MakeSource("t", 2);
  struct Case {
    const char* type;
    std::function<void(TConvertWizard&)> reach;  // gets to the page and leaves the field wrong
    const char* message;
    std::function<QWidget*(TConvertWizard&)> field;
  };
  const std::vector<Case> cases = {
      {"TableToTable", [](TConvertWizard&) {}, "choice or input table name",
       [](TConvertWizard& w) { return w.Config().TableSource()->UI().cbbSourceTable; }},
      {"QueryToTable", [](TConvertWizard&) {}, "Please input query.",
       [](TConvertWizard& w) { return w.Config().QuerySource()->UI().edtSql; }},
      {"TableSetToTableSet", [](TConvertWizard& w) { w.Config().SchemaChoice()->UI().btnSelectNone->click(); },
       "Please select items.", [](TConvertWizard& w) { return w.Config().SchemaChoice()->UI().grdTableList; }},
      {"TableToTable",
       [](TConvertWizard& w) {
         Pick(w.Config().TableSource()->UI().cbbSourceTable, "t");
         w.Next();
         w.Config().TableDest()->UI().cbbDestTable->setEditText("");
       },
       "select table name", [](TConvertWizard& w) { return w.Config().TableDest()->UI().cbbDestTable; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + ": " + c.message);
    TConvertWizard& w = Open(c.type);
    c.reach(w);
    QWidget* field = c.field(w);
    ASSERT_NE(field, nullptr);
    const int page = w.CurrentPage();
    w.Dialog().btnNext->setFocus();
    ASSERT_FALSE(Focused(field));
    w.Next();
    EXPECT_EQ(Prompter.Last(), QString("warning: Velmora: ") + c.message);
    EXPECT_EQ(w.CurrentPage(), page);
    EXPECT_TRUE(Focused(field));
  }
}

}  // namespace
}  // namespace velmora
