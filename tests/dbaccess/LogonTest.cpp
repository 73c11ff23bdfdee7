// Logons as the program performs them, against real SQLite files and the
// real PostgreSQL server: INI sections, command-line pairs, remembered
// logons, and what the user sees when a logon fails.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "DbTestKinds.h"
#include "base/DBKinds.h"
#include "base/Exception.h"
#include "base/Log.h"
#include "base/MyIniFile.h"
#include "base/SettingsStore.h"
#include "dbaccess/DBLogonUI.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/kinds/PostgresDBLogonOption.h"
#include "dbaccess/kinds/SqliteDBLogonOption.h"

namespace velmora {
namespace {

using test::DbKind;

// Returns only the permission bits. A path that cannot be stat'ed gives 0, so an absent file fails
// any 0600 check.
unsigned FileMode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Fills a logon option of the kind for the test database.
void FillOption(DbKind kind, TDBLogonOption& o, const std::string& sqliteFile) {
  // The static_casts assume the option was made for this kind. SQLite needs only the file path,
  // while PostgreSQL takes all five connection values from TestPg().
  if (kind == DbKind::Sqlite) {
    static_cast<TSqliteDBLogonOption&>(o).Database = sqliteFile;
    return;
  }
  auto& pg = static_cast<TPostgresDBLogonOption&>(o);
  test::PgParams p = test::TestPg();
  pg.Server = p.host;
  pg.Port = p.port;
  pg.Database = p.database;
  pg.Username = p.user;
  pg.Password = p.password;
}

// Succeeds only when the query runs over the logon's connection and its first column reads 1.
bool SelectOne(TDBLogon& logon) {
  TDBQuery q(logon.Connection());
  q.SetSQL("select 1");
  q.Open();
  return q.AsInteger(0) == 1;
}

class Logon : public ::testing::TestWithParam<DbKind> {
 protected:
  void SetUp() override {
    VELMORA_REQUIRE_KIND(GetParam());
    test::EnsureDbTestEnvironment();
    SqliteFile = Dir.File("db.sqlite");
    // An empty file is written because a logon to a SQLite file that does not exist is refused
    // (see BadSettingsAreRefusedBeforeAnyConnect).
    test::WriteFile(SqliteFile, "");
  }
  test::ScopedTempDir Dir;
  std::string SqliteFile;
};

TEST_P(Logon, FromIniSectionWrittenByTheProgram) {
  auto option = TDBObjectFactory::CreateLogonOption(test::KindWord(GetParam()));
  FillOption(GetParam(), *option, SqliteFile);
  std::string ini = Dir.File("session.uld");
  // The section written here is read back through a separate TDBLogon, so the test passes only if
  // SaveToIni and LogonFromIni agree on the keys.
  option->SaveToIni(ini, "SourceDB");
  // A file that holds a password is the owner's alone.
  EXPECT_EQ(FileMode(ini), 0600u);
  TMyIniFile file(ini);
  EXPECT_EQ(file.ReadString("SourceDB", "DBType"), option->GetDBType());
  if (GetParam() == DbKind::Postgres) {
    // This only checks that the stored Password differs from the plain password.
    EXPECT_NE(file.ReadString("SourceDB", "Password"), test::TestPg().password);
  }

  TDBLogon logon(test::KindWord(GetParam()));
  EXPECT_TRUE(logon.LogonFromIni(ini, "SourceDB"));
  EXPECT_TRUE(SelectOne(logon));
}

TEST_P(Logon, FromCommandLinePairsWithSideKindAndPlainNames) {
  TDBLogon logon(test::KindWord(GetParam()));
  logon.Option().SetCmdSide("dest_");
  TCmdParams pairs = test::LogonPairs(GetParam(), SqliteFile);
  // The side's own name wins over the kind's name and the plain name.
  for (std::string& p : pairs) p = "dest_" + p.substr(p.find('_') + 1);
  pairs.push_back(GetParam() == DbKind::Sqlite ? "sqlite_database=/nowhere/else.db" : "pg_database=nowhere_else");
  pairs.push_back("database=plain_loses");
  EXPECT_TRUE(logon.LogonFromCmdParams(pairs));
  EXPECT_TRUE(SelectOne(logon));
}

TEST_P(Logon, RememberedInTheSettingsStoreUnderTheKindsListKey) {
  auto option = TDBObjectFactory::CreateLogonOption(test::KindWord(GetParam()));
  FillOption(GetParam(), *option, SqliteFile);
  option->SavePassword = true;
  // The process id keeps the name apart from those of other test runs that share the store. The
  // backslash shows how a name is turned into a key.
  std::string name = "team\\" + test::KindWord(GetParam()) + std::to_string(::getpid());
  option->SaveToRegistry(name);
  option->WriteLastLogonName(name, "Source");
  EXPECT_EQ(FileMode(SettingsStoreFile()), 0600u);
  std::string list =
      GetParam() == DbKind::Sqlite ? "Software\\Quillbay\\SQLiteList" : "Software\\Quillbay\\PostgresList";
  EXPECT_EQ(option->GetListRegistryKey(), list);
  // In the key path, the backslash of the saved name appears as "//". For example,
  // "team\<kind><pid>" is stored under "<list>\team//<kind><pid>".
  EXPECT_TRUE(RegValueExists(list + "\\team//" + test::KindWord(GetParam()) + std::to_string(::getpid()), "Password"));

  auto loaded = TDBObjectFactory::CreateLogonOption(test::KindWord(GetParam()));
  std::vector<std::string> names;
  loaded->GetSavedLogonNames(names);
  EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
  EXPECT_EQ(loaded->ReadLastLogonName("Source"), name);
  loaded->LoadFromRegistry(name);
  EXPECT_EQ(loaded->Password, option->Password);
  // A bare connection made from the provider name, filled only by ApplyToConnection, proves that
  // the values loaded from the store are enough to connect.
  TDBConnection conn(DBKindToProviderName(test::KindWord(GetParam())));
  loaded->ApplyToConnection(conn);
  conn.Connect();
  EXPECT_TRUE(conn.Connected());
}

// Every Logon test runs once per kind, and KindName gives the instances readable names.
INSTANTIATE_TEST_SUITE_P(Kinds, Logon, ::testing::Values(DbKind::Sqlite, DbKind::Postgres), test::KindName);

// The failure text of a command-line logon, and how long it took.
std::pair<std::string, double> FailingCmdLogon(const std::string& kind, const TCmdParams& pairs) {
  TDBLogon logon(kind);
  auto start = std::chrono::steady_clock::now();
  std::string message;
  try {
    logon.LogonFromCmdParams(pairs);
  } catch (const Exception& e) {
    message = e.what();
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {message, seconds};
}

TEST(LogonFailure, WrongPasswordGivesTheMessageWithTheServersReason) {
  VELMORA_REQUIRE_PG();
  test::EnsureDbTestEnvironment();
  // The reason text comes from the server only if the whole value, ";Port=1" included, arrived as
  // the password. The message must also keep that value out.
  test::PgParams pg = test::TestPg();
  // The ";Port=1" stays inside the password: the server refuses the password,
  // nobody tries port 1.
  auto [message, seconds] =
      FailingCmdLogon("Postgres", {"pg_server=" + pg.host, "pg_port=" + pg.port, "pg_database=" + pg.database,
                                   "pg_username=" + pg.user, "pg_password=wrong;Port=1"});
  EXPECT_EQ(message.rfind("Can not via cmd login database " + pg.database + ". ", 0), 0u) << message;
  EXPECT_NE(message.find("password authentication failed"), std::string::npos) << message;
  EXPECT_EQ(message.find("wrong;Port=1"), std::string::npos) << "the password must not appear: " << message;
  EXPECT_LT(seconds, 10);
}

TEST(LogonFailure, UnreachableServerFailsInSeconds) {
  test::EnsureDbTestEnvironment();
  // Nothing is expected to listen on loopback port 9, so the logon fails at connect time. This
  // case needs no PostgreSQL server.
  auto [message, seconds] = FailingCmdLogon(
      "Postgres", {"pg_server=127.0.0.1", "pg_port=9", "pg_database=x", "pg_username=u", "pg_password=p"});
  EXPECT_EQ(message.rfind("Can not via cmd login database x. ", 0), 0u) << message;
  EXPECT_NE(message.find("127.0.0.1"), std::string::npos) << message;
  EXPECT_LT(seconds, 10);
}

TEST(LogonFailure, BadSettingsAreRefusedBeforeAnyConnect) {
  test::EnsureDbTestEnvironment();
  test::ScopedTempDir dir;
  // The exact text combines the generic "via cmd" prefix with the reason. The file check that
  // follows shows that the refusal comes before SQLite could create the file.
  auto [missing, t1] = FailingCmdLogon("Sqlite", {"sqlite_database=" + dir.File("typo.db")});
  EXPECT_EQ(missing, "Can not via cmd login database " + dir.File("typo.db") + ". SQLite database file \"" +
                         dir.File("typo.db") + "\" does not exist");
  EXPECT_FALSE(std::filesystem::exists(dir.File("typo.db")));  // not created behind the user's back
  TDBLogon logon("Postgres");
  // The non-numeric port "54x" is refused as an input error.
  EXPECT_THROW(logon.LogonFromCmdParams({"pg_server=h", "pg_port=54x", "pg_database=d"}), EInputError);
  TDBLogon injected("Postgres");
  try {
    // A database value that holds ";Driver=..." is refused with an explanation instead of being
    // handed to the driver. ADD_FAILURE marks the case where no exception is thrown.
    injected.LogonFromCmdParams({"pg_server=h", "pg_database=d;Driver=/tmp/evil.so"});
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be passed to the ODBC driver"), std::string::npos) << e.what();
  }
}

TEST(LogonSecrets, NoPasswordInTheLogNorADriverProtocolFile) {
  VELMORA_REQUIRE_PG();
  test::EnsureDbTestEnvironment();
  TMemoryLogAppender memory;
  TLog::Logger().AddAppender(&memory);
  test::PgParams pg = test::TestPg();
  {
    TDBLogon logon("Postgres");
    EXPECT_TRUE(logon.LogonFromCmdParams(test::LogonPairs(DbKind::Postgres, "")));
    // The password is set right before GetDescription, so the description would have a password to
    // show if it printed one.
    logon.Option().Password = pg.password;
    TLog::Logger().Info(logon.Option().GetDescription());
    SelectOne(logon);
  }
  TLog::Logger().RemoveAppender(&memory);
  EXPECT_EQ(memory.GetText().find("PWD"), std::string::npos);
  EXPECT_EQ(memory.GetText().find("pw=" + pg.password), std::string::npos);
  // The driver list the process uses keeps the system's drivers and has the
  // PostgreSQL driver's logs off.
  const char* sysIni = std::getenv("ODBCSYSINI");
  ASSERT_NE(sysIni, nullptr);
  std::string list = test::ReadFile(std::string(sysIni) + "/odbcinst.ini");
  // The entry runs from its own header to the next line that starts with "[", so CommLog is
  // checked only inside the PostgreSQL Unicode section.
  std::string pgEntry = list.substr(list.find("[PostgreSQL Unicode]"));
  pgEntry = pgEntry.substr(0, pgEntry.find("\n["));
  EXPECT_NE(pgEntry.find("CommLog=0"), std::string::npos) << pgEntry;
  EXPECT_NE(list.find("[FreeTDS]"), std::string::npos);
  // Debian's driver entry would log the session to /tmp/psqlodbc_<program>_<user><pid>.log.
  for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
    std::string name = entry.path().filename().string();
    // Only files with the psqlodbc_ prefix that end in this process's id plus ".log" count. Files
    // left by other processes are ignored.
    if (name.rfind("psqlodbc_", 0) == 0) {
      EXPECT_EQ(name.find(std::to_string(::getpid()) + ".log"), std::string::npos) << name;
    }
  }
}

// Stands in for the SSH tunnel (no SSH server runs here): records whether the
// database was still connected when the tunnel closed.
class RecordingTunnel : public TSSHTunnel {
 public:
  // Every member except Disconnect does nothing. Disconnect records whether the connection given
  // here was still open at the moment the tunnel closed.
  explicit RecordingTunnel(TDBConnection* conn, bool* dbWasConnected) : Conn(conn), DbWasConnected(dbWasConnected) {}
  void Apply(const TSSHConnectionOption&) override {}
  void ReadInto(TSSHConnectionOption&) const override {}
  void SetRemote(const std::string&, int) override {}
  void Connect() override {}
  int LocalPort() const override { return 0; }
  bool Active() const override { return true; }
  void Disconnect() noexcept override { *DbWasConnected = Conn->Connected(); }
  TDBConnection* Conn;
  bool* DbWasConnected;
};

TEST(LogonLifetime, DestroyingALogonDisconnectsTheDatabaseBeforeTheTunnel) {
  test::EnsureDbTestEnvironment();
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("a.db"), "");
  // The flag starts true, so the test fails unless Disconnect ran and saw the database already
  // closed.
  bool dbWasConnected = true;
  {
    TDBLogon logon("Sqlite");
    logon.SetTunnel(std::make_unique<RecordingTunnel>(&logon.Connection(), &dbWasConnected));
    logon.LogonFromCmdParams({"sqlite_database=" + dir.File("a.db")});
    ASSERT_TRUE(logon.Connection().Connected());
  }
  EXPECT_FALSE(dbWasConnected);
}

TEST(LogonLifetime, ConnectionCheckReconnectsADroppedConnection) {
  test::EnsureDbTestEnvironment();
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("a.db"), "");
  TDBLogon logon("Sqlite");
  logon.LogonFromCmdParams({"sqlite_database=" + dir.File("a.db")});
  EXPECT_TRUE(logon.CheckConnection());
  // After an explicit Close, CheckConnection must still report true, and the query that follows
  // proves the connection is usable again.
  logon.Connection().Close();
  EXPECT_TRUE(logon.CheckConnection());
  EXPECT_TRUE(SelectOne(logon));
}

