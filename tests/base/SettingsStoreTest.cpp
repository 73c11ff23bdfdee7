/*
 * Tests the Reg-named settings functions, which keep values in an INI file. A backslash key path
 * becomes a section and value names become keys; both match ignoring case and a trailing
 * backslash. The fixture points the settings-file environment variable at a file in a temporary
 * folder for each test, and ScopedEnv restores the variable afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "ScopedEnv.h"
#include "base/Folders.h"
#include "base/SettingsStore.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

constexpr const char* kKey = "Software\\Quillbay\\Velmora";

class SettingsStore : public ::testing::Test {
 protected:
  test::ScopedTempDir Dir;
  // Members are built in declaration order, so Dir exists before its path is put into the
  // environment.
  test::ScopedEnv File{"VELMORA_SETTINGS_FILE", Dir.File("store/settings.ini")};
};

TEST_F(SettingsStore, RoundTripsValuesInAnOwnerOnlyFile) {
  WriteRegString(kKey, "NotShowLaunch", "-1");
  // The leading and trailing blanks must survive, and the store file is created with mode 0600.
  WriteRegString(kKey, "TableSessions", " /tmp/a b.uld ");
  EXPECT_EQ(ReadRegString(kKey, "NotShowLaunch"), "-1");
  EXPECT_EQ(ReadRegString("software\\quillbay\\velmora\\", "notshowlaunch"), "-1");
  EXPECT_EQ(ReadRegString(kKey, "TableSessions"), " /tmp/a b.uld ");
  struct stat st {};
  ASSERT_EQ(::stat(SettingsStoreFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Reading a missing value writes it as empty, so it exists afterwards and is the key's only value
// name.
TEST_F(SettingsStore, ReadingAMissingValueCreatesItEmpty) {
  EXPECT_FALSE(RegValueExists(kKey, "NotShowLaunch"));
  EXPECT_EQ(ReadRegString(kKey, "NotShowLaunch"), "");
  EXPECT_TRUE(RegValueExists(kKey, "NotShowLaunch"));
  EXPECT_EQ(RegValueNames(kKey), std::vector<std::string>{"NotShowLaunch"});
}

TEST_F(SettingsStore, ListsAndDeletesSubKeys) {
  WriteRegString("Software\\Quillbay\\PostgresList\\a", "Host", "h1");
  WriteRegString("Software\\Quillbay\\PostgresList\\b\\deep", "Host", "h2");
  WriteRegString("Software\\Quillbay\\PostgresListOther", "X", "1");
  // RegSubKeys returns the full paths of direct children only. b is listed although only b\deep
  // holds values, and PostgresListOther is not a child despite the shared prefix. DeleteRegKey
  // removes the whole subtree but leaves that sibling.
  EXPECT_EQ(RegSubKeys("Software\\Quillbay\\PostgresList"),
            (std::vector<std::string>{"Software\\Quillbay\\PostgresList\\a", "Software\\Quillbay\\PostgresList\\b"}));
  DeleteRegValue("Software\\Quillbay\\PostgresList\\a", "Host");
  EXPECT_FALSE(RegValueExists("Software\\Quillbay\\PostgresList\\a", "Host"));
  DeleteRegKey("Software\\Quillbay\\PostgresList");
  EXPECT_TRUE(RegSubKeys("Software\\Quillbay\\PostgresList").empty());
  EXPECT_EQ(ReadRegString("Software\\Quillbay\\PostgresListOther", "X"), "1");
}

// Four threads write 25 distinct names each into one key. All 100 names must be present, so
// concurrent writes must not drop each other's values.
TEST_F(SettingsStore, SimultaneousWritersLoseNothing) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < 25; ++i) WriteRegString(kKey, "V" + std::to_string(t) + "_" + std::to_string(i), "x");
    });
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(RegValueNames(kKey).size(), 100u);
}

// With the override unset, the file lies under XDG_CONFIG_HOME in a fixed subfolder, and its
// section is named by the key path.
TEST(SettingsStoreFile, LivesUnderTheConfigHome) {
  test::ScopedTempDir dir;
  test::ScopedEnv noOverride("VELMORA_SETTINGS_FILE", std::nullopt);
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.Path());
  EXPECT_EQ(SettingsStoreFile(), dir.Path() + "/Quillbay/Velmora/settings.ini");
  WriteRegString(kKey, "V", "1");
  EXPECT_EQ(test::ReadFile(dir.File("Quillbay/Velmora/settings.ini")), "[Software\\Quillbay\\Velmora]\nV=1\n");
}

}  // namespace
}  // namespace velmora
