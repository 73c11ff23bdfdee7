// "Save Session" and "Create Batch File" as a person uses them: names typed
// into the edits, buttons pressed, messages answered by the recorder, the
// script shown in the program's own viewer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "ModalDriver.h"
#include "RecordingPrompter.h"
#include "batch/BatchFileCreator.h"
#include "batch/RunScript.h"
#include "batch/SessionManager.h"
#include "batch/SessionSaver.h"
#include "dbaccess/kinds/DB2DBLogonOption.h"
#include "dbaccess/kinds/MsSqlDBLogonOption.h"
#include "session/DBTransferSessionObjectFactory.h"
#include "support/TestEnv.h"
#include "ui/BatchFileDialog.h"
#include "ui/QtBatchUI.h"
#include "ui/SessionSaveDialog.h"
#include "ui/TextViewerDialog.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::ReadFile;
using test::TModalDriver;
using test::WriteFile;
using ::testing::HasSubstr;
using ::testing::Not;

// A query session as saving sees it; saving writes a small session file.
class TQuerySession : public TSessionToSave {
 public:
  // Empty until SaveToFile runs; after that, GetDisplayName shows this path instead of the
  // description.
  std::string File;
  // Never empty and always changed, so the save always goes ahead.
  bool IsEmpty() const override { return false; }
  bool IsChanged() override { return true; }
  std::string FileName() const override { return File; }
  // The "\r\n" in the description shows as two blanks in the save dialog's label: "...Query  To :
  // ...".
  std::string GetDescription() const override { return "From : DB: S, Query\r\nTo : DB: T, Table: dbo.t"; }
  std::string GetDisplayName() const override { return File.empty() ? GetDescription() : File; }
  // The filter has the form "<description>|<pattern>", here for *.ulq.
  std::string FileFilter() const override { return "Import From Query Session(*.ulq)|*.ulq"; }
  std::string DefaultExt() const override { return "ulq"; }
  // Writes a minimal session file with a [Load] section and remembers its path.
  void SaveToFile(const std::string& f) override {
    WriteFile(f, "[Load]\nConvertType=QueryToTable\n");
    File = f;
  }
};

// Dir comes first among the members, so it already exists when Program is built from it. Program
// is only written into scripts; these tests never run it.
class SaveAndBatchDialogs : public ::testing::Test {
 protected:
  test::ScopedTempDir Dir;
  test::TRecordingPrompter Prompts;
  TQtBatchUI Ui;
  std::string Program = Dir.File("bin/velmora");

  // SetUp makes the bin and docs folders that the dialogs and scripts refer to.
  void SetUp() override {
    fs::create_directories(Dir.File("bin"));
    fs::create_directories(Dir.File("docs"));
  }
  // A session file as the core writes it.
  std::string Session(const std::string& name) {
    // The file gets the [Load] section that makes it pass as a session file; missing parent
    // folders are created first.
    std::string path = Dir.File(name);
    fs::create_directories(fs::path(path).parent_path());
    WriteFile(path, "[Load]\nConvertType=TableToTable\n");
    return path;
  }
};

// What a name typed into "Save Session" becomes, and what is refused with
// which message; a refused name keeps the dialog open with the edit focused.
TEST_F(SaveAndBatchDialogs, SaveSessionNameRules) {
  // docs is the documents folder; a bare name is saved under docs/Velmora.
  const std::string docs = Dir.File("docs");
  fs::create_directories(Dir.File("my folder"));
  struct Case {
    const char* Label;
    std::string Typed, File, Message;
  };
  // A bare name is trimmed and its blanks become underscores, so "  night run  " is saved as
  // night_run.ulq; a name with its own extension keeps it. A path with a folder keeps its blanks
  // and only gains .ulq. A name of blanks is refused and left as typed. A missing folder is
  // refused, naming the file that could not be made.
  const Case cases[] = {
      {"bare name", "my session", docs + "/Velmora/my_session.ulq", ""},
      {"trimmed", "  night run  ", docs + "/Velmora/night_run.ulq", ""},
      {"own extension", "weekly.ula", docs + "/Velmora/weekly.ula", ""},
      {"folder keeps blanks", Dir.File("my folder/a b"), Dir.File("my folder/a b.ulq"), ""},
      {"empty", "   ", "   ", "Please choose/enter Sessoin file."},
      {"missing folder", Dir.File("no such/x"), Dir.File("no such/x.ulq"),
       "Can not create Session file \"" + Dir.File("no such/x.ulq") +
           "\": No such file or directory, please select another file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    // The recorder lives for the whole test, so it is cleared for each case.
    Prompts.Shown.clear();
    TSessionSaveDialogModel model(Ui, docs);
    // DefaultExt is the extension added to a typed name that has none.
    model.DefaultExt = "ulq";
    TSessionSaveDialog dialog(model);
    dialog.show();
    dialog.SessionFileEdit()->setText(QString::fromStdString(c.Typed));
    // Clicking OK runs the checks at once. Whether it succeeds or not, the edit is rewritten with
    // the file name it worked out.
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.SessionFileEdit()->text().toStdString(), c.File);
    if (c.Message.empty()) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_TRUE(model.Confirmed);
      EXPECT_TRUE(fs::is_regular_file(c.File));
      EXPECT_TRUE(Prompts.Shown.isEmpty()) << Prompts.Last().toStdString();
    } else {
      // A refused name keeps the dialog open and leaves the model unconfirmed.
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_FALSE(model.Confirmed);
      EXPECT_EQ(Prompts.Last().toStdString(), "info: Velmora: " + c.Message);
    }
  }
}

