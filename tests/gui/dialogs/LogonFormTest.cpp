// The logon forms of the four kinds: validation texts and the field that
// gets the focus, the DB2 protocol rule, SQL Server's authentication and
// first-start server, the two-page dialog's "Ok", connecting to a real
// SQLite file and remembering the logon by role.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "GuiAppFixture.h"
#include "RecordingPrompter.h"
#include "dbaccess/DBLogon.h"
#include "dbaccess/DBObjectFactory.h"
#include "base/SettingsStore.h"
#include "dbaccess/dialogs/ConfigCliDlg.h"
#include "dbaccess/dialogs/DBLogonForm.h"
#include "dbaccess/dialogs/DBLogonPage.h"
#include "dbaccess/dialogs/DBTransferLogonForm.h"
#include "dbaccess/dialogs/QtUserInterfaces.h"
#include "dbaccess/odbc/Environment.h"

namespace velmora {
namespace {

using test::WaitUntil;

// Fixture that builds one logon form at a time. Make replaces the pair, so each table row or block
// below starts from a fresh form that holds its kind's defaults.
class LogonFormTest : public test::GuiAppTest {
 public:
  // Declared before Form. Members are destroyed in reverse order, so at the fixture's end the form
  // goes first, while the logon it was built over still exists.
  std::unique_ptr<TDBLogon> Logon;
  std::unique_ptr<TDBLogonForm> Form;
  // The target flag chooses both the role name ("Dest" or "Source") and the target-side form. The
  // form is shown, activated and given one pass of the event loop so that focus changes and
  // visibility are settled before a test reads them.
  void Make(const std::string& kind, bool target = false) {
    Logon = TDBObjectFactory::CreateLogon(kind);
    Form = CreateLogonForm(*Logon, target ? "Dest" : "Source", nullptr, target);
    Form->show();
    Form->activateWindow();
    QApplication::processEvents();
  }
  // Looks a child up by its objectName. A missing widget records a non-fatal failure that names
  // it, and the call still returns nullptr.
  template <class T>
  T* Find(const char* name) {
    T* w = Form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Tries a line edit first, then a combo box; on an editable combo box setCurrentText sets the
  // typed text. A name that matches neither records a failure, so a misspelt field in a case table
  // shows up instead of passing silently.
  void Set(const char* name, const QString& text) {
    if (auto* e = Form->findChild<QLineEdit*>(QString::fromLatin1(name)))
      e->setText(text);
    else if (auto* c = Form->findChild<QComboBox*>(QString::fromLatin1(name)))
      c->setCurrentText(text);
    else
      ADD_FAILURE() << "no field " << name;
  }
};

// One validation row: a label, the kind passed to Make, changes to that kind's defaults, the
// expected warning (nullptr when the input should pass), and the objectName that should get the
// focus.
struct TValidationCase {
  const char* Name;
  const char* Kind;
  // Runs on the fixture after Make, so it reaches the fields through Set and Find.
  std::function<void(LogonFormTest&)> Fill;
  const char* Message;  // nullptr: valid
  const char* Focus;
};

TEST_F(LogonFormTest, ValidationSaysWhatIsMissingAndFocusesIt) {
  // The rows show the order of the checks. "db2 no host" and "db2 no port" leave Username empty,
  // yet report Hostname and Port, so those two come first. The database row fills Username so that
  // Database is the first missing field. The defaults row reports Username because the kind
  // prefills host, port and database.
  const TValidationCase cases[] = {
      {"db2 defaults", "DB2", [](LogonFormTest&) {}, "Please input Username.", "edtUsername"},
      {"db2 no host", "DB2", [](LogonFormTest& t) { t.Set("edtHostname", " "); }, "Please input Hostname.",
       "edtHostname"},
      {"db2 no port", "DB2", [](LogonFormTest& t) { t.Set("edtPort", ""); }, "Please input Port.", "edtPort"},
      {"db2 no database", "DB2",
       [](LogonFormTest& t) {
         // Database is emptied and Username is filled, so Database is the first field left empty.
         t.Set("cbbDatabase", "");
         t.Set("edtUsername", "joe");
       },
       "Please input Database.", "cbbDatabase"},
      {"db2 no password", "DB2", [](LogonFormTest& t) { t.Set("edtUsername", "joe"); }, "Please input edtPassword.",
       "edtPassword"},
      {"db2 standard needs no host", "DB2",
       [](LogonFormTest& t) {
         // With the Standard protocol, Hostname and Port are cleared and the input still passes,
         // because only TCP/IP needs them.
         t.Find<QRadioButton>("rbStandard")->setChecked(true);
         t.Set("edtHostname", "");
         t.Set("edtPort", "");
         t.Set("edtUsername", "joe");
         t.Set("edtPassword", "pw");
       },
       nullptr, nullptr},
      {"mssql no server", "MsSql", [](LogonFormTest& t) { t.Set("edtServer", ""); }, "Please input Server.",
       "edtServer"},
      {"sqlite no file", "Sqlite", [](LogonFormTest& t) { t.Set("edtDatabase", ""); }, "Please input Database file.",
       "edtDatabase"},
      {"postgres no server", "Postgres", [](LogonFormTest& t) { t.Set("edtServer", ""); }, "Please input Server.",
       "edtServer"},
      {"postgres no user", "Postgres", [](LogonFormTest& t) { t.Set("edtUsername", ""); }, "Please input Username.",
       "edtUsername"},
  };
  // SCOPED_TRACE puts the row's label on any failure from this iteration.
  for (const TValidationCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A recorder per row: while it lives, messages go to its Shown list instead of dialogs, so
    // each row sees only its own warning.
    test::TRecordingPrompter prompter;
    Make(c.Kind);
    c.Fill(*this);
    // On failure, ValidateInput warns and moves the focus. The following processEvents delivers
    // the focus change before focusWidget is read.
    const bool valid = Form->ValidateInput();
    QApplication::processEvents();
    // A valid row must also have shown no message at all.
    if (!c.Message) {
      EXPECT_TRUE(valid);
      EXPECT_TRUE(prompter.Shown.isEmpty());
      continue;
    }
    EXPECT_FALSE(valid);
    // The recorder writes each message as "<kind>: <title>: <text>", so a validation warning reads
    // "warning: Velmora: Please input ...".
    EXPECT_EQ(prompter.Last(), QStringLiteral("warning: Velmora: ") + QString::fromLatin1(c.Message));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // An editable combo box gives the focus to its line edit.
    if (focus->objectName().isEmpty() && focus->parentWidget()) focus = focus->parentWidget();
    EXPECT_EQ(focus->objectName(), QString::fromLatin1(c.Focus));
  }
}

// Each Make throws the previous form away, so each block checks the defaults of a freshly built
// form of one kind.
TEST_F(LogonFormTest, CaptionsAndDefaultsPerKind) {
  Make("DB2");
  EXPECT_EQ(Find<QLineEdit>("edtHostname")->text(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(Find<QLineEdit>("edtPort")->text(), QStringLiteral("50000"));
  EXPECT_EQ(Find<QComboBox>("cbbDatabase")->currentText(), QStringLiteral("sample"));
  EXPECT_TRUE(Find<QCheckBox>("chkUseUnicode")->isChecked());
  EXPECT_EQ(Find<QLineEdit>("edtPassword")->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Find<QLabel>("lblConnect")->text(), QStringLiteral("Not Connected."));
  // "Standard" hides Hostname and Port.
  Find<QRadioButton>("rbStandard")->setChecked(true);
  // isVisibleTo(Form) asks whether the field would show together with the form, so the result does
  // not depend on the window being on screen.
  EXPECT_FALSE(Find<QLineEdit>("edtHostname")->isVisibleTo(Form.get()));
  EXPECT_FALSE(Find<QLineEdit>("edtPort")->isVisibleTo(Form.get()));
  // Going back to TCP/IP shows Hostname again.
  Find<QRadioButton>("rbTCPIP")->setChecked(true);
  EXPECT_TRUE(Find<QLineEdit>("edtHostname")->isVisibleTo(Form.get()));

  // SQL Server on a first start: "localhost"; Windows authentication first,
  // which disables user and password.
  Make("MsSql");
  EXPECT_EQ(Find<QLineEdit>("edtServer")->text(), QStringLiteral("localhost"));
  EXPECT_EQ(Find<QLineEdit>("edtPort")->text(), QStringLiteral("1433"));
  // At index 0, Windows Authentication disables the username, password and save-password box.
  auto* auth = Find<QComboBox>("cbbAuthentication");
  EXPECT_EQ(auth->currentText(), QStringLiteral("Windows Authentication"));
  EXPECT_FALSE(Find<QLineEdit>("edtUsername")->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>("edtPassword")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("chkSavePassword")->isEnabled());
  // Index 1 is the other authentication choice. Only the username's enabled state is checked after
  // the switch.
  auth->setCurrentIndex(1);
  EXPECT_TRUE(Find<QLineEdit>("edtUsername")->isEnabled());
  EXPECT_EQ(Find<QComboBox>("cbbDatabase")->currentText(), QStringLiteral("master"));

  // SQLite offers "Create if missing" on the target side only.
  Make("Sqlite", false);
  // On the source side the check box is not built at all, so findChild finds nothing; a hidden box
  // would still be found.
  EXPECT_EQ(Form->findChild<QCheckBox*>(QStringLiteral("chkCreateIfMissing")), nullptr);
  Make("Sqlite", true);
  EXPECT_NE(Form->findChild<QCheckBox*>(QStringLiteral("chkCreateIfMissing")), nullptr);

  // Every kind has the SSH part and the use modes.
  for (const char* kind : {"DB2", "MsSql", "Sqlite", "Postgres"}) {
    SCOPED_TRACE(kind);
    Make(kind);
    EXPECT_NE(Form->findChild<QWidget*>(QStringLiteral("chkUseSSH")), nullptr);
    EXPECT_NE(Form->findChild<QLineEdit*>(QStringLiteral("edtSSHHost")), nullptr);
    // In config mode the connect button reads "Test Connection" and the status label is emptied.
    // The text is read through the "text" property, so the check works whatever button class
    // btnConnect is.
    Form->SetFormUseMode(fumConfig);
    EXPECT_EQ(Find<QWidget>("btnConnect")->property("text").toString(), QStringLiteral("Test Connection"));
    EXPECT_EQ(Find<QLabel>("lblConnect")->text(), QString());
    // In switch-logon mode both the connect button and its status are hidden.
    Form->SetFormUseMode(fumSwitchLogon);
    EXPECT_FALSE(Find<QWidget>("btnConnect")->isVisibleTo(Form.get()));
    EXPECT_FALSE(Find<QWidget>("lblConnect")->isVisibleTo(Form.get()));
  }
}

// Connect runs asynchronously. Straight after the call the status reads "Connecting ..." and
// Connecting() stays true until the worker ends; WaitUntil keeps the event loop going until then.
TEST_F(LogonFormTest, ConnectsOnAWorkerAndRemembersTheLogonByRole) {
  const std::string file = SampleCopy();
  // Makes the source side's logon a Sqlite one, so the form built over it has the edtDatabase file
  // field.
  App().SetSourceDBType("Sqlite");
  test::TRecordingPrompter prompter;
  {
    auto form = CreateLogonForm(Side(true).GetLogon(), "Source", nullptr, false);
    form->findChild<QLineEdit*>(QStringLiteral("edtDatabase"))->setText(QString::fromStdString(file));
    form->Connect();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Connecting ..."));
    ASSERT_TRUE(WaitUntil([&]() { return !form->Connecting(); }));
    EXPECT_TRUE(Side(true).GetConnection().Connected());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Connected."));
  }
  // Logging off leaves the side disconnected. That way the later check that a failed connect
  // leaves no connection means something.
  Side(true).GetLogon().Logoff();
  // A new form shows the logon remembered for the role.
  auto again = CreateLogonForm(Side(true).GetLogon(), "Source", nullptr, false);
  EXPECT_EQ(again->findChild<QLineEdit*>(QStringLiteral("edtDatabase"))->text(), QString::fromStdString(file));
  // The recent-databases list holds at least the file just used.
  EXPECT_GE(again->findChild<QComboBox*>(QStringLiteral("cbbRecentDatabases"))->count(), 1);

  // A file that is not there: "Cannot Connect." and the driver's error.
  again->findChild<QLineEdit*>(QStringLiteral("edtDatabase"))->setText(QString::fromStdString(Dir.File("none.sqlite")));
  // The file named here is never created, so the worker's connect fails. The form shows "Cannot
  // Connect.", the driver's error comes as an "error" prompt, and the side stays disconnected.
  again->Connect();
  ASSERT_TRUE(WaitUntil([&]() { return !again->Connecting(); }));
  EXPECT_EQ(again->StatusText(), QStringLiteral("Cannot Connect."));
  EXPECT_TRUE(prompter.Last().startsWith(QStringLiteral("error: Velmora: ")));
  EXPECT_FALSE(Side(true).GetConnection().Connected());
}

// Only the target is logged on, and the source kind is set to Sqlite, so the tabs read "<kind
// name> (Source)" and "<kind name> (Target)".
TEST_F(LogonFormTest, TransferDialogOkAsksForTheSideNotLoggedOn) {
  LogonSqlite(false, SampleCopy());
  App().SetSourceDBType("Sqlite");
  test::TRecordingPrompter prompter;
  TDBTransferLogonForm dlg(nullptr, nullptr);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Velmora Logon"));
  EXPECT_EQ(dlg.Pages().tabText(0), QStringLiteral("SQLite (Source)"));
  EXPECT_EQ(dlg.Pages().tabText(1), QStringLiteral("SQLite (Target)"));
  // The test starts on the target page so that it shows Ok moving the current page back to the
  // side that is not logged on. It also shows the help topic following the current page's kind.
  dlg.Pages().setCurrentIndex(1);
  dlg.Ok();
  EXPECT_EQ(dlg.Pages().currentIndex(), 0);
  EXPECT_EQ(prompter.Last(), QStringLiteral("info: Velmora: Please log on to source SQLite"));
  EXPECT_EQ(dlg.HelpTopic(), QStringLiteral("logon/sqlite_logon.html"));
}

// A fresh application starts with DB2 as source and SQL Server as target. SetKind takes the
// display name "PostgreSQL", stores the kind "Postgres" on the side, retitles the tab and swaps in
// the form whose objectName is TPostgresLogonForm.
TEST_F(LogonFormTest, DatabaseTypeSwitchesTheSideAndIsRemembered) {
  TDBTransferLogonForm dlg(nullptr, nullptr);
  EXPECT_EQ(dlg.Pages().tabText(0), QStringLiteral("DB2 (Source)"));
  EXPECT_EQ(dlg.Pages().tabText(1), QStringLiteral("SQL Server (Target)"));
  ASSERT_TRUE(dlg.TargetPage().SetKind(QStringLiteral("PostgreSQL")));
  EXPECT_EQ(Side(false).GetKind(), "Postgres");
  EXPECT_EQ(dlg.Pages().tabText(1), QStringLiteral("PostgreSQL (Target)"));
  EXPECT_EQ(dlg.TargetPage().Form()->objectName(), QStringLiteral("TPostgresLogonForm"));
  // A new application object starts with the defaults; the remembered
  // choice is applied at start.
  TVelmora::FreeInstance();
  TVelmora::Instance();
  EXPECT_EQ(Side(false).GetKind(), "MsSql");
  ApplyRememberedDBTypes();
  EXPECT_EQ(Side(false).GetKind(), "Postgres");
  EXPECT_EQ(Side(true).GetKind(), "DB2");
}

// The dialog is shown and activated so that hasFocus can hold after a refused Apply.
TEST_F(LogonFormTest, ConfigCliDriverRecordsTheLibraryInTheProgramsOwnDriverList) {
  test::TRecordingPrompter prompter;
  TConfigCliDlg dlg;
  dlg.show();
  dlg.activateWindow();
  QApplication::processEvents();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Configure DB2 CLI Driver"));
  const char* const path = std::getenv("PATH");
  // A folder of blanks counts as empty: Apply refuses it with a warning and focuses the folder
  // edit.
  dlg.FolderEdit().setText(QStringLiteral("  "));
  EXPECT_FALSE(dlg.Apply());
  EXPECT_EQ(prompter.Last(), QStringLiteral("warning: Velmora: Please enter DB2 CLI driver folder."));
  EXPECT_TRUE(dlg.FolderEdit().hasFocus());
  // A folder without the driver library is refused.
  dlg.FolderEdit().setText(QString::fromStdString(Dir.Path()));
  // The folder exists but has no lib/libdb2o.so, and the message names that missing path.
  EXPECT_FALSE(dlg.Apply());
  EXPECT_TRUE(prompter.Last().contains(QStringLiteral("lib/libdb2o.so\" is missing"))) << prompter.Last().toStdString();
  // With it: recorded, under the DB2 driver name.
  std::filesystem::create_directories(Dir.File("lib"));
  // An empty file of that name is enough for Apply to accept the folder.
  test::WriteFile(Dir.File("lib/libdb2o.so"), "");
  dlg.FolderEdit().setText(QString::fromStdString(Dir.Path()));
  ASSERT_TRUE(dlg.Apply()) << prompter.Last().toStdString();
  // The driver list must gain a section header and a Driver= line that holds the full path of the
  // library.
  const std::string list = test::ReadFile(odbc::UserDriverListFile());
  EXPECT_NE(list.find("[IBM DB2 ODBC DRIVER]"), std::string::npos) << list;
  EXPECT_NE(list.find("Driver=" + Dir.File("lib/libdb2o.so")), std::string::npos) << list;
  // The folder is also stored under the key CLIDriverFolder, and a new dialog reads it back into
  // its edit.
  EXPECT_EQ(ReadRegString("Software\\Quillbay\\DB2List", "CLIDriverFolder"), Dir.Path());
  EXPECT_EQ(std::getenv("PATH"), path);  // the PATH is left alone
  TConfigCliDlg again;
  EXPECT_EQ(again.FolderEdit().text(), QString::fromStdString(Dir.Path()));
}

// HostKeyQuestionText turns each "\r\n" into "\n". For example, "Fingerprint: SHA256:abc.\r\nKey
// length: 256 bits." becomes two lines joined by "\n".
TEST(HostKeyQuestionTest, ShowsTheFingerprintOnItsOwnLine) {
  EXPECT_EQ(HostKeyQuestionText("Fingerprint: SHA256:abc.\r\nKey length: 256 bits."),
            "Fingerprint: SHA256:abc.\nKey length: 256 bits.");
}

}  // namespace
}  // namespace velmora
