// The SSH tunnel against a real OpenSSH server on 127.0.0.1 (started by
// scripts/ssh-test-server for this test process, stopped at its end) and the
// real PostgreSQL test server behind it.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <vector>

#include "DbTestKinds.h"
#include "base/Exception.h"
#include "base/Folders.h"
#include "base/MyIniFile.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/kinds/PostgresDBLogonOption.h"
#include "dbaccess/ssh/SSHConnection.h"
#include "dbaccess/ssh/SSHHostKeyUI.h"

namespace velmora {
namespace {

// Result of starting this process's sshd. Ok and Why say whether it runs and, if not, why. Env
// holds the KEY=VALUE lines the start script printed. Get returns "" for a key that is absent.
// Port goes through atoi, so a missing or non-numeric port reads as 0, which Server() treats as a
// failed start.
struct SshServer {
  bool Ok = false;
  std::string Why, Dir;
  std::map<std::string, std::string> Env;
  std::string Get(const std::string& k) const { return Env.count(k) ? Env.at(k) : ""; }
  int Port() const { return std::atoi(Get("VELMORA_SSH_PORT").c_str()); }
};

// Named after the process id, so the parallel ctest processes each get their own server directory;
// StopServer and Server() derive the same name and so reach the same server.
std::string ServerDir() { return "/tmp/velmora-ssh-" + std::to_string(::getpid()); }

// Run at process exit. The script's output is discarded and its return code ignored, since at that
// point a failed stop can no longer be reported.
void StopServer() {
  std::string cmd = test::SourceDir() + "/scripts/ssh-test-server stop " + ServerDir() + " >/dev/null 2>&1";
  [[maybe_unused]] int rc = std::system(cmd.c_str());
}

// Binding port 0 lets the kernel pick a free loopback port, which getsockname reads back before
// the socket is closed. The caller gets a port number with nothing listening on it, used both to
// start an sshd and as an unreachable SSH port.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// One sshd per test process (ctest runs the cases as parallel processes).
const SshServer& Server() {
  // A function-local static is built once per process, so every Server() call returns the same
  // result, a failed start included; a failed start is never retried within the process.
  static SshServer s = [] {
    SshServer r;
    r.Dir = ServerDir();
    std::string cmd =
        test::SourceDir() + "/scripts/ssh-test-server start " + r.Dir + " " + std::to_string(FreePort()) + " 2>&1";
    // The command ends in 2>&1, so the script's error text lands in out and becomes Why when the
    // start fails.
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    // pclose yields the script's exit status; a popen that failed gives -1, and both count as
    // failure.
    int rc = p ? ::pclose(p) : -1;
    if (rc != 0) {
      r.Why = out.empty() ? "the script did not run" : out;
      return r;
    }
    // Registered only after a successful start, so a process whose sshd never started does not run
    // the stop script.
    std::atexit(StopServer);
    // Each line is split at its first '='; lines without one are ignored. A last line without a
    // newline is still read, because nl is npos and substr takes the rest. Example:
    // "VELMORA_SSH_PORT=2222\n" sets Env["VELMORA_SSH_PORT"] to "2222".
    for (std::size_t at = 0; at < out.size();) {
      std::size_t nl = out.find('\n', at);
      std::string line = out.substr(at, nl - at);
      if (auto eq = line.find('='); eq != std::string::npos) r.Env[line.substr(0, eq)] = line.substr(eq + 1);
      at = nl == std::string::npos ? out.size() : nl + 1;
    }
    // A zero port, from a missing or unparsable VELMORA_SSH_PORT, marks the start as failed even
    // though the script exited with 0.
    r.Ok = r.Port() > 0;
    if (!r.Ok) r.Why = "no port in the script's output: " + out;
    return r;
  }();
  return s;
}

// GTEST_SKIP only returns from the function it appears in, so a derived fixture calling a SetUp
// that uses this must check IsSkipped itself, as SSHLogon does.
#define REQUIRE_SSHD()                                                                              \
  do {                                                                                              \
    if (!Server().Ok) GTEST_SKIP() << "OpenSSH test server could not be started: " << Server().Why; \
  } while (0)

// "[127.0.0.1]:port <type> <key>": the known-hosts line of the test server.
std::string KnownHostsLine(const std::string& pubFile) {
  // A public-key file reads "<type> <key> <comment>". Cutting at the last space drops the comment;
  // the bracketed host:port form is how known-hosts files name a server on a non-default port.
  std::string pub = test::ReadFile(pubFile);
  pub = pub.substr(0, pub.find_last_of(' '));  // without the comment
  return "[127.0.0.1]:" + std::to_string(Server().Port()) + " " + pub + "\n";
}

// Each process searches its own range of local ports, so that parallel test
// processes (and the busy-port case, which blocks 4217..4236) do not collide.
int PortRangeStart() { return 30000 + static_cast<int>(::getpid() % 1000) * 20; }

// Points the tunnel at the test sshd with the script's user and password. The remote end is the
// PostgreSQL test server, so forwards lead to pg.host:pg.port as seen from sshd. LocalPortStart
// follows the process's own range, e.g. pid 12345 gives 30000 + 345 * 20 = 36900.
void Configure(TSSHConnection& t, const std::string& knownHosts) {
  t.Host = "127.0.0.1";
  t.Port = Server().Port();
  t.User = Server().Get("VELMORA_SSH_USER");
  t.Password = Server().Get("VELMORA_SSH_PASSWORD");
  t.KnownHostsFile = knownHosts;
  t.LocalPortStart = PortRangeStart();
  test::PgParams pg = test::TestPg();
  t.SetRemote(pg.host, std::atoi(pg.port.c_str()));
}

// True only when a TCP connect succeeds, which is how the tests prove that a listener exists or is
// gone.
bool CanConnect(const std::string& address, int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// The same over IPv6 (the listener is IPv4 and must not answer there either).
bool CanConnect6(const in6_addr& address, int port) {
  // A host without IPv6 sockets counts as unreachable, which is what the callers expect anyway.
  int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_port = htons(static_cast<uint16_t>(port));
  a.sin6_addr = address;
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// A host-key UI that claims to be interactive, records each question it is asked and always gives
// the same answer, so tests can count the questions and steer the outcome.
class AnsweringUI : public TSSHHostKeyUI {
 public:
  explicit AnsweringUI(bool answer) : Answer(answer) {}
  bool Interactive() const override { return true; }
  bool ConfirmHostKey(const std::string& question) override {
    Questions.push_back(question);
    return Answer;
  }
  bool Answer;
  std::vector<std::string> Questions;
};

// Each test gets a fresh temporary known_hosts file holding the test server's host key. TearDown
// clears the global host-key UI so that a pointer to a test-local AnsweringUI does not outlive its
// test.
class SSHTunnel : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureDbTestEnvironment();
    REQUIRE_SSHD();
    KnownHosts = Dir.File("known_hosts");
    test::WriteFile(KnownHosts, KnownHostsLine(Server().Get("VELMORA_SSH_HOST_KEY_PUB")));
  }
  void TearDown() override { SetSSHHostKeyUI(nullptr); }
  test::ScopedTempDir Dir;
  std::string KnownHosts;
};

// Logons through a tunnel: the known-hosts file of the application-data folder
// holds the test server's key, the tunnel searches this process's port range.
class SSHLogon : public SSHTunnel {
 protected:
  // The base SetUp may have skipped, and its GTEST_SKIP only left that function, hence the
  // IsSkipped check. Logons read the known-hosts file of the application-data folder, not the
  // fixture's file, so the key is written there too.
  void SetUp() override {
    SSHTunnel::SetUp();
    if (IsSkipped()) return;
    VELMORA_REQUIRE_PG();
    test::WriteFile(AppDataFolder() + "known_hosts", KnownHostsLine(Server().Get("VELMORA_SSH_HOST_KEY_PUB")));
  }
  // Must run before a LogonFrom* call, so that the tunnel, once the logon starts it, searches this
  // process's port range rather than its default one.
  static TSSHConnection& TunnelOf(TDBLogon& logon) {
    auto* t = dynamic_cast<TSSHConnection*>(logon.Tunnel());
    EXPECT_NE(t, nullptr);
    t->LocalPortStart = PortRangeStart();
    return *t;
  }
};

// Opens the query and returns the first column of the first row as an integer.
long long Count(TDBConnection& c, const std::string& sql) {
  TDBQuery q(c);
  q.SetSQL(sql);
  q.Open();
  return q.AsInteger(0);
}

TEST_F(SSHLogon, IniSectionLogonCarriesOdbcAndCopyConnectionsAtOnce) {
  test::PgParams pg = test::TestPg();
  std::string ini = Dir.File("run.uld");
  {
    TMyIniFile f(ini);
    f.WriteString("TargetDB", "Server", pg.host);
    f.WriteString("TargetDB", "Port", pg.port);
    f.WriteString("TargetDB", "Database", pg.database);
    f.WriteString("TargetDB", "Username", pg.user);
    f.WriteString("TargetDB", "Password", pg.password);
    f.WriteBool("TargetDB", "UseSSH", true);
    f.WriteString("TargetDB", "SSHHost", "127.0.0.1");
    f.WriteInteger("TargetDB", "SSHPort", Server().Port());
    f.WriteString("TargetDB", "SSHUserName", Server().Get("VELMORA_SSH_USER"));
    f.WriteString("TargetDB", "SSHPassword", Server().Get("VELMORA_SSH_PASSWORD"));
  }
  TDBLogon logon("Postgres");
  TSSHConnection& tunnel = TunnelOf(logon);
  ASSERT_TRUE(logon.LogonFromIni(ini, "TargetDB"));
  TDBConnection& c = logon.Connection();
  EXPECT_EQ(c.Server, "127.0.0.1");
  EXPECT_EQ(c.Port, tunnel.LocalPort());
  EXPECT_GE(tunnel.LocalPort(), PortRangeStart());
  EXPECT_TRUE(tunnel.Active());

  std::string table = "ssh_copy_" + std::to_string(::getpid());
  c.ExecSQL("drop table if exists " + table);
  c.ExecSQL("create table " + table + " (id integer primary key, name text)");

  // A second connection through the same tunnel, as the COPY writer opens one.
  std::string conninfo = "host=127.0.0.1 port=" + std::to_string(tunnel.LocalPort()) + " dbname=" + pg.database +
                         " user=" + pg.user + " password=" + pg.password + " connect_timeout=10";
  // A libpq connection opened beside the ODBC one and through the same local port, so the tunnel
  // now carries two forwards at once.
  PGconn* copy = PQconnectdb(conninfo.c_str());
  ASSERT_EQ(PQstatus(copy), CONNECTION_OK) << PQerrorMessage(copy);
  EXPECT_EQ(tunnel.OpenForwards(), 2);
  PGresult* r = PQexec(copy, ("copy " + table + " (id, name) from stdin").c_str());
  ASSERT_EQ(PQresultStatus(r), PGRES_COPY_IN) << PQerrorMessage(copy);
  PQclear(r);
  // At about 65 bytes a row (row 10000 is 5+1+12+5+1+40+1 bytes), the 60000-byte threshold sends
  // roughly 920 rows per PQputCopyData, about 22 large writes in total through the forward.
  const int rows = 20000;
  std::string chunk;
  for (int i = 1; i <= rows; ++i) {
    chunk += std::to_string(i) + "\tname number " + std::to_string(i) + " " + std::string(40, 'x') + "\n";
    if (chunk.size() > 60000 || i == rows) {
      ASSERT_EQ(PQputCopyData(copy, chunk.data(), static_cast<int>(chunk.size())), 1);
      chunk.clear();
    }
  }
  ASSERT_EQ(PQputCopyEnd(copy, nullptr), 1);
  r = PQgetResult(copy);
  EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(copy);
  PQclear(r);
  PQfinish(copy);

  // Every row arrived whole, read back through the ODBC connection.
  EXPECT_EQ(Count(c, "select count(*) from " + table), rows);
  // The ids 1..20000 must add up to 20000 * 20001 / 2 = 200010000; a lost or duplicated row would
  // change this.
  EXPECT_EQ(Count(c, "select sum(id) from " + table), static_cast<long long>(rows) * (rows + 1) / 2);
  // Compares each stored name with the text built from its id, so a row cut short or corrupted in
  // transit would lower the count.
  EXPECT_EQ(Count(c, "select count(*) from " + table + " where name = 'name number ' || id || ' ' || repeat('x', 40)"),
            rows);
  c.ExecSQL("drop table " + table);

  // Logoff: the database first, then the tunnel; the local port is closed.
  int port = tunnel.LocalPort();
  logon.Logoff();
  EXPECT_FALSE(c.Connected());
  EXPECT_FALSE(tunnel.Active());
  // After Logoff nothing may listen on the tunnel's former port.
  EXPECT_FALSE(CanConnect("127.0.0.1", port));
}

TEST_F(SSHLogon, CommandLineAndDialogLogonsUseTheTunnel) {
  test::PgParams pg = test::TestPg();
  {
    // Command line: ssh_* pairs with the side prefix, the SSH password from the environment.
    ::setenv("VELMORA_SOURCE_SSH_PASSWORD", Server().Get("VELMORA_SSH_PASSWORD").c_str(), 1);
    TDBLogon logon("Postgres");
    TSSHConnection& tunnel = TunnelOf(logon);
    logon.Option().SetCmdSide("source_");
    TCmdParams pairs = test::LogonPairs(test::DbKind::Postgres, "");
    pairs.push_back("source_ssh_host=127.0.0.1");
    pairs.push_back("source_ssh_port=" + std::to_string(Server().Port()));
    pairs.push_back("source_ssh_username=" + Server().Get("VELMORA_SSH_USER"));
    ASSERT_TRUE(logon.LogonFromCmdParams(pairs));
    ::unsetenv("VELMORA_SOURCE_SSH_PASSWORD");
    EXPECT_TRUE(tunnel.Active());
    EXPECT_EQ(logon.Connection().Port, tunnel.LocalPort());
    EXPECT_EQ(Count(logon.Connection(), "select 41 + 1"), 42);
  }
  {
    // Dialog: remembered under the database's own address and the SSH host,
    // not under 127.0.0.1 and the tunnel's local port.
    TDBLogon logon("Postgres");
    TunnelOf(logon);
    // The logon was made for "Postgres", so its option object is taken to be the PostgreSQL kind.
    auto& o = static_cast<TPostgresDBLogonOption&>(logon.Option());
    o.Server = pg.host;
    o.Port = pg.port;
    o.Database = pg.database;
    o.Username = pg.user;
    o.Password = pg.password;
    o.UseSSH = true;
    o.SSHOption.SSHHost = "127.0.0.1";
    o.SSHOption.SSHPort = Server().Port();
    o.SSHOption.SSHUserName = Server().Get("VELMORA_SSH_USER");
    o.SSHOption.SSHPassword = Server().Get("VELMORA_SSH_PASSWORD");
    ASSERT_TRUE(logon.LogonFromOption("Source"));
    EXPECT_EQ(Count(logon.Connection(), "select 7"), 7);
    std::string name = pg.user + "@" + pg.host + ":" + pg.port + ":" + pg.database + " via 127.0.0.1";
    EXPECT_EQ(o.ReadLastLogonName("Source"), name);
    // Reloading under that name shows that the SSH settings and the database's own port were
    // stored, not the tunnel's local port.
    TPostgresDBLogonOption back;
    back.LoadFromRegistry(name);
    EXPECT_TRUE(back.UseSSH);
    EXPECT_EQ(back.SSHOption.SSHPort, Server().Port());
    EXPECT_EQ(back.Port, pg.port);
  }
}

TEST_F(SSHLogon, ASshFailureOnTheCommandLineNamesTheDatabase) {
  TDBLogon logon("Postgres");
  TunnelOf(logon);
  logon.Option().SetCmdSide("dest_");
  TCmdParams pairs = test::LogonPairs(test::DbKind::Postgres, "");
  pairs.push_back("dest_ssh_host=127.0.0.1");
  pairs.push_back("dest_ssh_port=" + std::to_string(Server().Port()));
  pairs.push_back("dest_ssh_username=" + Server().Get("VELMORA_SSH_USER"));
  pairs.push_back("dest_ssh_password=wrong");
  try {
    logon.LogonFromCmdParams(pairs);
    FAIL() << "logged on with a wrong SSH password";
  } catch (const Exception& e) {
    std::string m = e.what();
    // rfind with position 0 only matches at the start, so this checks that the message begins with
    // the database name and the SSH stage.
    EXPECT_EQ(m.rfind("Can not via cmd login database " + test::TestPg().database + ". At SSH connect: ", 0), 0u) << m;
    EXPECT_NE(m.find("refused the password"), std::string::npos) << m;
    EXPECT_EQ(m.find("wrong"), std::string::npos) << "the password must not be shown: " << m;
  }
  EXPECT_FALSE(logon.Connection().Connected());
  // A port that is not a number is refused before anything connects.
  TCmdParams badPort = test::LogonPairs(test::DbKind::Postgres, "");
  badPort.push_back("dest_ssh_host=127.0.0.1");
  // 70000 lies outside the 16-bit port range; this must be rejected as input before any connection
  // is tried.
  badPort.push_back("dest_ssh_port=70000");
  EXPECT_THROW(logon.LogonFromCmdParams(badPort), EInputError);
}

// Arrange breaks one thing on a connection that is otherwise configured correctly; Expected lists
// the texts the resulting error must contain.
struct FailureCase {
  const char* Name;
  void (*Arrange)(TSSHConnection&, const std::string& knownHosts);
  const char* Expected;  // every part must be in the message, "|"-separated
};

// UnreachableHost points at a freshly freed port with nothing listening. UnknownUserKey drops the
// four characters ".pub", which offers the server's private host key as the user key, a key the
// server does not accept for that user.
const FailureCase FailureCases[] = {
    {"WrongPassword", [](TSSHConnection& t, const std::string&) { t.Password = "not-the-password"; },
     "SSH server 127.0.0.1:|refused the password of user velmora-ssh."},
    {"UnreachableHost", [](TSSHConnection& t, const std::string&) { t.Port = FreePort(); },
     "Can not connect to SSH server 127.0.0.1:"},
    {"ChangedHostKey",
     [](TSSHConnection& t, const std::string& knownHosts) {
       // The stored key of this server is another one (the client key stands in).
       test::WriteFile(knownHosts, KnownHostsLine(Server().Get("VELMORA_SSH_KEY") + ".pub"));
     },
     "has changed|The connection is refused|remove its old entry from \"|known_hosts\""},
    {"UnknownHostKeyOnTheCommandLine",
     [](TSSHConnection& t, const std::string& knownHosts) { test::WriteFile(knownHosts, ""); },
     "is not known (SHA256:|256 bits|command-line mode|ssh-keyscan -p |127.0.0.1 >> \"|known_hosts\""},
    {"UnknownUserKey",
     [](TSSHConnection& t, const std::string&) {
       t.AuthKind = "PublicKey";
       t.KeyFile =
           Server().Get("VELMORA_SSH_HOST_KEY_PUB").substr(0, Server().Get("VELMORA_SSH_HOST_KEY_PUB").size() - 4);
     },
     "refused the public key of user velmora-ssh."},
};

// Each case gets a new connection and a rewritten known-hosts file, because an earlier case's
// Arrange may have replaced or emptied the file.
TEST_F(SSHTunnel, FailuresSayWhatWentWrong) {
  for (const FailureCase& c : FailureCases) {
    SCOPED_TRACE(c.Name);
    TSSHConnection t;
    Configure(t, KnownHosts);
    test::WriteFile(KnownHosts, KnownHostsLine(Server().Get("VELMORA_SSH_HOST_KEY_PUB")));
    c.Arrange(t, KnownHosts);
    // Read after Arrange, so the later comparison proves that the failed Connect itself wrote
    // nothing to the file.
    std::string known = test::ReadFile(KnownHosts);
    try {
      t.Connect();
      ADD_FAILURE() << "connected";
    } catch (const Exception& e) {
      std::string m = e.what(), expected = c.Expected;
      // Splits Expected at each '|' and searches the message for every part; "a|b" checks "a",
      // then "b", and the break ends the loop after the last part.
      for (std::size_t at = 0; at <= expected.size();) {
        std::size_t bar = expected.find('|', at);
        std::string part = expected.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        EXPECT_NE(m.find(part), std::string::npos) << "\"" << part << "\" not in: " << m;
        if (bar == std::string::npos) break;
        at = bar + 1;
      }
    }
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(test::ReadFile(KnownHosts), known) << "the known-hosts file must be left as it was";
    // PortRangeStart is the first port the search would try, so a listener left behind by the
    // failed Connect would show up there.
    EXPECT_FALSE(CanConnect("127.0.0.1", PortRangeStart())) << "nothing may listen after a failed connect";
  }
}

// With an empty known-hosts file, a "no" answer must ask exactly once and store nothing. A "yes"
// answer must ask once and store the key, and the reconnect after that must find the key without
// asking again.
TEST_F(SSHTunnel, AnUnknownHostKeyIsAskedForOnceAndThenKnown) {
  test::WriteFile(KnownHosts, "");
  AnsweringUI no(false);
  SetSSHHostKeyUI(&no);
  TSSHConnection t;
  Configure(t, KnownHosts);
  EXPECT_THROW(t.Connect(), Exception);
  ASSERT_EQ(no.Questions.size(), 1u);
  EXPECT_EQ(no.Questions[0].rfind("The authenticity of server can not be verified.\r\nFingerprint for the key received "
                                  "from server: SHA256:",
                                  0),
            0u)
      << no.Questions[0];
  EXPECT_NE(no.Questions[0].find(".\r\nKey length: 256 bits.\r\nAre you sure you want to continue connecting?"),
            std::string::npos)
      << no.Questions[0];
  EXPECT_EQ(test::ReadFile(KnownHosts), "");

  AnsweringUI yes(true);
  SetSSHHostKeyUI(&yes);
  t.Connect();
  EXPECT_EQ(yes.Questions.size(), 1u);
  EXPECT_NE(test::ReadFile(KnownHosts).find("[127.0.0.1]:" + std::to_string(Server().Port())), std::string::npos);
  t.Disconnect();
  t.Connect();  // the key is stored now: nobody is asked again
  EXPECT_EQ(yes.Questions.size(), 1u);
}

// Holds the tunnel's whole search window of 4217..4236. ListenOnLoopback gives a negative result
// for a port that another process already holds, and such ports are left alone.
TEST_F(SSHTunnel, TwentyBusyPortsFailAndTheSearchUsesTheNextFreePort) {
  // Ports that another process holds stay busy too; only those bound here are released.
  std::vector<int> held(20, -1);
  for (int i = 0; i < 20; ++i) {
    int port = 0;
    held[i] = ListenOnLoopback(4217 + i, 1, port);
  }
  TSSHConnection t;
  Configure(t, KnownHosts);
  t.LocalPortStart = 4217;
  try {
    t.Connect();
    ADD_FAILURE() << "connected with every port busy";
  } catch (const Exception& e) {
    // The message is compared exactly as the tunnel produces it.
    EXPECT_STREQ(e.what(), "Can not use SSH tunneling: bing listen port error.");
  }
  ASSERT_GE(held[1], 0) << "port 4218 is used by another process";
  ::close(held[1]);
  held[1] = -1;
  // With only 4218 released, a successful Connect shows that the search moves on to the next free
  // port.
  t.Connect();
  EXPECT_EQ(t.LocalPort(), 4218);
  t.Disconnect();
  for (int fd : held)
    if (fd >= 0) ::close(fd);
  EXPECT_EQ(t.LocalPort(), 4218);  // the next search starts where the last one ended
}

// The password is cleared, so only the key file can authenticate.
TEST_F(SSHTunnel, ListensOnLoopbackOnlyAndWithAKeyInsteadOfAPassword) {
  TSSHConnection t;
  Configure(t, KnownHosts);
  t.AuthKind = "PublicKey";
  t.Password.clear();
  t.KeyFile = Server().Get("VELMORA_SSH_KEY");
  t.Connect();
  ASSERT_TRUE(t.Active());
  int port = t.LocalPort();
  EXPECT_TRUE(CanConnect("127.0.0.1", port));
  EXPECT_FALSE(CanConnect("127.0.0.2", port)) << "reachable on 127.0.0.2";
  ifaddrs* list = nullptr;
  ASSERT_EQ(::getifaddrs(&list), 0);
  EXPECT_FALSE(CanConnect6(in6addr_loopback, port)) << "reachable on ::1";
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET6) {
      const in6_addr& a6 = reinterpret_cast<sockaddr_in6*>(i->ifa_addr)->sin6_addr;
      char text[INET6_ADDRSTRLEN] = {};
      ::inet_ntop(AF_INET6, &a6, text, sizeof text);
      // Link-local addresses are skipped because a connect to one needs a scope id, which is left
      // zero here.
      if (!IN6_IS_ADDR_LINKLOCAL(&a6)) {
        EXPECT_FALSE(CanConnect6(a6, port)) << "reachable on " << text;
      }
      continue;
    }
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
    if (std::string(text) == "127.0.0.1") continue;
    EXPECT_FALSE(CanConnect(text, port)) << "reachable on " << text;
  }
  ::freeifaddrs(list);
  t.Disconnect();
  EXPECT_FALSE(t.Active());
}

