// The start dialog: its links record what the person chose and close it,
// the recent-files menus list each kind's saved sessions unchanged, and
// "Do not show on start" is written to the settings store at once.
#include <gtest/gtest.h>

#include <QMenu>
#include <cstdlib>
#include <optional>

#include "RecordingPrompter.h"
#include "base/AppSettings.h"
#include "base/SettingsStore.h"
#include "session/RecentFilesList.h"
#include "support/TestEnv.h"
#include "ui/StartDialog.h"

namespace velmora {
namespace {

// A settings store of the test's own.
class StartDialog : public ::testing::Test {
 protected:
  // SetUp remembers the caller's VELMORA_SETTINGS_FILE and then points it at a file in the test's
  // own temporary folder. Every settings read and write in these tests lands there, and the 1
  // passed to setenv replaces any value already set.
  void SetUp() override {
    const char* old = std::getenv("VELMORA_SETTINGS_FILE");
    // Old_ stays empty when the variable was not set, which tells TearDown to unset it rather than
    // restore a value.
    if (old) Old_ = old;
    ::setenv("VELMORA_SETTINGS_FILE", Dir.File("settings.ini").c_str(), 1);
    // ShowStartTaskDialog is global state, so it is reset here and in TearDown; without this, a
    // test that ticks the box would hide the dialog in the next test.
    ShowStartTaskDialog = true;
  }
  void TearDown() override {
    if (Old_)
      ::setenv("VELMORA_SETTINGS_FILE", Old_->c_str(), 1);
    else
      ::unsetenv("VELMORA_SETTINGS_FILE");
    ShowStartTaskDialog = true;
  }
  // Each call builds a fresh list keyed by KeyOf(list) and adds one file, as saving a session of
  // that kind would; the later file is expected to come first.
  static void AddRecent(const std::string& list, const std::string& file) {
    TRecentFilesList l;
    l.SetKey(TRecentFilesList::KeyOf(list));
    l.Add(file);
  }
  test::ScopedTempDir Dir;
  test::TRecordingPrompter Prompter;

 private:
  std::optional<std::string> Old_;
};

// The index i ties each kind to its place in WizardLinks, SessionLinks and the expected captions,
// so these orders must match.
TEST_F(StartDialog, EveryLinkRecordsItsChoiceAndClosesTheDialog) {
  const std::vector<std::pair<std::string, std::string>> kinds = {
      {"TableToTable", "Import From Table"},
      {"QueryToTable", "Import From Query"},
      {"TableSetToTableSet", "Import All Tables"},
      {"TableSetToTable", "Import Similar Tables"},
  };
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const auto& [type, caption] = kinds[i];
    SCOPED_TRACE(type);
    // Each kind is tried through both its wizard link and its session link, each time on a new
    // dialog, so an earlier choice cannot carry over.
    for (bool session : {false, true}) {
      TStartTaskDlg dlg;
      EXPECT_EQ(dlg.windowTitle(), "Start a task - Velmora");
      QCommandLinkButton* link = session ? dlg.SessionLinks.at(i) : dlg.WizardLinks.at(i);
      EXPECT_EQ(link->text().toStdString(), caption);
      EXPECT_EQ(link->objectName().toStdString(), (session ? "lnkSession" : "lnkWizard") + type);
      dlg.show();
      link->click();
      EXPECT_FALSE(dlg.isVisible());
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
      // Links leave the file member empty; only a recent-files entry fills it in.
      TStartTaskChoice expected{session ? TStartTaskChoice::OpenSession : TStartTaskChoice::NewWizard, type, {}};
      EXPECT_EQ(dlg.Choice(), expected);
    }
  }
  // Closing without a link accepts nothing, and What stays None.
  TStartTaskDlg dlg;
  dlg.show();
  dlg.btnClose->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.Choice().What, TStartTaskChoice::None);
}

