/*
 * Checks how TAppConfig reads its INI-style file and how the start-task dialog flag is kept in the
 * settings store. Each test writes its own file or settings path in a scratch folder, and
 * ScopedEnv points the program at it for that test only. The cases cover the buffer size's
 * fallback chain and range, the field-type and driver-name entries and their built-in defaults,
 * where the program's own config file is looked up, and how the dialog flag is saved and loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ScopedEnv.h"
#include "base/AppConfig.h"
#include "base/AppSettings.h"
#include "base/SettingsStore.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

// ReadBuffer takes [DBRead] first and turns to [Unload] when that entry is missing or is 50. A
// value must be a number from 1 to 65535, hex included ("0x100" gives 256); any other value gives
// 50.
TEST(AppConfig, ReadBufferWithItsFallback) {
  struct Case {
    const char* name;
    const char* file;
    int expected;
  };
  const Case cases[] = {
      {"missing_file", nullptr, 50},
      {"dbread", "[DBRead]\nReadBuffer=200\n[Unload]\nReadBuffer=300\n", 200},
      {"unload_when_dbread_gives_50", "[Unload]\nReadBuffer=300\n", 300},
      {"unload_when_dbread_is_50", "[DBRead]\nReadBuffer=50\n[Unload]\nReadBuffer=300\n", 300},
      {"hex", "[DBRead]\nReadBuffer=0x100\n", 256},
      {"not_a_number", "[DBRead]\nReadBuffer=many\n", 50},
      {"zero_is_refused", "[DBRead]\nReadBuffer=0\n", 50},
      {"negative_is_refused", "[Unload]\nReadBuffer=-5\n", 50},
      {"largest", "[DBRead]\nReadBuffer=65535\n", 65535},
      {"too_large_is_refused", "[DBRead]\nReadBuffer=65536\n", 50},
  };
  for (const Case& c : cases) {
    test::ScopedTempDir dir;
    // A null file writes nothing, so the config is built on a path that does not exist.
    if (c.file) test::WriteFile(dir.File("config.ini"), c.file);
    EXPECT_EQ(TAppConfig(dir.File("config.ini")).ReadBuffer(), c.expected) << c.name;
  }
}

TEST(AppConfig, FieldTypeAndDriverNames) {
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("config.ini"),
                  "[DBImport]\nDefaultFieldType=nvarchar(255)\nDB2CharAsVarchar=1\n"
                  "[ODBC]\nmssql=ODBC Driver 18 for SQL Server\n");
  TAppConfig config(dir.File("config.ini"));
  EXPECT_EQ(config.DefaultFieldType(), "nvarchar(255)");
  EXPECT_TRUE(config.DB2CharAsVarchar());
  // The file's mssql entry answers both "MsSql" and "SQL Server". Kinds it does not name get
  // built-in names, and "Oracle" gets an empty name.
  EXPECT_EQ(config.OdbcDriverName("MsSql"), "ODBC Driver 18 for SQL Server");
  EXPECT_EQ(config.OdbcDriverName("SQL Server"), "ODBC Driver 18 for SQL Server");
  EXPECT_EQ(config.OdbcDriverName("DB2"), "IBM DB2 ODBC DRIVER");
  EXPECT_EQ(config.OdbcDriverName("Sqlite"), "SQLite3");
  EXPECT_EQ(config.OdbcDriverName("PostgreSQL"), "PostgreSQL Unicode");
  EXPECT_EQ(config.OdbcDriverName("Oracle"), "");
  // A config with no file keeps every default; MsSql's default differs from the name the file gave
  // above.
  TAppConfig defaults;
  EXPECT_EQ(defaults.ReadBuffer(), 50);
  EXPECT_EQ(defaults.DefaultFieldType(), "");
  EXPECT_FALSE(defaults.DB2CharAsVarchar());
  EXPECT_EQ(defaults.OdbcDriverName("MsSql"), "FreeTDS");
}

// Get() is expected to find config.ini in XDG_DATA_HOME/Quillbay/Velmora and report that path.
TEST(AppConfig, TheProgramsConfigComesFromTheAppDataFolder) {
  test::ScopedTempDir dir;
  test::ScopedEnv data("XDG_DATA_HOME", dir.Path());
  std::filesystem::create_directories(dir.Path() + "/Quillbay/Velmora");
  test::WriteFile(dir.File("Quillbay/Velmora/config.ini"), "[DBRead]\nReadBuffer=77\n");
  EXPECT_EQ(TAppConfig::Get().ReadBuffer(), 77);
  EXPECT_EQ(TAppConfig::Get().FileName(), dir.Path() + "/Quillbay/Velmora/config.ini");
}

TEST(AppSettings, NotShowLaunchIsTheNegatedFlag) {
  test::ScopedTempDir dir;
  test::ScopedEnv store("VELMORA_SETTINGS_FILE", dir.File("settings.ini"));
  // The flag is set against the expected result, so each check shows that the load changed it.
  ShowStartTaskDialog = false;
  LoadAppSettings();  // missing: created empty, the dialog is shown
  EXPECT_TRUE(ShowStartTaskDialog);
  EXPECT_TRUE(RegValueExists(kAppSettingsKey, "NotShowLaunch"));
  EXPECT_EQ(ReadRegString(kAppSettingsKey, "NotShowLaunch"), "");

  ShowStartTaskDialog = false;
  SaveAppSettings();
  // The stored value is the flag negated: "-1" when the dialog is hidden, "0" when it is shown.
  EXPECT_EQ(ReadRegString(kAppSettingsKey, "NotShowLaunch"), "-1");
  ShowStartTaskDialog = true;
  LoadAppSettings();
  EXPECT_FALSE(ShowStartTaskDialog);

  ShowStartTaskDialog = true;
  SaveAppSettings();
  EXPECT_EQ(ReadRegString(kAppSettingsKey, "NotShowLaunch"), "0");
  LoadAppSettings();
  EXPECT_TRUE(ShowStartTaskDialog);
}

// A store that is a folder must neither throw nor hide the dialog.
TEST(AppSettings, AnUnusableStoreLeavesTheDialogShown) {
  test::ScopedTempDir dir;
  test::ScopedEnv store("VELMORA_SETTINGS_FILE", dir.Path());  // a folder, not a file
  ShowStartTaskDialog = false;
  EXPECT_NO_THROW(LoadAppSettings());
  EXPECT_TRUE(ShowStartTaskDialog);
}

}  // namespace
}  // namespace velmora