TEST_F(SSHTunnel, ALostSessionClosesTheForwardsAndTheListener) {
  // A server of this test's own, stopped under the open tunnel.
  std::string dir = ServerDir() + "-lost";
  std::string script = test::SourceDir() + "/scripts/ssh-test-server ";
  int sshPort = FreePort();
  ASSERT_EQ(std::system((script + "start " + dir + " " + std::to_string(sshPort) + " >/dev/null").c_str()), 0);
  std::string pub = test::ReadFile(dir + "/host_key.pub");
  test::WriteFile(KnownHosts,
                  "[127.0.0.1]:" + std::to_string(sshPort) + " " + pub.substr(0, pub.find_last_of(' ')) + "\n");
  TSSHConnection t;
  Configure(t, KnownHosts);
  t.Port = sshPort;
  t.Connect();
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(t.LocalPort()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // Waits up to 100 * 20 ms = 2 s for the tunnel to register the accepted connection.
  for (int i = 0; i < 100 && t.OpenForwards() == 0; ++i) ::usleep(20000);
  EXPECT_EQ(t.OpenForwards(), 1);

  ASSERT_EQ(std::system((script + "stop " + dir).c_str()), 0);
  // Waits up to 250 * 20 ms = 5 s for the tunnel to notice that the session is gone.
  for (int i = 0; i < 250 && t.Active(); ++i) ::usleep(20000);
  EXPECT_FALSE(t.Active());
  char c;
  // The 5-second receive timeout makes a forward that never closes show up as -1 rather than
  // blocking the test; 0 means an orderly close.
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  EXPECT_EQ(::recv(fd, &c, 1, 0), 0) << "the forwarded connection must end, not hang";
  ::close(fd);
  EXPECT_FALSE(CanConnect("127.0.0.1", t.LocalPort()));
  // Disconnect must still be callable after the tunnel has ended on its own.
  t.Disconnect();
}

}  // namespace
}  // namespace velmora
