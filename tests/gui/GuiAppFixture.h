#pragma once
// A fixture for window tests that need the application object: settings and
// data folders in a scratch folder, the class registry filled, one TVelmora
// for the test with both sides switched to the kinds the test names, and
// helpers that log a side on without a dialog and wait for the workers.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <functional>
#include <string>

#include "support/TestEnv.h"
#include "app/App.h"
#include "app/Velmora.h"
#include "base/DBGlobalStore.h"
#include "dbaccess/DBLogon.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/kinds/PostgresDBLogonOption.h"
#include "dbaccess/kinds/SqliteDBLogonOption.h"

namespace velmora::test {

// Runs events until cond holds (at most ms); returns cond().
inline bool WaitUntil(const std::function<bool()>& cond, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!cond() && t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return cond();
}

class GuiAppTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static ScopedTempDir* home = new ScopedTempDir();  // to the end of the process
    ::setenv("VELMORA_SETTINGS_FILE", home->File("settings.ini").c_str(), 1);
    ::setenv("XDG_DATA_HOME", home->File("data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home->File("config").c_str(), 1);
    InitModules();
  }
  void SetUp() override {
    TApp::SetCommandLine({"velmora", {}});
    TVelmora::Instance();
  }
  void TearDown() override { TVelmora::FreeInstance(); }

  static TDBConvertApp& App() { return TDBConvertApp::DBConvertApp(); }
  static TDBObjectFactory& Side(bool source) { return source ? *SourceDBObjectFactory : *DestDBObjectFactory; }

  // A copy of the bundled sample in the scratch folder.
  std::string SampleCopy() {
    const std::string path = Dir.File("sample.sqlite");
    WriteFile(path, ReadFile(SourceDir() + "/examples/sample.sqlite"));
    return path;
  }
  // Switches a side to SQLite and connects it to the file.
  void LogonSqlite(bool source, const std::string& file, bool create = false) {
    if (source)
      App().SetSourceDBType("Sqlite");
    else
      App().SetDestDBType("Sqlite");
    auto& o = static_cast<TSqliteDBLogonOption&>(Side(source).GetLogon().Option());
    o.Database = file;
    o.CreateIfMissing = create;
    Side(source).GetLogon().LogonFromOption(source ? "Source" : "Dest");
  }
  // Switches a side to PostgreSQL and connects it to the test server.
  void LogonPostgres(bool source) {
    if (source)
      App().SetSourceDBType("Postgres");
    else
      App().SetDestDBType("Postgres");
    PgParams pg = TestPg();
    auto& o = static_cast<TPostgresDBLogonOption&>(Side(source).GetLogon().Option());
    o.Server = pg.host;
    o.Port = pg.port;
    o.Database = pg.database;
    o.Username = pg.user;
    o.Password = pg.password;
    Side(source).GetLogon().LogonFromOption(source ? "Source" : "Dest");
  }

  ScopedTempDir Dir;
};

}  // namespace velmora::test
