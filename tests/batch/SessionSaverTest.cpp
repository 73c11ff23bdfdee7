/*
 * Tests saving a session and going on from it to the run-script dialog. TScriptedUI plays the
 * user: each dialog's model is handed to a callback that sets fields and presses buttons, while
 * every message, question, opened file and task list is recorded for the checks.
 * TSessionManager::SaveAs shows the save dialog, whose model checks the typed name with
 * CheckSessionFileName and saves. When a TLogonBatchFileCreator is attached, SaveAndMakeBatch
 * continues into that creator's dialog, where OK validates and writes the script. The last test
 * saves a session made by the real factory, with the settings file redirected through an
 * environment variable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "base/Exception.h"
#include "batch/BatchFileCreator.h"
#include "batch/BatchUI.h"
#include "batch/RunScript.h"
#include "batch/SessionManager.h"
#include "batch/SessionSaver.h"
#include "session/ConvertSession.h"
#include "session/DBTransferSessionObjectFactory.h"
#include "session/SessionClassInit.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::ReadFile;
using test::WriteFile;

// Stands in for the dialogs: each dialog runs a scripted callback that plays
// the user's part, and everything shown is recorded.
class TScriptedUI : public TBatchUI {
 public:
  // Messages come from ShowMessage, Questions from Confirm, Opened from OpenTextFile and TaskLists
  // from ShowTaskList, each in call order.
  std::vector<std::string> Messages, Questions, Opened, TaskLists;
  // Every Confirm returns this same answer, so a test flips it between calls to take the yes or
  // the no path.
  bool Answer = true;
  // When a callback is unset, the dialog returns with its model untouched, which the code under
  // test treats as a cancel.
  std::function<void(TSessionSaveDialogModel&)> OnSave;
  std::function<void(TBatchFileDialogModel&)> OnBatch;

  bool Confirm(const std::string& text) override {
    Questions.push_back(text);
    return Answer;
  }
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  void ShowSaveDialog(TSessionSaveDialogModel& m) override {
    if (OnSave) OnSave(m);
  }
  void ShowBatchDialog(TBatchFileDialogModel& m) override {
    if (OnBatch) OnBatch(m);
  }
  void OpenTextFile(const std::string& path) override { Opened.push_back(path); }
  void ShowTaskList(const std::string& program) override { TaskLists.push_back(program); }
};

// A query session as saving sees it.
class TFakeSession : public TSessionToSave {
 public:
  std::string File;
  bool Empty = false, Changed = true;
  std::vector<std::string> SavedTo;
  bool IsEmpty() const override { return Empty; }
  bool IsChanged() override { return Changed; }
  std::string FileName() const override { return File; }
  // The CR LF between the two halves is kept here so the save dialog's label can be checked for
  // how it flattens the line break.
  std::string GetDescription() const override { return "From : DB: S, Query\r\nTo : DB: T, Table: dbo.t"; }
  std::string GetDisplayName() const override { return File.empty() ? GetDescription() : File; }
  std::string FileFilter() const override { return "Import From Query Session(*.ulq)|*.ulq"; }
  std::string DefaultExt() const override { return "ulq"; }
  // Each save is recorded and writes a minimal session holding a [Load] section, so later steps
  // see a real session file.
  void SaveToFile(const std::string& f) override {
    File = f;
    SavedTo.push_back(f);
    WriteFile(f, "[Load]\nConvertType=QueryToTable\n");
  }
};

class SessionSaverTest : public ::testing::Test {
 protected:
  test::ScopedTempDir Dir;
  TScriptedUI Ui;
  TFakeSession Session;
};

// CheckSessionFileName trims the name and appends the extension when it is missing. A bare name
// goes under docs/Velmora with blanks turned into underscores, while a name that includes a folder
// keeps its blanks. It creates the file to prove the name can be written, leaves an existing file
// unchanged, and refuses a blank name, leaving that name as typed.
TEST_F(SessionSaverTest, FileNameCheck) {
  const std::string docs = Dir.File("Documents");
  fs::create_directories(Dir.File("my dir"));
  WriteFile(Dir.File("existing.ulq"), "[Load]\nkeep=1\n");
  struct Case {
    std::string Typed, Final, Error;
  };
  const Case cases[] = {
      {"my session", docs + "/Velmora/my_session.ulq", ""},
      {"  a b.ulq  ", docs + "/Velmora/a_b.ulq", ""},
      {Dir.File("my dir/a b"), Dir.File("my dir/a b.ulq"), ""},  // blanks kept when a folder is given
      {Dir.File("x.uld.d/s"), Dir.File("x.uld.d/s.ulq"),
       "Can not create Session file \"" + Dir.File("x.uld.d/s.ulq") +
           "\": No such file or directory, please select another file."},
      {Dir.File("existing.ulq"), Dir.File("existing.ulq"), ""},
      {"", "", "Please choose/enter Sessoin file."},
      {" \t", " \t", "Please choose/enter Sessoin file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    std::string name = c.Typed, error;
    EXPECT_EQ(CheckSessionFileName(name, "ulq", docs, error), c.Error.empty());
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(name, c.Final);
  }
  // The file created by the check holds only a newline.
  EXPECT_EQ(ReadFile(docs + "/Velmora/my_session.ulq"), "\n");  // created to prove it can be written
  EXPECT_EQ(ReadFile(Dir.File("existing.ulq")), "[Load]\nkeep=1\n");
  fs::create_directory(Dir.File("folder.ulq"));
  std::string name = Dir.File("folder.ulq"), error;
  // A folder named like a session file fails the write check with the system's "Is a directory"
  // text.
  EXPECT_FALSE(CheckSessionFileName(name, "ulq", docs, error));  // a folder is no session file
  EXPECT_THAT(error, ::testing::HasSubstr("Is a directory, please select another file."));
}

// A question is asked only when the session is both non-empty and changed; the answer is then
// returned, and the question shows the display name after a CR LF.
TEST_F(SessionSaverTest, AskSaveChanged) {
  TSessionManager manager(Ui, nullptr);
  Session.Empty = true;
  EXPECT_FALSE(manager.AskSaveChanged(Session));
  Session.Empty = false, Session.Changed = false;
  EXPECT_FALSE(manager.AskSaveChanged(Session));
  EXPECT_TRUE(Ui.Questions.empty());
  Session.Changed = true, Session.File = "/s/a.ulq";
  Ui.Answer = false;
  EXPECT_FALSE(manager.AskSaveChanged(Session));
  Ui.Answer = true;
  EXPECT_TRUE(manager.AskSaveChanged(Session));
  EXPECT_EQ(Ui.Questions.back(), "Save changed session now?\r\n/s/a.ulq");
}

TEST_F(SessionSaverTest, SaveRefusesAnEmptyNameThenSaves) {
  TSessionManager manager(Ui, nullptr);
  manager.SetDocumentsFolder(Dir.Path());
  Ui.OnSave = [&](TSessionSaveDialogModel& m) {
    // The description's CR LF appears as two blanks in the label: "Query\r\nTo" becomes "Query
    // To".
    EXPECT_EQ(m.DescriptionLabel, "Save Session (From : DB: S, Query  To : DB: T, Table: dbo.t)");
    EXPECT_EQ(m.Filter, "Import From Query Session(*.ulq)|*.ulq");
    m.FileName = "";
    // OK with an empty name shows a message and keeps the dialog open, so the second OK in the
    // same dialog is the one that saves.
    EXPECT_FALSE(m.Ok());
    m.FileName = "my session";
    EXPECT_TRUE(m.Ok());
  };
  EXPECT_TRUE(manager.SaveAs(Session));
  EXPECT_EQ(Ui.Messages, std::vector<std::string>{"Please choose/enter Sessoin file."});
  EXPECT_EQ(Session.SavedTo, std::vector<std::string>{Dir.File("Velmora/my_session.ulq")});

  // A callback that presses nothing cancels: SaveAs returns false and nothing is saved, even for a
  // session that already has a file.
  Ui.OnSave = [](TSessionSaveDialogModel&) {};  // cancelled
  TFakeSession fresh;
  EXPECT_FALSE(manager.SaveAs(fresh));
  EXPECT_TRUE(fresh.SavedTo.empty());
  // Cancelled again, now that the session has a file: still no save.
  EXPECT_FALSE(manager.SaveAs(Session));
  EXPECT_EQ(Session.SavedTo.size(), 1u);
}

// A save that fails is said, is not reported as a save, and leaves no empty
// file behind that would pass for a session.
TEST_F(SessionSaverTest, FailedSaveIsShownAndLeavesNothing) {
  struct TFailingSession : TFakeSession {
    void SaveToFile(const std::string& f) override {
      throw Exception("Cannot write \"" + f + "\": No space left on device");
    }
  } failing;
  // The creator has no logons, so the batch step could only be reached through the save
  // succeeding.
  TLogonBatchFileCreator creator(Ui, nullptr, nullptr);
  TSessionManager manager(Ui, &creator);
  bool batchShown = false;
  std::vector<bool> created;
  Ui.OnBatch = [&](TBatchFileDialogModel&) { batchShown = true; };
  Ui.OnSave = [&](TSessionSaveDialogModel& m) {
    m.FileName = Dir.File("full.ulq");
    // SaveAndMakeBatch returns true here even though the save then throws; SaveAs still reports
    // false. CreatedFile records whether the name check created the file.
    EXPECT_TRUE(m.SaveAndMakeBatch());
    created.push_back(m.CreatedFile);
  };
  EXPECT_FALSE(manager.SaveAs(failing));
  // The file the check created for the failed save was removed afterwards.
  EXPECT_FALSE(fs::exists(Dir.File("full.ulq")));
  EXPECT_FALSE(batchShown);
  const std::string f = Dir.File("full.ulq");
  // The message wraps the exception's own text after the session file's name.
  EXPECT_EQ(Ui.Messages, std::vector<std::string>{"Can not save session file \"" + f + "\": Cannot write \"" + f +
                                                  "\": No space left on device"});
  // A file that was there before the dialog is not the check's to remove.
  WriteFile(f, "[Load]\nConvertType=QueryToTable\n");
  EXPECT_FALSE(manager.SaveAs(failing));
  EXPECT_EQ(ReadFile(f), "[Load]\nConvertType=QueryToTable\n");
  // The first attempt created the file and the second found it already there.
  EXPECT_EQ(created, (std::vector<bool>{true, false}));
}

// "Save && Make Batch File" goes on to the run-script dialog with every name
// filled in; OK there writes the script and opens it.
TEST_F(SessionSaverTest, SaveAndMakeBatchFileWritesTheScript) {
  // An explicit program path makes the expected script text predictable.
  const std::string program = Dir.File("velmora");
  TLogonBatchFileCreator creator(Ui, nullptr, nullptr);
  creator.Program = program;
  TSessionManager manager(Ui, &creator);
  // The folder's ".ulq.d" shows that deriving the log and script names replaces only the file's
  // own extension.
  const std::string folder = Dir.File("x.ulq.d");
  fs::create_directory(folder);
  Ui.OnSave = [&](TSessionSaveDialogModel& m) {
    m.FileName = folder + "/nightly";
    EXPECT_TRUE(m.SaveAndMakeBatch());
  };
  Ui.OnBatch = [&](TBatchFileDialogModel& m) {
    EXPECT_EQ(m.SessionFile, folder + "/nightly.ulq");
    EXPECT_EQ(m.LogFile, folder + "/nightly.log");
    EXPECT_EQ(m.BatchFile, folder + "/nightly.sh");
    // The creator has no logons, so the panels stay empty.
    EXPECT_EQ(m.SourceDBType, "");
    // OK validates, writes the script, reports it as created and opens it in the text viewer.
    EXPECT_TRUE(m.Ok());
  };
  EXPECT_TRUE(manager.SaveAs(Session));
  EXPECT_EQ(ReadFile(folder + "/nightly.sh"),
            RunScriptText(program, {"session=" + folder + "/nightly.ulq", "logfile=" + folder + "/nightly.log"}));
  EXPECT_EQ(Ui.Messages, std::vector<std::string>{"File " + folder + "/nightly.sh Created."});
  EXPECT_EQ(Ui.Opened, std::vector<std::string>{folder + "/nightly.sh"});
}

// Execute without a session opens the dialog with empty names. A failing button shows the Validate
// message and leaves the dialog open. CreateAndScheduleTask writes nothing until the input is
// valid; on success it shows the task list with the script path instead of opening the file.
TEST_F(SessionSaverTest, BatchDialogStaysOpenOnBadInputAndSchedules) {
  const std::string session = Dir.File("s.uld");
  WriteFile(session, "[Load]\nConvertType=TableToTable\n");
  TLogonBatchFileCreator creator(Ui, nullptr, nullptr);
  creator.Program = "/opt/velmora/velmora";
  Ui.OnBatch = [&](TBatchFileDialogModel& m) {
    EXPECT_EQ(m.SessionFile, "");
    EXPECT_FALSE(m.Ok());
    m.SessionFile = session;
    m.LogFile = session;
    m.BatchFile = Dir.File("s.sh");
    // The log path equals the session path, so validation fails and no script is written.
    EXPECT_FALSE(m.CreateAndScheduleTask());
    EXPECT_FALSE(fs::exists(Dir.File("s.sh")));
    m.LogFile = Dir.File("s.log");
    EXPECT_TRUE(m.CreateAndScheduleTask());
  };
  // Execute returns true because a button in the dialog succeeded.
  EXPECT_TRUE(creator.Execute());
  EXPECT_EQ(Ui.Messages, (std::vector<std::string>{"Please enter sessoin file name.",
                                                   "The log file must not be the session file: \"" + session + "\"."}));
  EXPECT_EQ(Ui.TaskLists, std::vector<std::string>{Dir.File("s.sh")});
  EXPECT_TRUE(Ui.Opened.empty());

  Ui.OnBatch = [](TBatchFileDialogModel&) {};  // cancelled
  // A cancelled dialog makes ExecuteForSession return false.
  EXPECT_FALSE(creator.ExecuteForSession(session));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The session layer's own session, saved through the manager under a name
// typed without folder or extension.
TEST(SessionManagerWithSessions, QuerySessionTypedAsMySessionLandsInTheVelmoraFolder) {
  test::ScopedTempDir dir;
  // The variable's old value is kept so the end of the test can restore or remove it for the tests
  // that follow.
  const char* old = std::getenv("VELMORA_SETTINGS_FILE");
  std::string saved = old ? old : "";
  ::setenv("VELMORA_SETTINGS_FILE", dir.File("settings.ini").c_str(), 1);
  // The session classes are registered first so the factory can build the QueryToTable session.
  RegisterSessionClasses();
  TDBTransferSessionObjectFactory factory;
  auto session = factory.NewSession(TConvertTypeOptions::FromConvertType("QueryToTable"));
  TScriptedUI ui;
  TSessionManager manager(ui, nullptr);
  manager.SetDocumentsFolder(dir.File("Documents"));
  ui.OnSave = [&](TSessionSaveDialogModel& m) {
    EXPECT_EQ(m.Filter, "Import From Query Session(*.ulq)|*.ulq");
    m.FileName = "my session";
    EXPECT_TRUE(m.Ok());
  };
  EXPECT_TRUE(manager.SaveAs(*session));
  const std::string file = dir.File("Documents/Velmora/my_session.ulq");
  // Saving sets the session's own FileName to the derived path.
  EXPECT_EQ(session->FileName, file);
  EXPECT_THAT(ReadFile(file), ::testing::HasSubstr("ConvertType=QueryToTable"));
  // A session that has just been saved reads as unchanged, so no question is asked and false is
  // returned.
  EXPECT_FALSE(manager.AskSaveChanged(*session));  // just saved: unchanged
  if (old)
    ::setenv("VELMORA_SETTINGS_FILE", saved.c_str(), 1);
  else
    ::unsetenv("VELMORA_SETTINGS_FILE");
}

}  // namespace
}  // namespace velmora
