// Switching one side's kind after start (the window's logon page does): the
// side's factories are made anew, the stores and the batch services follow,
// and a kind that cannot be made changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/App.h"
#include "app/Velmora.h"
#include "base/ConvertGlobalStore.h"
#include "base/DBConvertGlobalStore.h"
#include "base/DBGlobalStore.h"
#include "base/Exception.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/kinds/SqliteDBLogonOption.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

class KindSwitchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static test::ScopedTempDir* home = new test::ScopedTempDir();
    ::setenv("VELMORA_SETTINGS_FILE", home->File("settings.ini").c_str(), 1);
    ::setenv("XDG_DATA_HOME", home->File("data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home->File("config").c_str(), 1);
    InitModules();
  }
  void SetUp() override {
    TApp::SetCommandLine({"velmora", {}});
    App = &TVelmora::Instance();
  }
  void TearDown() override { TVelmora::FreeInstance(); }
  TVelmora* App = nullptr;
  test::ScopedTempDir Dir;
};

TEST_F(KindSwitchTest, ASideSwitchesAndEverythingThatPointsAtItFollows) {
  EXPECT_EQ(App->SourceDBType(), "DB2");
  EXPECT_EQ(App->DestDBType(), "MsSql");
  TDBObjectFactory* oldTarget = App->DestDBObjectFactory();

  App->SetSourceDBType("SQLite");  // a provider name is taken too
  EXPECT_EQ(App->SourceDBType(), "Sqlite");
  ASSERT_NE(App->SourceDBObjectFactory(), nullptr);
  EXPECT_EQ(App->SourceDBObjectFactory()->GetKind(), "Sqlite");
  EXPECT_EQ(SourceDBObjectFactory, App->SourceDBObjectFactory());
  EXPECT_EQ(SourceConvertObjectFactory, App->SourceConvertObjectFactory());
  EXPECT_EQ(App->GetSourceLogonOption(), &App->SourceDBObjectFactory()->GetLogon().Option());
  // Made again over the new logon option (the old one is freed).
  EXPECT_NE(App->LogonBatchFileCreator(), nullptr);
  EXPECT_NE(App->SessionManager(), nullptr);
  // The other side is untouched.
  EXPECT_EQ(App->DestDBObjectFactory(), oldTarget);
  EXPECT_EQ(DestDBObjectFactory, oldTarget);

  // Connected, then switched away: the side's connection goes with its factory.
  auto& option = static_cast<TSqliteDBLogonOption&>(App->SourceDBObjectFactory()->GetLogon().Option());
  option.Database = Dir.File("a.sqlite");
  option.CreateIfMissing = true;
  ASSERT_TRUE(App->SourceDBObjectFactory()->GetLogon().LogonFromOption("Source"));
  TDBObjectFactory* sqlite = App->SourceDBObjectFactory();
  App->SetSourceDBType("Sqlite");  // the kind it has: nothing happens
  EXPECT_EQ(App->SourceDBObjectFactory(), sqlite);
  EXPECT_TRUE(sqlite->GetConnection().Connected());
  App->SetSourceDBType("Postgres");
  EXPECT_EQ(App->SourceDBObjectFactory()->GetKind(), "Postgres");
  EXPECT_FALSE(App->SourceDBObjectFactory()->GetConnection().Connected());
}

TEST_F(KindSwitchTest, AnUnknownKindChangesNothing) {
  TDBObjectFactory* before = App->SourceDBObjectFactory();
  try {
    App->SetSourceDBType("Oracle");
    ADD_FAILURE() << "no error";
  } catch (const EInputError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Unknown database kind \"Oracle\": use DB2, MsSql, Sqlite or Postgres (or SQL Server, SQLite, PostgreSQL)");
  }
  EXPECT_EQ(App->SourceDBObjectFactory(), before);
  EXPECT_EQ(SourceDBObjectFactory, before);
  EXPECT_EQ(App->SourceDBType(), "DB2");
}

}  // namespace
}  // namespace velmora