TEST(LogonLifetime, DialogLogonIsRememberedUnderItsDisplayName) {
  VELMORA_REQUIRE_PG();
  test::EnsureDbTestEnvironment();
  TDBLogon logon("Postgres");
  FillOption(DbKind::Postgres, logon.Option(), "");
  logon.Option().SavePassword = false;
  ASSERT_TRUE(logon.LogonFromOption("Dest"));
  test::PgParams pg = test::TestPg();
  // The remembered name is user@host:port:database. For example, ann, db, 6543 and sales give
  // "ann@db:6543:sales".
  std::string name = pg.user + "@" + pg.host + ":" + pg.port + ":" + pg.database;
  EXPECT_EQ(logon.Option().ReadLastLogonName("Dest"), name);
  TPostgresDBLogonOption back;
  back.LoadFromRegistry(name);
  EXPECT_EQ(back.Database, pg.database);
  EXPECT_EQ(back.Password, "");  // not kept unless asked to
}

TEST(LogonLifetime, CommandLineModeHasNoDialog) {
  test::EnsureDbTestEnvironment();
  TDBLogon logon("Sqlite");
  // In this environment LogonWithDialog returns false and leaves the connection closed.
  EXPECT_FALSE(logon.LogonWithDialog("Source"));
  EXPECT_FALSE(logon.Connection().Connected());
}

