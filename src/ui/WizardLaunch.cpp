// The main window's conversions: its wizard actions and session actions
// start the wizards, the start dialog opens after the logon at start-up
// (unless "Do not show on start") and from the "Select Task" button, and the
// object trees' "Create Table" and "View Table Struct" open the create-table
// dialog.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "app/App.h"
#include "base/Exception.h"
#include "batch/SessionManager.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/dialogs/DBWorker.h"
#include "dbaccess/dialogs/Prompter.h"
#include "session/ConvertSessionObjectFactory.h"
#include "ui/DBConvertFormManager.h"
#include "ui/DBObjectView.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowExtension.h"
#include "ui/SqlForm.h"
#include "ui/StartDialog.h"
#include "wizard/ConvertWizard.h"
#include "wizard/CreateTableDlg.h"
#include "wizard/WizardSupport.h"

namespace velmora {
namespace {

// One conversion as the main window offers it.
struct TWizardAction {
  const char* Fresh;    // the action that starts it fresh
  const char* Session;  // the action that opens a session file into it
  const char* Type;     // the conversion type
  const char* Filter;   // the session file dialog's filter
  const char* Caption;  // the fresh action's caption
};

const TWizardAction kWizardActions[] = {
    {"actTableToTable", "actTableToTableSession", "TableToTable", "Import Table Session File (*.uld)",
     "Table To Table"},
    {"actQueryToTable", "actQueryToTableSession", "QueryToTable", "Import Qeury Session File (*.ulq)",
     "Query To Table"},
    {"actTablesToTables", "actTablesToTablesSession", "TableSetToTableSet", "Import All Tables Session File (*.ula)",
     "Tables To Tables"},
    {"actTablesToTable", "actTablesToTableSession", "TableSetToTable", "Import Similar Tables Session File (*.uls)",
     "Similar Tables To 1 Table"},
};

const TWizardAction* ActionOf(const std::string& type) {
  for (const TWizardAction& a : kWizardActions)
    if (type == a.Type) return &a;
  return nullptr;
}

// The wizard's SQL windows are the main window's. A child of the window:
// it uninstalls itself when the window goes.
class TMainWindowWizardHost : public QObject, public TWizardHost {
 public:
  explicit TMainWindowWizardHost(TMainWindow& window) : QObject(&window), Window_(window) { SetWizardHost(this); }
  ~TMainWindowWizardHost() override {
    if (WizardHost() == this) SetWizardHost(nullptr);
  }
  void RunSourceQuery(const std::string& sql) override {
    Window_.FormManager().RunSourceQuery(QString::fromStdString(sql), TMainWindow::SourcePrefix());
  }
  void RunTargetQuery(const std::string& sql) override {
    Window_.FormManager().RunTargetQuery(QString::fromStdString(sql), TMainWindow::TargetPrefix());
  }
  // The run page's "View": the wizard is modal, so the window that shows
  // the target table is a modal SQL window over the wizard.
  void RunTargetModal(const std::string& sql) override {
    TDBObjectFactory* factory = TMainWindow::TargetFactory();
    if (!factory) return;
    QDialog dialog(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : &Window_);
    dialog.setObjectName(QStringLiteral("SqlModalDlg"));
    dialog.setWindowTitle(TMainWindow::TargetPrefix() + " " + QString::fromStdString(sql));
    dialog.resize(820, 520);
    auto* box = new QVBoxLayout(&dialog);
    box->setContentsMargins(0, 0, 0, 0);
    auto* form = new TSqlForm(&dialog);
    box->addWidget(form);
    // Esc goes to the editor; the window closes by its button too.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    buttons->setContentsMargins(6, 0, 6, 6);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("btnClose"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    box->addWidget(buttons);
    form->Bind(*factory, Window_.TargetWorker());
    form->SetSql(QString::fromStdString(sql));
    form->Run();
    RunModal(dialog);
    // The result's statement is freed through the worker before the form goes.
    if (form->Running()) form->Cancel();
    Window_.TargetWorker().WaitIdle();
  }