// "Save && Make Batch File" saves, then opens "Create Batch File" with the
// names derived from the session file; OK writes the script, says so, and
// shows it read-only in the program's own viewer.
TEST_F(SaveAndBatchDialogs, SaveAndMakeBatchFileGoesOnToTheScript) {
  // The creator has no logons, so the batch dialog shows no password note. SaveAs brings up three
  // modal dialogs in turn: save, batch file and viewer.
  TLogonBatchFileCreator creator(Ui, nullptr, nullptr);
  creator.Program = Program;
  TSessionManager manager(Ui, &creator);
  manager.SetDocumentsFolder(Dir.File("docs"));
  TQuerySession session;
  // The folder name holds an apostrophe, a percent sign and double quotes, so the shell quoting in
  // the script is really put to work.
  const std::string folder = Dir.File("x.ulq.d/it's 100% \"odd\"");
  fs::create_directories(folder);

  // The driver is installed before SaveAs, so each modal dialog goes to the next queued step; when
  // the driver is destroyed, the earlier runner comes back.
  TModalDriver driver;
  driver.Steps.push_back(TModalDriver::On<TSessionSaveDialog>([&](TSessionSaveDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Save Session");
    EXPECT_EQ(d.findChild<QLabel*>("lblSessionDesc")->text(),
              "Save Session (From : DB: S, Query  To : DB: T, Table: dbo.t)");
    EXPECT_EQ(d.SaveAndMakeBatchButton()->text(), "Save && Make Batch File");  // shows as one "&"
    d.SessionFileEdit()->setText(QString::fromStdString(folder + "/nightly"));
    d.SaveAndMakeBatchButton()->click();
  }));
  driver.Steps.push_back(TModalDriver::On<TBatchFileDialog>([&](TBatchFileDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Create Batch File");
    // The names come from the saved session file: the .ulq file itself, and the same stem with
    // .log and with .sh.
    EXPECT_EQ(d.SessionFileEdit()->text().toStdString(), folder + "/nightly.ulq");
    EXPECT_EQ(d.LogFileEdit()->text().toStdString(), folder + "/nightly.log");
    EXPECT_EQ(d.BatchFileEdit()->text().toStdString(), folder + "/nightly.sh");
    EXPECT_FALSE(d.PasswordNoteLabel()->isVisibleTo(&d));  // no logons, nothing to say
    d.OkButton()->click();
  }));
  QString viewed;
  driver.Steps.push_back(TModalDriver::On<TTextViewerDialog>([&](TTextViewerDialog& d) {
    EXPECT_TRUE(d.Viewer()->isReadOnly());
    EXPECT_EQ(d.windowTitle().toStdString(), folder + "/nightly.sh");
    viewed = d.Viewer()->toPlainText();
  }));

  // An empty queue afterwards shows that all three dialogs came, in order.
  EXPECT_TRUE(manager.SaveAs(session));
  EXPECT_TRUE(driver.Steps.empty());
  const std::string script = folder + "/nightly.sh";
  // The awkward folder arrives in the script as single-quoted shell words.
  const std::string quoted = Dir.File("x.ulq.d/it'\\''s 100% \"odd\"");
  // Each argument is one single-quoted word. The run's end time and exit status are first written
  // to a .tmp file, then moved onto "<script>.last-run", and the script exits with the run's
  // status.
  EXPECT_EQ(ReadFile(script),
            "#!/bin/sh\n"
            "# velmora run script: runs a saved session without a window and leaves the end time and\n"
            "# exit status of the run in \"<this script>.last-run\".\n"
            "'" +
                Program + "' 'session=" + quoted + "/nightly.ulq' 'logfile=" + quoted +
                "/nightly.log'\n"
                "status=$?\n"
                "printf '%s %s\\n' \"$(date +%s)\" \"$status\" >\"$0.last-run.tmp\" 2>/dev/null &&\n"
                "  mv -f \"$0.last-run.tmp\" \"$0.last-run\" 2>/dev/null\n"
                "exit \"$status\"\n");
  EXPECT_EQ(viewed.toStdString(), ReadFile(script));
  // Creating the script gives exactly one message, which names the script.
  EXPECT_EQ(Prompts.Shown, QStringList{"info: Velmora: File " + QString::fromStdString(script) + " Created."});
}