TEST(LogonOptions, CommandLineTextReadsBackAsWritten) {
  TPostgresDBLogonOption o;
  o.Server = "db";
  o.Port = "6543";
  o.Database = "sales";
  o.Username = "ann";
  o.Password = "s3";
  TPostgresDBLogonOption back;
  TCmdParams pairs;
  std::string text = o.GetCmdParams();
  // Each pair in the text has the form name="value" and is preceded by a blank. A pair ends at the
  // quote before the next blank, or at the end of the text for the last pair.
  for (std::size_t at = text.find(" pg_"); at != std::string::npos; at = text.find(" pg_", at + 1)) {
    std::size_t end = text.find("\" ", at);
    std::string pair = text.substr(at + 1, (end == std::string::npos ? text.size() : end + 1) - at - 1);
    // The quotes around the value are dropped. For example, pg_port="6543" (14 characters, '=' at
    // 7) becomes "pg_port=" plus substr(9, 14-7-3=4), which is "6543". This parsing assumes that
    // no value holds a quote followed by a blank.
    pairs.push_back(pair.substr(0, pair.find('=') + 1) +
                    pair.substr(pair.find('=') + 2, pair.size() - pair.find('=') - 3));
  }
  back.LoadFromCmdParams(pairs);
  EXPECT_EQ(back.GetCmdParams(), text);
  TPostgresDBLogonOption empty;
  EXPECT_FALSE(empty.Validate());
  EXPECT_EQ(empty.ErrorMessage, "Please choose Server.");
  // An option with nothing set fails validation on the server first, and its description lists no
  // connection values.
  EXPECT_EQ(empty.GetDescription(), "DBType: PostgreSQL, UseSSH: 0, UseUnicode: False");
}

}  // namespace
}  // namespace velmora
