/*
 * Tests the application object's life cycle. TestApp replaces each service factory with a token
 * whose deleter logs to a shared event list, so the tests can check build and free order, the
 * single registered instance, the published global pointers, database kinds read from the
 * arguments, failure handling, the two run modes and the system-information text. RealAppTest
 * instead builds the real factories once the environment points into one temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/App.h"
#include "app/CmdLineProcessor.h"
#include "app/ExitStatus.h"
#include "app/Velmora.h"
#include "base/ConvertGlobalStore.h"
#include "base/DBConvertGlobalStore.h"
#include "base/DBGlobalStore.h"
#include "base/DBKinds.h"
#include "base/ErrorReport.h"
#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/DBObjectFactory.h"
#include "engine/readers/DBConvertObjectFactory.h"
#include "session/SessionObjectFactory.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

// What the application object made and freed, in order.
std::vector<std::string>& Events() {
  // A function-local static shared by every test; AppTest::Use clears it so that each test sees
  // only its own events.
  static std::vector<std::string> events;
  return events;
}

// The services' classes live in higher layers; the application object only
// holds them. A token stands in for each, and its deleter records the free.
template <class T>
TOwned<T> Token(const std::string& name) {
  // The "new" event is logged before the allocation. The token is a heap string cast to T*, and
  // the deleter casts it back before deleting, so the string is freed through its real type.
  Events().push_back("new " + name);
  auto* names = new std::string(name);
  return TOwned<T>(reinterpret_cast<T*>(names), [](T* p) {
    auto* n = reinterpret_cast<std::string*>(p);
    Events().push_back("free " + *n);
    delete n;
  });
}

class TestApp : public TDBTransfer {
 public:
  // Passing false lets a test set flags such as SameKind or FailSessionManager, or change the
  // arguments, before calling Build itself.
  explicit TestApp(bool build = true) {
    if (build) Build();
  }
  bool SameKind = false;
  bool FailSessionManager = false;
  std::optional<std::string> EmptySourceKind;
  // Tests replace this to choose what RunCmdLine, and so Run in command-line mode, returns or
  // throws.
  std::function<int()> CmdLine = [] { return kExitOk; };

  using TConvertApp::Build;
  int RunCmdLine() override { return CmdLine(); }
  // The tokens are no factories: there are no logon options to hand over.
  TDBLogonOption* GetSourceLogonOption() const override { return nullptr; }
  TDBLogonOption* GetDestLogonOption() const override { return nullptr; }

 protected:
  // Returning true makes both sides share one database factory, as the SharedFactory test checks.
  bool IsSameDBType() const override { return SameKind; }
  TOwned<TSessionObjectFactory> NewSessionObjectFactory() override {
    return Token<TSessionObjectFactory>("session factory");
  }
  TOwned<TDBObjectFactory> NewDBObjectFactory(const std::string& kind) override {
    // The kind is part of the event text, for example "db factory DB2", so the event list shows
    // which side was built.
    return Token<TDBObjectFactory>("db factory " + kind);
  }
  TOwned<TDBConvertObjectFactory> NewConvertObjectFactory(TDBObjectFactory* db) override {
    // A null database factory is marked " without db", which lets the empty-kind test count
    // exactly that case.
    return Token<TDBConvertObjectFactory>(std::string("convert factory") + (db ? "" : " without db"));
  }
  TOwned<TLogonBatchFileCreator> NewLogonBatchFileCreator(TDBLogonOption*, TDBLogonOption*) override {
    return Token<TLogonBatchFileCreator>("batch creator");
  }
  TOwned<TSessionManager> NewSessionManager(TLogonBatchFileCreator* creator) override {
    if (FailSessionManager) throw Exception("session manager failed");
    // Checks that the session manager receives the batch creator the application already holds, so
    // the creator must be built first.
    EXPECT_EQ(creator, LogonBatchFileCreator());
    return Token<TSessionManager>("session manager");
  }
  std::optional<std::string> ServerVersion(TDBObjectFactory* f) const override {
    // The source factory reports "DB2 v11.5" and any other factory "SQL Server 2019", so
    // system-info lines can be told apart by side.
    return f == SourceDBObjectFactory() ? "DB2 v11.5" : "SQL Server 2019";
  }
};

// Sets the command line for the objects built in a test and clears events.
class AppTest : public ::testing::Test {
 protected:
  // Every test starts with the program path and no other arguments.
  void SetUp() override { Use({}); }
  void Use(std::vector<std::string> args) {
    TApp::SetCommandLine({"/opt/velmora/bin/velmora", std::move(args)});
    // Events are cleared whenever the arguments change, so a test that calls Use again starts with
    // an empty list.
    Events().clear();
  }
};

// Only a final lowercase ".exe" is dropped, and only once. "C.EXE" stays as it is, "x.exe.exe"
// becomes "x.exe", a bare ".exe" is kept rather than becoming empty, and "/a.d/tool.exer.exe"
// loses its directory and gives "tool.exer".
TEST_F(AppTest, ExeBaseNameDropsOnlyAFinalLowerCaseExe) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"/usr/bin/velmora", "velmora"}, {"velmora.exe", "velmora"},          {"C.EXE", "C.EXE"},
      {"x.exe.exe", "x.exe"},          {"/a.d/tool.exer.exe", "tool.exer"}, {".exe", ".exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(TApp::ExeBaseNameOf(c.path), c.expected) << c.path;
}

TEST_F(AppTest, AccessorsWithoutAnInstance) {
  ASSERT_FALSE(TApp::HasInstance());
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const Case cases[] = {
      {[] { TApp::Instance(); }, "TApp not create."},
      {[] { TConvertApp::ConvertApp(); }, "TConvertApp not create."},
      {[] { TDBConvertApp::DBConvertApp(); }, "TDBConvertApp not create."},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only if the accessor returned normally instead of throwing.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(AppTest, AnApplicationOfAnotherClassIsATypeError) {
  // Plain registers itself as the instance but is not a TDBConvertApp, so the typed accessor must
  // refuse it with an error naming the wanted class.
  struct Plain : TApp {
    Plain() { RegisterInstance(); }
    int RunGUI() override { return 0; }
  } plain;
  EXPECT_EQ(&TApp::Instance(), &plain);
  try {
    TDBConvertApp::DBConvertApp();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Invalid class typecast"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("TDBConvertApp"), std::string::npos) << e.what();
  }
}

// Building logs session factory, both database factories, both convert factories, the batch
// creator and then the session manager. Freeing follows the build order except at the end, where
// the session manager goes before the batch creator it was given.
TEST_F(AppTest, BuildsAndFreesTheServicesInOrderAndPublishesThem) {
  {
    TestApp app;
    EXPECT_EQ(&TDBConvertApp::DBConvertApp(), &app);
    EXPECT_EQ(&TConvertApp::ConvertApp(), &app);
    EXPECT_EQ(app.SourceDBType(), "DB2");
    EXPECT_EQ(app.DestDBType(), "MsSql");
    EXPECT_EQ(Events(), (std::vector<std::string>{"new session factory", "new db factory DB2", "new db factory MsSql",
                                                  "new convert factory", "new convert factory", "new batch creator",
                                                  "new session manager"}));
    EXPECT_EQ(CurrentSessionObjectFactory, app.SessionObjectFactory());
    EXPECT_TRUE(StandardDateTimeText);
    EXPECT_EQ(SourceDBObjectFactory, app.SourceDBObjectFactory());
    EXPECT_EQ(DestDBObjectFactory, app.DestDBObjectFactory());
    EXPECT_NE(SourceDBObjectFactory, DestDBObjectFactory);  // same kind or not, two connections
    EXPECT_EQ(SourceConvertObjectFactory, app.SourceConvertObjectFactory());
    EXPECT_EQ(DestConvertObjectFactory, app.DestConvertObjectFactory());
    // Clearing here means the check after the block sees only the frees done by the destructor.
    Events().clear();
  }
  EXPECT_EQ(Events(), (std::vector<std::string>{"free session factory", "free db factory DB2", "free db factory MsSql",
                                                "free convert factory", "free convert factory", "free session manager",
                                                "free batch creator"}));
  EXPECT_FALSE(TApp::HasInstance());
  // Destruction unregisters the instance and resets the published globals to null.
  EXPECT_EQ(SourceDBObjectFactory, nullptr);
  EXPECT_EQ(CurrentSessionObjectFactory, nullptr);
}

TEST_F(AppTest, SharedFactoryServesBothSidesAndIsFreedOnce) {
  {
    TestApp app(false);
    app.SameKind = true;
    app.Build();
    // Both accessors and both globals point to one factory, and the count after the block proves
    // it is freed only once.
    EXPECT_EQ(app.DestDBObjectFactory(), app.SourceDBObjectFactory());
    EXPECT_EQ(DestDBObjectFactory, SourceDBObjectFactory);
    Events().clear();
  }
  EXPECT_EQ(std::count(Events().begin(), Events().end(), "free db factory DB2"), 1);
}

TEST_F(AppTest, AnEmptyKindLeavesThatSideWithoutAFactory) {
  struct NoSource : TestApp {
    NoSource() : TestApp(false) { Build(); }
    // Clearing the kind after it is read leaves the source side without a database factory; its
    // convert factory is then built with a null factory.
    void InitSourceDBType() override { SourceDBType_.clear(); }
  } app;
  EXPECT_EQ(app.SourceDBObjectFactory(), nullptr);
  EXPECT_NE(app.DestDBObjectFactory(), nullptr);
  EXPECT_EQ(std::count(Events().begin(), Events().end(), "new convert factory without db"), 1);
  std::string info = app.GetSystemInfo();
  // The side without a factory gets no version line in the system info and an empty information
  // text, while the other side is reported in full.
  EXPECT_EQ(info.find("Source DB Version"), std::string::npos);
  EXPECT_NE(info.find("\r\nDest DB Version: SQL Server 2019"), std::string::npos);
  EXPECT_EQ(app.SourceDBInfoText(), "");
  EXPECT_EQ(app.DestDBInfoText(), "DB Type: MsSql\r\nVersion: SQL Server 2019");
}

// Argument names match without regard to case, values are trimmed and mapped onto a canonical kind
// ("sqlite" to "Sqlite", "SQL Server" to "MsSql"), the first of two repeated names wins, and an
// empty value falls back to the default kind.
TEST_F(AppTest, KindsComeFromTheArguments) {
  struct Case {
    std::vector<std::string> args;
    const char* source;
    const char* dest;
  };
  const Case cases[] = {
      {{}, "DB2", "MsSql"},
      {{"source_kind=sqlite", "dest_kind=PostgreSQL"}, "Sqlite", "Postgres"},
      {{"SOURCE_KIND= db2 ", "Dest_Kind=SQL Server"}, "DB2", "MsSql"},
      {{"source_kind=Postgres", "source_kind=Sqlite"}, "Postgres", "MsSql"},  // the first counts
      {{"source_kind="}, "DB2", "MsSql"},
  };
  for (const Case& c : cases) {
    // Use must come before the object is constructed, because Build reads the kinds from the
    // current command line.
    Use(c.args);
    TestApp app;
    EXPECT_EQ(app.SourceDBType(), c.source);
    EXPECT_EQ(app.DestDBType(), c.dest);
  }
}

// A throwing step hands its message to the error report handler and makes Build throw EAbort. The
// instance is not left registered, and every "new" event is matched by a "free".
TEST_F(AppTest, AFailedStepShowsTheReportFreesWhatWasMadeAndAborts) {
  std::vector<std::string> shown;
  // SetErrorReportHandler returns the previous handler, which the test puts back at the end.
  TErrorReportHandler old = SetErrorReportHandler([&](const std::string& m) { shown.push_back(m); });
  TestApp app(false);
  app.FailSessionManager = true;
  EXPECT_THROW(app.Build(), EAbort);
  EXPECT_EQ(shown, std::vector<std::string>{"session manager failed"});
  EXPECT_FALSE(TApp::HasInstance());
  // rfind(prefix, 0) == 0 is a starts-with test; equal counts mean nothing built before the
  // failure was leaked.
  EXPECT_EQ(
      std::count_if(Events().begin(), Events().end(), [](const std::string& e) { return e.rfind("new", 0) == 0; }),
      std::count_if(Events().begin(), Events().end(), [](const std::string& e) { return e.rfind("free", 0) == 0; }));

  Use({"dest_kind=oracle"});
  TestApp bad(false);
  EXPECT_THROW(bad.Build(), EAbort);
  ASSERT_EQ(shown.size(), 2u);
  // An unknown kind also aborts the build, and the message quotes both the value and the whole
  // argument.
  EXPECT_NE(shown[1].find("Unknown database kind \"oracle\" in argument dest_kind=oracle"), std::string::npos);
  SetErrorReportHandler(old);
}

// A second Build while the first object lives throws EAbort without a report and without building
// anything. The first object stays registered, and the globals still point at its factories.
TEST_F(AppTest, ASecondApplicationObjectAbortsSilently) {
  std::vector<std::string> shown;
  TErrorReportHandler old = SetErrorReportHandler([&](const std::string& m) { shown.push_back(m); });
  TestApp first;
  Events().clear();
  TestApp second(false);
  EXPECT_THROW(second.Build(), EAbort);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(&TApp::Instance(), &first);
  EXPECT_EQ(SourceDBObjectFactory, first.SourceDBObjectFactory());
  SetErrorReportHandler(old);
}

TEST_F(AppTest, CommandLineModeReturnsTheStatusOfTheRun) {
  // A session= argument switches on command-line mode.
  Use({"session=a.uld"});
  TestApp app;
  EXPECT_TRUE(app.IsCmdLineMode());
  // The lookup ignores case: "SESSION" finds the value given as "session".
  EXPECT_EQ(app.ArgumentValue("SESSION"), "a.uld");
  app.CmdLine = [] { return kExitRowsRejected; };
  EXPECT_EQ(app.Run(), kExitRowsRejected);
  app.CmdLine = []() -> int { throw Exception("logon failed"); };
  testing::internal::CaptureStderr();
  // An Exception from the command-line run becomes kExitFailed and is printed to stderr behind a
  // program-name prefix.
  EXPECT_EQ(app.Run(), kExitFailed);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("velmora: logon failed"), std::string::npos);
  EXPECT_FALSE(app.IsGUIMode());
}

TEST_F(AppTest, WindowModeKeepsAnErrorLogWhileTheWindowRuns) {
  test::ScopedTempDir dir;
  ::setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
  std::vector<std::string> shown;
  TErrorReportHandler old = SetErrorReportHandler([&](const std::string& m) { shown.push_back(m); });
  TestApp app;
  EXPECT_FALSE(app.IsCmdLineMode());
  // The runner takes the place of the window. While it runs, only errors are logged, each with an
  // "[error]" tag, a tab and a CRLF ending, and HandleException also shows its message. The error
  // logged after the runner returns must not reach the file.
  TDBTransfer::SetGuiRunner([&] {
    EXPECT_TRUE(app.IsGUIMode());
    TLog::Logger().Info("not an error");
    app.HandleException("unhandled in a dialog");
    return kExitOk;
  });
  EXPECT_EQ(app.Run(), kExitOk);
  // Clearing the runner matters because the no-window test below relies on none being set.
  TDBTransfer::SetGuiRunner(nullptr);
  TLog::Logger().Error("after the window closed");
  std::string log = test::ReadFile(dir.File("Quillbay/velmora/exception.log"));
  EXPECT_NE(log.find("] [error]\tunhandled in a dialog\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("not an error"), std::string::npos);
  EXPECT_EQ(log.find("after the window closed"), std::string::npos);
  EXPECT_EQ(shown, std::vector<std::string>{"unhandled in a dialog"});
  EXPECT_FALSE(TExceptionStat::HasErrors());
  SetErrorReportHandler(old);
  ::unsetenv("XDG_DATA_HOME");
}

TEST_F(AppTest, WindowModeWithoutAWindowIsAUsageError) {
  test::ScopedTempDir dir;
  ::setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
  TestApp app;
  testing::internal::CaptureStderr();
  // With no GUI runner set, window mode returns kExitUsage and reports "no window" on stderr.
  EXPECT_EQ(app.Run(), kExitUsage);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no window"), std::string::npos);
  ::unsetenv("XDG_DATA_HOME");
}

TEST_F(AppTest, SystemInfoNamesTheSystemAndBothServers) {
  TestApp app;
  std::string info = app.GetSystemInfo();
  EXPECT_NE(info.find("\r\nSystem Language: "), std::string::npos);
  EXPECT_NE(info.find("\r\nSystem Decimal Separator: "), std::string::npos);
  // The system info joins its lines with CRLF and lists the source version before the destination
  // version.
  EXPECT_NE(info.find("\r\nSource DB Version: DB2 v11.5\r\nDest DB Version: SQL Server 2019"), std::string::npos);
  EXPECT_EQ(app.SourceDBInfoText(), "DB Type: DB2\r\nVersion: DB2 v11.5");
}

// The application object with the real factories of the database layer.
class RealApp : public TDBTransfer {
 public:
  RealApp() { Build(); }
};

class RealAppTest : public AppTest {
 protected:
  // One folder for the whole process: the ODBC layer writes its driver list
  // under XDG_DATA_HOME once per process and keeps using it.
  static test::ScopedTempDir* Dir;
  // Runs once for the suite. The folder is kept on the heap so that it outlives every test and is
  // deleted only in TearDownTestSuite. Both variables are set before InitModules runs.
  static void SetUpTestSuite() {
    Dir = new test::ScopedTempDir();
    ::setenv("VELMORA_SETTINGS_FILE", Dir->File("settings.ini").c_str(), 1);
    ::setenv("XDG_DATA_HOME", Dir->File("data").c_str(), 1);
    InitModules();
  }
  static void TearDownTestSuite() {
    ::unsetenv("VELMORA_SETTINGS_FILE");
    ::unsetenv("XDG_DATA_HOME");
    delete Dir;
  }
};
// Defines the static member the suite's setup and teardown share.
test::ScopedTempDir* RealAppTest::Dir = nullptr;

// With no arguments the real factories use the default kinds. Each convert factory uses its
// database factory's own connection object, and because nothing is logged on, no version or
// information text is produced.
TEST_F(RealAppTest, BuildsTheFactoriesOfTheDefaultKinds) {
  RealApp app;
  ASSERT_NE(app.SourceDBObjectFactory(), nullptr);
  ASSERT_NE(app.DestDBObjectFactory(), nullptr);
  EXPECT_EQ(app.SourceDBObjectFactory()->GetKind(), "DB2");
  EXPECT_EQ(app.DestDBObjectFactory()->GetKind(), "MsSql");
  ASSERT_NE(app.GetSourceLogonOption(), nullptr);
  EXPECT_EQ(ProviderNameToDBKind(app.GetSourceLogonOption()->GetDBType()), "DB2");
  EXPECT_EQ(ProviderNameToDBKind(app.GetDestLogonOption()->GetDBType()), "MsSql");
  EXPECT_NE(app.SessionManager(), nullptr);
  ASSERT_NE(app.SessionObjectFactory(), nullptr);
  EXPECT_EQ(CurrentSessionObjectFactory, app.SessionObjectFactory());
  // A path ending in ".uld" is recognised as a session file.
  EXPECT_TRUE(app.SessionObjectFactory()->IsSessionFile("/x/a.uld"));
  EXPECT_NE(app.LogonBatchFileCreator(), nullptr);
  EXPECT_EQ(SourceDBObjectFactory, app.SourceDBObjectFactory());
  ASSERT_NE(app.SourceConvertObjectFactory(), nullptr);
  EXPECT_EQ(app.SourceConvertObjectFactory()->Connection(), &app.SourceDBObjectFactory()->GetConnection());
  EXPECT_EQ(app.DestConvertObjectFactory()->Connection(), &app.DestDBObjectFactory()->GetConnection());
  EXPECT_EQ(app.DestConvertObjectFactory()->GetDBKind(), "MsSql");
  EXPECT_EQ(DestConvertObjectFactory, app.DestConvertObjectFactory());
  // Nothing is connected: no version lines, no information texts.
  EXPECT_EQ(app.GetSystemInfo().find("DB Version"), std::string::npos);
  EXPECT_EQ(app.SourceDBInfoText(), "");
  EXPECT_EQ(app.DestDBInfoText(), "");
}

// Every name some part of a run reads passes: the run's own, and each kind's
// logon names with a side prefix, the kind's prefix or none. Names no part
// reads are named (never their values), arguments without "=" by position.
TEST_F(RealAppTest, ArgumentsNotUnderstoodAreNamedWithoutTheirValues) {
  // The run's names, then logon names of each kind, with and without a side.
  const std::vector<std::string> known = Split(
      "session=a.uld|Workspace=w.txt|logfile=l|resume=1|parallel=2|source_kind=Sqlite|dest_kind=Postgres|sql=x|"
      "source_sql=x|dest_sql=x|parallel_items=1|parallel_dir=d|parallel_part=0|parallel_session=s|"
      "parallel_state=s|source_database=f|dest_server=h|pg_port=1|port=1|db2_hostname=h|source_protocol=TCPIP|"
      "dest_unicode=true|db2_unicode=1|mssql_auth=server|auth=server|dest_auth=server|source_ssh_host=g|"
      "ssh_password=p|dest_ssh_username=u|sqlite_database=f| username = u",
      "|");
  // Every known name passes, including " username = u", whose name is trimmed before the lookup.
  EXPECT_EQ(TCmdArguments(known).NotUnderstood(), std::vector<std::string>{});
  // These fail for different reasons: misspelt names, "unicode" without a prefix, a kind prefix on
  // a name that kind does not read, an extended ssh name, an argument with no "=", and an empty
  // name.
  const std::vector<std::string> unknown = {
      "verfy=1", "Sesion=a.uld", "unicode=1", "sqlite_port=1", "source_ssh_hostname=g", "password secret", "=x"};
  // Messages name the argument but never its value. An argument without "=" is named by its
  // 1-based position, here 6.
  EXPECT_EQ(TCmdArguments(unknown).NotUnderstood(),
            (std::vector<std::string>{
                "argument \"verfy\" not understood, ignored", "argument \"Sesion\" not understood, ignored",
                "argument \"unicode\" not understood, ignored", "argument \"sqlite_port\" not understood, ignored",
                "argument \"source_ssh_hostname\" not understood, ignored", "argument 6 has no \"=\", ignored",
                "argument \"\" not understood, ignored"}));
}

TEST_F(RealAppTest, SameKindOnBothSidesStillGetsTwoConnections) {
  // Needs the PostgreSQL test server described by test::TestPg.
  VELMORA_REQUIRE_PG();
  Use({"source_kind=PostgreSQL", "dest_kind=postgres"});
  // Both spellings map to Postgres, yet the real application still builds two factories with two
  // distinct connections.
  RealApp app;
  ASSERT_NE(app.SourceDBObjectFactory(), nullptr);
  EXPECT_NE(app.SourceDBObjectFactory(), app.DestDBObjectFactory());
  EXPECT_NE(&app.SourceDBObjectFactory()->GetConnection(), &app.DestDBObjectFactory()->GetConnection());
  EXPECT_EQ(app.DestDBObjectFactory()->GetKind(), "Postgres");

  // A connected side reports its server version; the other stays silent.
  test::PgParams pg = test::TestPg();
  // Only the source side logs on, using pg_-prefixed parameters built from the test server's
  // settings.
  ASSERT_TRUE(app.SourceDBObjectFactory()->GetLogon().LogonFromCmdParams(
      {"pg_server=" + pg.host, "pg_port=" + pg.port, "pg_database=" + pg.database, "pg_username=" + pg.user,
       "pg_password=" + pg.password}));
  std::string info = app.GetSystemInfo();
  std::size_t at = info.find("\r\nSource DB Version: ");
  ASSERT_NE(at, std::string::npos) << info;
  // 21 is the length of "\r\nSource DB Version: " (2 + 19), so a longer string means a version
  // text follows it.
  EXPECT_GT(info.size(), at + 21) << info;  // a version follows
  EXPECT_EQ(info.find("Dest DB Version"), std::string::npos) << info;
  // rfind(prefix, 0) == 0 checks that the connected side's text starts with its kind and a version
  // line.
  EXPECT_EQ(app.SourceDBInfoText().rfind("DB Type: Postgres\r\nVersion: ", 0), 0u) << app.SourceDBInfoText();
  EXPECT_EQ(app.DestDBInfoText(), "");
}

}  // namespace
}  // namespace velmora