 private:
  TMainWindow& Window_;
};

const TConvertSessionObjectFactory& SessionFactory() {
  auto* factory = dynamic_cast<TConvertSessionObjectFactory*>(TConvertApp::ConvertApp().SessionObjectFactory());
  if (!factory) throw Exception("No conversion session factory");
  return *factory;
}

void ShowError(TMainWindow& window, const std::exception& e) {
  Prompter().Error(&window, AppTitle(), QString::fromStdString(e.what()));
}

// Runs a wizard of the type, fresh (file empty) or from the file, modally.
void RunWizard(TMainWindow& window, const std::string& type, const std::string& file) {
  // The trees' reads end before the wizard reads the same connections.
  window.WaitIdle();
  try {
    if (!file.empty()) {
      // A session of another kind would be read into the wrong models:
      // the file's own kind is checked first (its type is read as a run
      // reads it, with that reader's errors for a file that is no session).
      const std::string held = SessionFactory().LoadSession(file)->ConvertTypeOptions().ConvertType;
      if (held != type) {
        const TWizardAction* heldAction = ActionOf(held);
        const TWizardAction* wanted = ActionOf(type);
        throw Exception("The session file \"" + file + "\" holds a " +
                        (heldAction ? heldAction->Caption : held.c_str()) + " session, not a " +
                        (wanted ? wanted->Caption : type.c_str()) + " session.");
      }
    }
    std::unique_ptr<TConvertWizard> wizard =
        NewWizard(type, SessionFactory(), TConvertApp::ConvertApp().SessionManager(), &window);
    if (file.empty())
      wizard->ShowFresh();
    else
      wizard->ShowSession(file);
  } catch (const std::exception& e) {
    ShowError(window, e);
  }
  window.raise();
  window.activateWindow();
}

void OpenSession(TMainWindow& window, const TWizardAction& a) {
  const QString file =
      Prompter().OpenFileName(&window, QStringLiteral("Open Session File"), QString(), QString::fromLatin1(a.Filter));
  if (!file.isEmpty()) RunWizard(window, a.Type, file.toStdString());
}

// "Create Table" on a tree: the dialog on that side's connection (the tree
// refreshes itself afterwards).
void CreateTable(TMainWindow& window, TDBObjectFactory& factory) {
  window.WaitIdle();
  try {
    CreateTableOn(&window, factory);
  } catch (const std::exception& e) {
    ShowError(window, e);
  }
}

// "View Table Struct": the dialog read-only, filled from the table.
void ShowTableStruct(TMainWindow& window, TDBObjectFactory& factory, const QString& schema, const QString& table) {
  window.WaitIdle();
  try {
    ViewTableStruct(&window, factory, schema.toStdString(), table.toStdString());
  } catch (const std::exception& e) {
    ShowError(window, e);
  }
}

void ShowStartDialog(TMainWindow& window) {
  if (!window.IsLoggedOn()) return;
  TStartTaskChoice choice;
  {
    TStartTaskDlg dialog(&window);
    RunModal(dialog);
    choice = dialog.Choice();
  }
  // The dialog is gone before the wizard opens, so it never stays under it.
  const TWizardAction* a = ActionOf(choice.ConvertType);
  if (!a) return;
  switch (choice.What) {
    case TStartTaskChoice::NewWizard:
      RunWizard(window, a->Type, {});
      break;
    case TStartTaskChoice::OpenSession:
      OpenSession(window, *a);
      break;
    case TStartTaskChoice::OpenFile:
      RunWizard(window, a->Type, choice.File);
      break;
    case TStartTaskChoice::None:
      break;
  }
}

void Wire(TMainWindow& window) {
  new TMainWindowWizardHost(window);
  for (const TWizardAction& a : kWizardActions) {
    if (QAction* fresh = window.Action(QString::fromLatin1(a.Fresh)))
      QObject::connect(fresh, &QAction::triggered, &window, [&window, a] { RunWizard(window, a.Type, {}); });
    if (QAction* session = window.Action(QString::fromLatin1(a.Session)))
      QObject::connect(session, &QAction::triggered, &window, [&window, a] { OpenSession(window, a); });
  }
  if (QToolButton* tasks = window.ToolButton(QStringLiteral("btnTaskList")))
    QObject::connect(tasks, &QToolButton::clicked, &window, [&window] { ShowStartDialog(window); });
  // Once per run, after the logon the window asks for when it first shows.
  auto launcher = std::make_shared<TStartTaskLauncher>();
  QObject::connect(&window, &TMainWindow::Started, &window, [&window, launcher] {
    if (window.IsLoggedOn() && launcher->ShowAtStart()) ShowStartDialog(window);
  });
  for (TDBObjectView* tree : {&window.SourceTree(), &window.TargetTree()}) {
    tree->OnCreateTable = [&window](TDBObjectFactory& f) { CreateTable(window, f); };
    tree->OnViewTableStruct = [&window](TDBObjectFactory& f, const QString& schema, const QString& table) {
      ShowTableStruct(window, f, schema, table);
    };
  }
}

}  // namespace

VELMORA_MAIN_WINDOW_EXTENSION(wizards, "wizards", Wire);

}  // namespace velmora