// Every refusal of "Create Batch File" keeps it open with its message and
// writes nothing; relative names are made absolute in the edits.
TEST_F(SaveAndBatchDialogs, CreateBatchFileValidation) {
  // s passes as a session file. text has a [Load] section but a .txt extension, and probe has a
  // session extension but no [Load] section.
  const std::string s = Session("s.uld");
  const std::string text = Session("notes.txt"), probe = Dir.File("probe.ulq");
  WriteFile(probe, "\n");
  TDBTransferSessionObjectFactory factory;
  struct Case {
    std::string Session, Log, Script, Message;
  };
  // Each row is correct in everything checked before its own fault. The order is: empty names,
  // then names that clash, then the session file's existence, its extension and its content, and
  // last the log folder.
  const Case cases[] = {
      {"", "l.log", "b.sh", "Please enter sessoin file name."},
      {s, " ", "b.sh", "Please enter log file name."},
      {s, Dir.File("s.log"), "", "Please enter batch file name."},
      {s, s, Dir.File("s.sh"), "The log file must not be the session file: \"" + s + "\"."},
      {s, Dir.File("s.log"), s, "The batch file must not be the session file: \"" + s + "\"."},
      {s, Dir.File("s.log"), Dir.File("s.log"),
       "The batch file must not be the log file: \"" + Dir.File("s.log") + "\"."},
      {Dir.File("gone.uld"), Dir.File("s.log"), Dir.File("s.sh"),
       "The session file \"" + Dir.File("gone.uld") + "\" does not exist."},
      {text, Dir.File("s.log"), Dir.File("s.sh"),
       "The file \"" + text + "\" is not a session file: \".txt\" is no session file's extension."},
      {probe, Dir.File("s.log"), Dir.File("s.sh"),
       "The file \"" + probe + "\" is not a session file: it holds no [Load] section."},
      {s, Dir.File("nodir/s.log"), Dir.File("s.sh"),
       "The folder of the log file does not exist: \"" + Dir.File("nodir") + "\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    TBatchFileDialogModel model(Ui, nullptr, nullptr);
    model.Options.SessionFactory = &factory;
    model.Options.Program = Program;
    TBatchFileDialog dialog(model);
    dialog.show();
    dialog.SessionFileEdit()->setText(QString::fromStdString(c.Session));
    dialog.LogFileEdit()->setText(QString::fromStdString(c.Log));
    dialog.BatchFileEdit()->setText(QString::fromStdString(c.Script));
    // The same checks guard the schedule button. Every refusal keeps the dialog open and sets
    // nothing as created.
    dialog.ScheduleButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(model.Created);
    EXPECT_EQ(Prompts.Last().toStdString(), "info: Velmora: " + c.Message);
  }
  // No case wrote the script.
  EXPECT_FALSE(fs::exists(Dir.File("s.sh")));

  // Relative names are taken from the current folder and shown absolute.
  const fs::path cwd = fs::current_path();
  fs::current_path(Dir.Path());
  TBatchFileDialogModel model(Ui, nullptr, nullptr);
  model.Options.Program = Program;
  TBatchFileDialog dialog(model);
  dialog.SessionFileEdit()->setText("s.uld");
  // The trailing blank is trimmed, and "./logs/../s.log" becomes Dir's s.log, although no logs
  // folder exists.
  dialog.LogFileEdit()->setText("./logs/../s.log ");
  dialog.BatchFileEdit()->setText("s.sh");
  TModalDriver driver;
  // OK opens the viewer modally, and this step just returns its result.
  driver.Steps.push_back([](QDialog& d) { return d.result(); });  // the viewer
  dialog.OkButton()->click();
  fs::current_path(cwd);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.LogFileEdit()->text().toStdString(), Dir.File("s.log"));
  EXPECT_EQ(dialog.BatchFileEdit()->text().toStdString(), Dir.File("s.sh"));
  EXPECT_THAT(ReadFile(Dir.File("s.sh")), HasSubstr("'session=" + s + "' 'logfile=" + Dir.File("s.log") + "'"));
  // Only the viewer went through the modal runner; the batch dialog itself was used directly.
  EXPECT_EQ(driver.Shown, QStringList{"TextViewerDlg"});
}

