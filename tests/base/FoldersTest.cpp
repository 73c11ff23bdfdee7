/*
 * Checks where the per-user folders are found and when they are made. AppDataFolder returns
 * XDG_DATA_HOME/Quillbay/<name>/ with a trailing slash and creates it. AppDataPath only computes
 * the path. HOME-based folders are used when the XDG variables are unset or relative. Creation
 * errors name the folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ScopedEnv.h"
#include "base/Exception.h"
#include "base/Folders.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

bool IsFolder(const std::string& path) { return std::filesystem::is_directory(path); }

TEST(Folders, AppDataFolderFollowsXdgDataHomeAndIsCreated) {
  test::ScopedTempDir dir;
  // The trailing slash in the variable is not doubled in the result.
  test::ScopedEnv data("XDG_DATA_HOME", dir.Path() + "/data/");
  EXPECT_EQ(AppDataFolder(), dir.Path() + "/data/Quillbay/Velmora/");
  EXPECT_TRUE(IsFolder(dir.Path() + "/data/Quillbay/Velmora"));
  // The argument replaces Velmora as the last folder name.
  EXPECT_EQ(AppDataFolder("velmora-bin"), dir.Path() + "/data/Quillbay/velmora-bin/");
}

TEST(Folders, FallBackUnderHomeWhenXdgIsUnsetOrRelative) {
  test::ScopedTempDir dir;
  test::ScopedEnv home("HOME", dir.Path());
  // A relative XDG_DATA_HOME is ignored, as if it were unset.
  test::ScopedEnv data("XDG_DATA_HOME", std::string("relative/path"));
  test::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  test::ScopedEnv docs("XDG_DOCUMENTS_DIR", std::nullopt);
  EXPECT_EQ(AppDataPath(), dir.Path() + "/.local/share/Quillbay/Velmora");
  EXPECT_FALSE(IsFolder(AppDataPath()));  // the path alone makes nothing
  EXPECT_EQ(AppDataFolder(), dir.Path() + "/.local/share/Quillbay/Velmora/");
  EXPECT_EQ(ConfigHomeFolder(), dir.Path() + "/.config");
  EXPECT_EQ(DocumentsFolder(), dir.Path() + "/Documents");
}

TEST(Folders, DocumentsFolderReadsUserDirs) {
  test::ScopedTempDir dir;
  test::ScopedEnv home("HOME", dir.Path());
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.Path() + "/cfg");
  test::ScopedEnv docs("XDG_DOCUMENTS_DIR", std::nullopt);
  std::filesystem::create_directories(dir.Path() + "/cfg");
  // The file's comment line is skipped and $HOME is expanded.
  test::WriteFile(dir.File("cfg/user-dirs.dirs"),
                  "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(DocumentsFolder(), dir.Path() + "/Dokumente");
  // The variable wins over the file, and its trailing slash is dropped.
  test::ScopedEnv direct("XDG_DOCUMENTS_DIR", dir.Path() + "/direct/");
  EXPECT_EQ(DocumentsFolder(), dir.Path() + "/direct");
}

TEST(Folders, ForceFoldersCreatesEveryMissingPrefix) {
  test::ScopedTempDir dir;
  ForceFolders(dir.Path() + "/a/b/c/");
  EXPECT_TRUE(IsFolder(dir.Path() + "/a/b/c"));
  EXPECT_NO_THROW(ForceFolders(dir.Path() + "/a/b/c"));  // already there
}

// A file in the path stops creation. The message is the quoted path alone, with no system reason,
// and it names the folder without a trailing slash.
TEST(Folders, AFolderThatCannotBeCreatedIsNamedInTheError) {
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("file"), "x");
  try {
    ForceFolders(dir.Path() + "/file/sub");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), ("Cannot create \"" + dir.Path() + "/file/sub\"").c_str());
  }
  test::ScopedEnv data("XDG_DATA_HOME", dir.Path() + "/file");
  try {
    AppDataFolder();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), ("Cannot create \"" + dir.Path() + "/file/Quillbay/Velmora\"").c_str());
  }
}

}  // namespace
}  // namespace velmora
