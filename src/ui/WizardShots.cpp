// The screenshot tour's shots of the conversion wizards (every page of each
// of the four), the run page while a run goes and after it, the start
// dialog, the create-table dialog and a table's structure. The tour runs
// logged on to the bundled sample (source) and a scratch database (target).
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/App.h"
#include "base/Exception.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/dialogs/Prompter.h"
#include "schema/DestTableCreation.h"
#include "schema/TableCreator.h"
#include "session/ConvertSessionObjectFactory.h"
#include "ui/MainWindow.h"
#include "ui/ScreenshotTour.h"
#include "ui/StartDialog.h"
#include "wizard/ConvertWizard.h"
#include "wizard/CreateTableDlg.h"
#include "wizard/WizardSupport.h"
#include "wizard/controllers/QuerySourceController.h"
#include "wizard/controllers/SchemaChoiceController.h"
#include "wizard/controllers/SchemaContainController.h"
#include "wizard/controllers/TableDestController.h"
#include "wizard/controllers/TableSourceController.h"

namespace velmora {
namespace {

// After the main window's own shots and the save/schedule windows.
constexpr int kWizardOrder = kLoggedOnOrder + 100;

// Messages the wizard shows on the way (a table created) would wait for a
// person: they go to standard error instead, so a refusal is seen.
class TTourPrompter : public TPrompter {
 public:
  void Information(QWidget*, const QString&, const QString&) override {}
  void Warning(QWidget*, const QString& title, const QString& text) override { Print("warning", title, text); }
  void Error(QWidget*, const QString& title, const QString& text) override { Print("error", title, text); }
  bool Question(QWidget*, const QString& title, const QString& text) override {
    Print("question (no)", title, text);
    return false;
  }
  TAnswer QuestionWithCancel(QWidget*, const QString& title, const QString& text) override {
    Print("question (cancel)", title, text);
    return TAnswer::Cancel;
  }
  std::optional<QString> GetText(QWidget*, const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  QString ExistingDirectory(QWidget*, const QString&, const QString&) override { return {}; }

 private:
  static void Print(const char* kind, const QString& title, const QString& text) {
    std::fprintf(stderr, "screenshot tour: %s: %s: %s\n", kind, qPrintable(title), qPrintable(text));
  }
};

// The wizard of the shot being taken; the next wizard shot frees it (its
// destructor stops a run that still goes).
std::unique_ptr<TConvertWizard>& Current() {
  static std::unique_ptr<TConvertWizard> wizard;
  return wizard;
}

void Settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

// Dialogs the wizard would show modally (the new table's design) are
// accepted as proposed; messages go to standard error.
void QuietDialogs() {
  static TTourPrompter prompter;
  SetPrompter(&prompter);
  SetModalRunner([](QDialog& d) {
    d.accept();
    return d.result();
  });
}

// Waits for the wizard's catalog reads (the page is disabled meanwhile).
void WaitReady(TConvertWizard& w) {
  QElapsedTimer t;
  t.start();
  while (w.Dialog().Busy() && t.elapsed() < 20000) Settle(20);
  Settle(100);
}

TConvertWizard& Fresh(TShotContext& c, const std::string& type) {
  Current().reset();
  QuietDialogs();
  auto* factory = dynamic_cast<TConvertSessionObjectFactory*>(TConvertApp::ConvertApp().SessionObjectFactory());
  if (!factory) throw Exception("No conversion session factory");
  Current() = NewWizard(type, *factory, TConvertApp::ConvertApp().SessionManager(), &c.MainWindow);
  // The tour closes every shot's window; a wizard shot's closes as it is
  // and opens again for the next page.
  Current()->Dialog().CanClose = [] { return true; };
  Current()->Dialog().resize(900, 600);
  Current()->Open();
  WaitReady(*Current());
  return *Current();
}

TConvertWizard& Wizard() {
  if (!Current()) throw Exception("No wizard open for this shot");
  TConvertWizard& w = *Current();
  w.Dialog().show();
  return w;
}

void Pick(TConvertWizard& w, QComboBox* combo, const char* text) {
  const int i = combo->findText(QString::fromLatin1(text), Qt::MatchFixedString);
  if (i < 0) throw Exception(std::string("No entry ") + text + " to pick");
  combo->setCurrentIndex(i);
  WaitReady(w);
}

// Goes one page on; throws when the page refused (the shot would be wrong).
void Next(TConvertWizard& w) {
  const int page = w.CurrentPage();
  w.Next();
  WaitReady(w);
  if (w.CurrentPage() == page) throw Exception("The wizard stayed on page " + std::to_string(page));
}

// The target's default schema on a target page (kinds with schemas).
void PickTargetSchema(TConvertWizard& w, QComboBox* combo) {
  TDBDictionary* dict = TargetDictionary();
  if (!dict || combo->count() == 0) return;
  SelectComboText(combo, dict->GetDefaultSchema());
  WaitReady(w);
}

// A target table for a one-table wizard: the proposed one, else a new one
// made as proposed.
void ChooseTargetTable(TConvertWizard& w) {
  TTableDestController* dest = w.Config().TableDest();
  PickTargetSchema(w, dest->UI().cbbDestSchema);
  if (dest->UI().cbbDestTable->currentText().isEmpty()) {
    dest->UI().btnNewTable->click();
    WaitReady(w);
  }
}

QWidget* Shot(TConvertWizard& w) { return &w.Dialog(); }

// A query long enough to be seen going.
const char kBigQuery[] =
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000)\n"
    "select i as id, 'row ' || i as label, date('2020-01-01', '+' || (i % 1000) || ' days') as day\n"
    "from n";

// The create-table dialog over a table of the sample mapped to a kind.
QWidget* TableDialog(TShotContext& c, TDBObjectFactory& from, TDBObjectFactory& to, bool viewOnly) {
  static std::unique_ptr<TTableCreator> creator;
  creator = CreateTableCreator(to.GetKind());
  auto* dlg = new TCreateTableDlg(*creator, &c.MainWindow);
  dlg->setAttribute(Qt::WA_DeleteOnClose);
  dlg->SetDictionary(&to.GetDictionary());
  TTableInfoMapper mapper(from.GetDictionary());
  mapper.SetTargetServerVersionText(to.GetConnection().ServerVersion());
  const std::string schema = to.GetDictionary().GetDefaultSchema();
  std::unique_ptr<TTableInfo> info = mapper.Map(from.GetKind(), "", "EMPLOYEE", schema, to.GetKind(), "EMPLOYEE");
  info->Schema = schema;
  dlg->ShowTable(*info);
  dlg->SetViewOnly(viewOnly);
  dlg->resize(820, 520);
  dlg->show();
  return dlg;
}

}  // namespace

// Table To Table: EMPLOYEE into a new table of the same name.
VELMORA_SCREENSHOT(wttSource, "wizard-table-to-table-source", kWizardOrder, [](TShotContext& c) {
  TConvertWizard& w = Fresh(c, "TableToTable");
  Pick(w, w.Config().TableSource()->UI().cbbSourceTable, "EMPLOYEE");
  return Shot(w);
});
VELMORA_SCREENSHOT(wttTarget, "wizard-table-to-table-target", kWizardOrder + 1, [](TShotContext&) {
  TConvertWizard& w = Wizard();
  Next(w);
  ChooseTargetTable(w);
  return Shot(w);
});
VELMORA_SCREENSHOT(wttSummary, "wizard-table-to-table-summary", kWizardOrder + 2, [](TShotContext&) {
  TConvertWizard& w = Wizard();
  Next(w);
  return Shot(w);
});
VELMORA_SCREENSHOT(runDone, "run-page-finished", kWizardOrder + 3, [](TShotContext&) {
  TConvertWizard& w = Wizard();
  Next(w);
  if (!w.WaitForRun(120000)) throw Exception("The run did not end");
  Settle(200);
  return Shot(w);
});

// Query To Table; its run is long enough to be shown going.
VELMORA_SCREENSHOT(wqtSource, "wizard-query-to-table-source", kWizardOrder + 10, [](TShotContext& c) {
  TConvertWizard& w = Fresh(c, "QueryToTable");
  auto& ui = w.Config().QuerySource()->UI();
  ui.edtSql->setPlainText(QString::fromLatin1(kBigQuery));
  if (ui.btnGetFields) ui.btnGetFields->click();
  WaitReady(w);
  return Shot(w);
});
VELMORA_SCREENSHOT(wqtTarget, "wizard-query-to-table-target", kWizardOrder + 11, [](TShotContext&) {
  TConvertWizard& w = Wizard();
  Next(w);
  ChooseTargetTable(w);
  return Shot(w);
});
VELMORA_SCREENSHOT(wqtSummary, "wizard-query-to-table-summary", kWizardOrder + 12, [](TShotContext&) {
  TConvertWizard& w = Wizard();
  Next(w);
  return Shot(w);
});
VELMORA_SCREENSHOT(runGoing, "run-page-running", kWizardOrder + 13, [](TShotContext&) {
  TConvertWizard& w = Wizard();
  Next(w);
  // A quarter of the way (the total is counted first).
  auto* bar = w.RunPage().findChild<QProgressBar*>(QStringLiteral("pbConvert"));
  QElapsedTimer t;
  t.start();
  while (bar && bar->value() < bar->minimum() + (bar->maximum() - bar->minimum()) / 4 && w.IsRunning() &&
         t.elapsed() < 60000)
    Settle(50);
  if (!w.IsRunning()) throw Exception("The run is not going");
  return Shot(w);
});

// Tables To Tables: every table of the sample, the missing ones created.
VELMORA_SCREENSHOT(wallSource, "wizard-all-tables-source", kWizardOrder + 20, [](TShotContext& c) {
  TConvertWizard& w = Fresh(c, "TableSetToTableSet");
  return Shot(w);
});
VELMORA_SCREENSHOT(wallTarget, "wizard-all-tables-target", kWizardOrder + 21, [](TShotContext&) {
  TConvertWizard& w = Wizard();
  Next(w);
  PickTargetSchema(w, w.Config().SchemaContain()->UI().cbbDestSchema);
  return Shot(w);
});
VELMORA_SCREENSHOT(wallMap, "wizard-all-tables-map", kWizardOrder + 22, [](TShotContext&) {
  TConvertWizard& w = Wizard();
  Next(w);
  return Shot(w);
});
VELMORA_SCREENSHOT(wallSummary, "wizard-all-tables-summary", kWizardOrder + 23, [](TShotContext&) {
  TConvertWizard& w = Wizard();
  Next(w);
  return Shot(w);
});

// Similar Tables To 1 Table: the two sales quarters into one table.
VELMORA_SCREENSHOT(wsimSource, "wizard-similar-tables-source", kWizardOrder + 30, [](TShotContext& c) {
  TConvertWizard& w = Fresh(c, "TableSetToTable");
  w.Config().SchemaChoice()->Tables().CheckExactly({"SALES_Q1", "SALES_Q2"});
  return Shot(w);
});
VELMORA_SCREENSHOT(wsimMap, "wizard-similar-tables-map", kWizardOrder + 31, [](TShotContext&) {
  TConvertWizard& w = Wizard();
  Next(w);
  ChooseTargetTable(w);
  return Shot(w);
});
VELMORA_SCREENSHOT(wsimSummary, "wizard-similar-tables-summary", kWizardOrder + 32, [](TShotContext&) {
  TConvertWizard& w = Wizard();
  Next(w);
  return Shot(w);
});

VELMORA_SCREENSHOT(startDialog, "start-dialog", kWizardOrder + 40, [](TShotContext& c) -> QWidget* {
  Current().reset();
  auto* dlg = new TStartTaskDlg(&c.MainWindow);
  dlg->setAttribute(Qt::WA_DeleteOnClose);
  dlg->show();
  dlg->adjustSize();
  return dlg;
});

// The design proposed for the sample's EMPLOYEE in the target's kind.
VELMORA_SCREENSHOT(createTable, "create-table", kWizardOrder + 41, [](TShotContext& c) -> QWidget* {
  TDBObjectFactory* source = ConnectedSourceFactory();
  TDBObjectFactory* target = ConnectedTargetFactory();
  if (!source || !target) throw Exception("Not logged on");
  return TableDialog(c, *source, *target, false);
});

// "View Table Struct" of the sample's EMPLOYEE.
VELMORA_SCREENSHOT(tableStruct, "table-struct", kWizardOrder + 42, [](TShotContext& c) -> QWidget* {
  TDBObjectFactory* source = ConnectedSourceFactory();
  if (!source) throw Exception("Not logged on");
  return TableDialog(c, *source, *source, true);
});

}  // namespace velmora