// The panels show each side's kind and its option text with every password
// as "******"; the dialog says what the session file will hold, and the
// session file is narrowed to its owner.
TEST_F(SaveAndBatchDialogs, PanelsMaskPasswordsAndTellWhatTheFileHolds) {
  // The passwords hold a double quote, a dollar sign and an apostrophe, so masking is checked on
  // text that needs quoting.
  TDB2DBLogonOption source;
  source.Username = "db2inst1";
  source.Password = "s3cr\"et $x";
  source.Database = "SAMPLE";
  source.Hostname = "db2.example.org";
  TMsSqlDBLogonOption dest;
  dest.Server = "sql.example.org";
  dest.Database = "Target";
  dest.Username = "sa";
  dest.Password = "p@ss'word";
  TLogonBatchFileCreator creator(Ui, &source, &dest);
  creator.Program = Program;
  // The session is created readable by others first, so the later 0600 check shows that the
  // creator narrows it.
  const std::string s = Session("nightly.uld");
  ::chmod(s.c_str(), 0644);

  TModalDriver driver;
  driver.Steps.push_back(TModalDriver::On<TBatchFileDialog>([&](TBatchFileDialog& d) {
    EXPECT_EQ(d.findChild<QLabel*>("lblSourceDBType")->text(), "DB2 (Source DB)");
    EXPECT_EQ(d.findChild<QLabel*>("lblDestDBType")->text(), "SQL Server (Target DB)");
    const QString src = d.findChild<QLabel*>("lblSourceDBOptionString")->text();
    const QString dst = d.findChild<QLabel*>("lblDestDBOptionString")->text();
    // Each password shows as "******". The DB2 string's db2_server carries the Database value
    // SAMPLE, and the SQL Server string's mssql_server carries the Server.
    EXPECT_THAT(src.toStdString(), HasSubstr(" db2_password=\"******\" db2_server=\"SAMPLE\""));
    EXPECT_THAT(dst.toStdString(), HasSubstr(" mssql_password=\"******\" mssql_server=\"sql.example.org\""));
    for (const QString& t : {src, dst}) {
      EXPECT_THAT(t.toStdString(), Not(HasSubstr("s3cr")));
      EXPECT_THAT(t.toStdString(), Not(HasSubstr("p@ss")));
    }
    EXPECT_EQ(d.PasswordNoteLabel()->text(),
              "The session file is written readable by you alone; it will hold the logon options and the password "
              "enciphered (hidden from a casual reader, not from anyone who has this program).");
    // Unchecking the box changes the note: the run is then told to take the passwords from the two
    // environment variables.
    d.SavePasswordsBox()->setChecked(false);
    EXPECT_EQ(d.PasswordNoteLabel()->text(),
              "The session file is written readable by you alone; it will hold the logon options without the "
              "password: the run takes it from VELMORA_SOURCE_PASSWORD / VELMORA_DEST_PASSWORD in its environment.");
    d.OkButton()->click();
  }));
  driver.Steps.push_back([](QDialog& d) { return d.result(); });  // the viewer
  // After OK, the viewer step returns its result and ExecuteForSession reports success.
  EXPECT_TRUE(creator.ExecuteForSession(s));
  struct stat st {};
  ASSERT_EQ(::stat(s.c_str(), &st), 0);
  // Only the permission bits are compared: 0600, read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The session gains a [SourceDB] section without the plain password, and the script does not
  // contain the word "password" at all.
  EXPECT_THAT(ReadFile(s), HasSubstr("[SourceDB]"));
  EXPECT_THAT(ReadFile(s), Not(HasSubstr("s3cr")));
  EXPECT_THAT(ReadFile(Dir.File("nightly.sh")), Not(HasSubstr("password")));
}

}  // namespace
}  // namespace velmora