TEST_F(StartDialog, RecentMenusListEachKindsSessionsNewestFirstAndUnchanged) {
  AddRecent("QuerySessions", "/data/old.ulq");
  AddRecent("QuerySessions", "/data/R&D sales.ulq");
  AddRecent("SimilarTablesSessions", "/data/months.uls");
  // "QueryToTable" reads the "QuerySessions" list, and "R&D sales" was added last, so it comes
  // first.
  EXPECT_EQ(TStartTask::RecentFiles("QueryToTable"),
            (std::vector<std::string>{"/data/R&D sales.ulq", "/data/old.ulq"}));
  // MenuText doubles '&' so Qt does not take it as a hot-key marker; the choice keeps the path
  // unchanged.
  EXPECT_EQ(TStartTask::MenuText("/data/R&D sales.ulq"), "/data/R&&D sales.ulq");
  TStartTaskDlg dlg;
  // RecentButtons follow the kinds' order: 0 is Table To Table and 1 is Query To Table.
  QMenu* query = dlg.RecentButtons.at(1)->menu();
  ASSERT_EQ(query->actions().size(), 2);
  EXPECT_EQ(query->actions()[0]->text(), "/data/R&&D sales.ulq");  // shown as "R&D", no hot key
  EXPECT_EQ(query->actions()[1]->text(), "/data/old.ulq");
  // A kind without sessions says so in a disabled entry.
  QMenu* table = dlg.RecentButtons.at(0)->menu();
  ASSERT_EQ(table->actions().size(), 1);
  EXPECT_FALSE(table->actions()[0]->isEnabled());
  // A session saved while the dialog is open is there when the menu drops.
  AddRecent("TableSessions", "/data/people.uld");
  // aboutToShow rebuilds the menu from the store, so the one disabled entry is replaced by the one
  // new file.
  emit table->aboutToShow();
  ASSERT_EQ(table->actions().size(), 1);
  EXPECT_EQ(table->actions()[0]->text(), "/data/people.uld");
  dlg.show();
  query->actions()[0]->trigger();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.Choice(), (TStartTaskChoice{TStartTaskChoice::OpenFile, "QueryToTable", "/data/R&D sales.ulq"}));
}

TEST_F(StartDialog, DoNotShowOnStartIsWrittenAtOnceAndHonouredAtStart) {
  {
    TStartTaskDlg dlg;
    EXPECT_FALSE(dlg.chkNotShow->isChecked());
    dlg.chkNotShow->setChecked(true);
    // The store is read straight away while the dialog is still open, which shows that the value
    // is written on the toggle: "-1" when ticked and "0" when cleared.
    EXPECT_EQ(ReadRegString(kAppSettingsKey, "NotShowLaunch"), "-1");
    EXPECT_FALSE(ShowStartTaskDialog);
  }
  TStartTaskLauncher hidden;
  EXPECT_FALSE(hidden.ShowAtStart());
  {
    ShowStartTaskDialog = true;
    // ShowStartTaskDialog was set to true just above, so the ticked box that follows can only come
    // from LoadAppSettings reading the saved "-1".
    LoadAppSettings();  // as the next start reads it
    TStartTaskDlg dlg;
    EXPECT_TRUE(dlg.chkNotShow->isChecked());
    dlg.chkNotShow->setChecked(false);
    EXPECT_EQ(ReadRegString(kAppSettingsKey, "NotShowLaunch"), "0");
  }
  TStartTaskLauncher launcher;
  EXPECT_TRUE(launcher.ShowAtStart());
  // ShowAtStart says yes only on the first call.
  EXPECT_FALSE(launcher.ShowAtStart());  // once per run
}

// A folder in place of the file makes the write fail; the error goes to the prompter, the box goes
// back to unticked, and the global stays true.
TEST_F(StartDialog, AStoreThatCannotBeWrittenKeepsTheBoxAsTheSetting) {
  ::setenv("VELMORA_SETTINGS_FILE", Dir.Path().c_str(), 1);  // a folder, not a file
  TStartTaskDlg dlg;
  dlg.chkNotShow->setChecked(true);
  EXPECT_TRUE(Prompter.Last().startsWith("error: Velmora: ")) << Prompter.Last().toStdString();
  EXPECT_FALSE(dlg.chkNotShow->isChecked());
  EXPECT_TRUE(ShowStartTaskDialog);
}

}  // namespace
}  // namespace velmora
