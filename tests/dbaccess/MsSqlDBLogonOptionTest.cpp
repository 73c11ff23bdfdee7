/*
 * Tests the SQL Server logon option: round trips through command-line pairs, the settings store
 * and ini files, validation, transfer to and from a TDBConnection, and the ODBC connection strings
 * built for FreeTDS and Microsoft drivers. The last test starts a TdsLoginCatcher on a loopback
 * port and points a real FreeTDS connection at it. It then compares the user, password and
 * database that reach the catcher with the values that were set. ScratchHome runs
 * test::EnsureDbTestEnvironment before any test, and ScopedSettingsFile keeps each settings-store
 * test on its own file.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "DbTestKinds.h"
#include "base/Exception.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/kinds/MsSqlDBLogonOption.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

// config.ini and the settings store of these tests live in a scratch folder.
class ScratchHome : public ::testing::Environment {
 public:
  void SetUp() override { test::EnsureDbTestEnvironment(); }
};
// The environment is registered during static initialisation, so it is in place before
// RUN_ALL_TESTS. Googletest owns the object, and the pointer is kept only so the call has
// somewhere to go.
const auto* const kScratchHome = ::testing::AddGlobalTestEnvironment(new ScratchHome);

// Points the settings store at a scratch file and restores the previous
// setting afterwards (other tests of the process may rely on it).
class ScopedSettingsFile {
 public:
  explicit ScopedSettingsFile(const std::string& file) {
    const char* old = std::getenv("VELMORA_SETTINGS_FILE");
    // The value is copied at once because the setenv below may invalidate the pointer that getenv
    // returned.
    if (old != nullptr) Old_ = old;
    // Had_ separates an unset variable from one set to an empty string, so the destructor can
    // restore either state.
    Had_ = old != nullptr;
    setenv("VELMORA_SETTINGS_FILE", file.c_str(), 1);
  }
  ~ScopedSettingsFile() {
    if (Had_) {
      setenv("VELMORA_SETTINGS_FILE", Old_.c_str(), 1);
    } else {
      unsetenv("VELMORA_SETTINGS_FILE");
    }
  }

 private:
  std::string Old_;
  bool Had_ = false;
};

// A complete SQL-authentication logon; each test starts from it and changes only the field it
// checks.
TMsSqlDBLogonOption SqlLogon() {
  TMsSqlDBLogonOption o;
  o.Server = "sql.example";
  o.Port = "1433";
  o.Database = "Sales";
  o.Username = "sa";
  o.Password = "pw";
  o.Authentication = "SQL Server Authentication";
  return o;
}

TEST(MsSqlDBLogonOption, WrittenCommandLineReadsBackAsWritten) {
  // Both authentication kinds are run, so the round trip is checked with and without credentials.
  for (const std::string auth : {"SQL Server Authentication", "Windows Authentication"}) {
    TMsSqlDBLogonOption o = SqlLogon();
    o.Authentication = auth;
    // Pairs as the shell hands them over: name=value without the quotes.
    TCmdParams pairs;
    std::string text = o.GetCmdParams();
    // For text ` a="x y" b="z"`: at=0, eq=2, close=7, which pushes "a=x y". The next space is
    // searched from close (giving 8), so spaces inside quotes never start a pair.
    for (std::size_t at = text.find(' '); at != std::string::npos;) {
      std::size_t eq = text.find("=\"", at);
      std::size_t close = text.find('"', eq + 2);
      pairs.push_back(text.substr(at + 1, eq - at - 1) + "=" + text.substr(eq + 2, close - eq - 2));
      at = text.find(' ', close);
    }
    TMsSqlDBLogonOption back;
    back.LoadFromCmdParams(pairs);
    EXPECT_EQ(back.Authentication, auth);
    EXPECT_EQ(back.UsesSqlServerAuthentication(), o.UsesSqlServerAuthentication()) << auth;
    EXPECT_EQ(back.Server, "sql.example");
    EXPECT_EQ(back.Database, "Sales");
  }
}

TEST(MsSqlDBLogonOption, AuthNames) {
  TMsSqlDBLogonOption o;
  // A value under the mssql_ name is stored in lower case ("SERVER" becomes "server"), and
  // "server" counts as SQL Server authentication.
  o.LoadFromCmdParams({"mssql_auth=SERVER"});
  EXPECT_EQ(o.Authentication, "server");
  EXPECT_TRUE(o.UsesSqlServerAuthentication());
  o.LoadFromCmdParams({"auth=Server"});
  EXPECT_EQ(o.Authentication, "Server");  // the plain name is taken as it is
  EXPECT_TRUE(o.UsesSqlServerAuthentication());
  o.LoadFromCmdParams({"mssql_auth=Kerberos"});
  EXPECT_EQ(o.Authentication, "kerberos");
  EXPECT_FALSE(o.UsesSqlServerAuthentication());
  // After SetCmdSide("dest_"), the side-prefixed names win over the mssql_ and plain names in the
  // same list, giving Server A and Port 1500.
  o.SetCmdSide("dest_");
  o.LoadFromCmdParams({"dest_server=A", "mssql_server=B", "server=C", "dest_port=1500", "port=1"});
  EXPECT_EQ(o.Server, "A");
  EXPECT_EQ(o.Port, "1500");
}

// With Windows authentication the store gets no user name or password, and SavePassword reads back
// false even though it was saved as true.
TEST(MsSqlDBLogonOption, WindowsLogonIsRememberedWithoutCredentials) {
  test::ScopedTempDir dir;
  ScopedSettingsFile settings(dir.File("settings.ini"));
  TMsSqlDBLogonOption o = SqlLogon();
  o.SavePassword = true;
  o.Authentication = "Windows Authentication";
  o.SaveToRegistry("sql.example:Sales");
  EXPECT_EQ(o.Password, "pw");  // the object keeps its fields
  EXPECT_TRUE(o.SavePassword);
  TMsSqlDBLogonOption back;
  back.LoadFromRegistry("sql.example:Sales");
  EXPECT_EQ(back.Username, "");
  EXPECT_EQ(back.Password, "");
  EXPECT_FALSE(back.SavePassword);
  EXPECT_EQ(back.Authentication, "Windows Authentication");
  EXPECT_EQ(back.Server, "sql.example");

  // Under SQL Server authentication, and under a different key, the credentials are stored and
  // read back.
  o.Authentication = "SQL Server Authentication";
  o.SaveToRegistry("sa@sql.example:1433:Sales");
  back.LoadFromRegistry("sa@sql.example:1433:Sales");
  EXPECT_EQ(back.Username, "sa");
  EXPECT_EQ(back.Password, "pw");
  EXPECT_EQ(back.GetListRegistryKey(), "Software\\Quillbay\\SqlServerList");
}

// The ini section has no Port, so the default 1433 is filled in. The two Validate calls show that
// Server is checked before Authentication.
TEST(MsSqlDBLogonOption, IniDefaultPortAndValidate) {
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("s.ini"), "[TargetDB]\nServer=s\nDatabase=d\n");
  TMsSqlDBLogonOption o;
  o.LoadFromIni(dir.File("s.ini"), "TargetDB");
  EXPECT_EQ(o.Port, "1433");
  EXPECT_FALSE(o.Validate());
  EXPECT_EQ(o.ErrorMessage, "Please choose Authentication.");
  o.Server.clear();
  EXPECT_FALSE(o.Validate());
  EXPECT_EQ(o.ErrorMessage, "Please choose Server.");
}

TEST(MsSqlDBLogonOption, ApplyToConnection) {
  TMsSqlDBLogonOption o = SqlLogon();
  // An unparsable port is passed to the connection as 1433.
  o.Port = "not a port";
  TDBConnection conn("SQL Server");
  o.ApplyToConnection(conn);
  EXPECT_EQ(conn.Port, 1433);
  EXPECT_EQ(conn.Username, "sa");
  // SQL Server authentication is handed to the connection as the specific option "auServer", and
  // the display name takes the form user@server:port:database.
  EXPECT_EQ(conn.SpecificOption("Authentication"), "auServer");
  EXPECT_EQ(o.GetDisplayName(conn), "sa@sql.example:1433:Sales");

  // Windows authentication clears the connection's credentials and drops the user from the display
  // name. ReadFromConnection maps it back to the full name.
  o.Authentication = "Windows Authentication";
  o.ApplyToConnection(conn);
  EXPECT_EQ(conn.Username, "");
  EXPECT_EQ(conn.Password, "");
  EXPECT_EQ(o.GetDisplayName(conn), "sql.example:1433:Sales");
  TMsSqlDBLogonOption back;
  back.ReadFromConnection(conn);
  EXPECT_EQ(back.Authentication, "Windows Authentication");
}

// One case per row. If ApplyToConnection throws, the message is compared with expected; otherwise
// the built string is. A case meant to fail that builds anyway fails on that mismatch.
struct ConnCase {
  const char* name;
  TMsSqlDriverSettings settings;
  std::string server, port, user, password, auth;
  std::string expected;  // connection string, or the error message
};

class MsSqlConnectionString : public ::testing::TestWithParam<ConnCase> {};

TEST_P(MsSqlConnectionString, Builds) {
  const ConnCase& c = GetParam();
  TMsSqlDBLogonOption o;
  o.Server = c.server;
  o.Port = c.port;
  o.Database = "Sales";
  o.Username = c.user;
  o.Password = c.password;
  o.Authentication = c.auth;
  TDBConnection conn("SQL Server");
  try {
    o.ApplyToConnection(conn);  // checks with the configured driver (FreeTDS here)
    EXPECT_EQ(TMsSqlDBLogonOption::ConnectionString(conn, c.settings), c.expected);
  } catch (const EInputError& e) {
    EXPECT_EQ(e.what(), c.expected);
  }
}

const TMsSqlDriverSettings kFreeTds{"FreeTDS", "", ""};
const TMsSqlDriverSettings kMicrosoft{"ODBC Driver 18 for SQL Server", "", ""};
// With both extra fields "yes" the string trusts the server certificate; with them empty it
// carries TrustServerCertificate={no}. The FreeTDS strings carry neither key.
const TMsSqlDriverSettings kMicrosoftTrusting{"ODBC Driver 18 for SQL Server", "yes", "yes"};

// The cases contrast the two drivers. FreeTDS leaves out a default 1433 port for a named instance,
// passes "}" unchanged and refuses a value containing "};". The Microsoft driver puts the port
// after a comma in Server and doubles "}" (x}y;z becomes x}}y;z).
INSTANTIATE_TEST_SUITE_P(
    Cases, MsSqlConnectionString,
    ::testing::Values(
        ConnCase{"freetds_sql_auth", kFreeTds, "sql.example", "1433", "sa", "pw", "SQL Server Authentication",
                 "DRIVER={FreeTDS};Server={sql.example};Port={1433};Database={Sales};UID={sa};PWD={pw};"
                 "TDS_Version={auto};ClientCharset={UTF-8};"},
        ConnCase{"freetds_windows_auth", kFreeTds, "sql.example", "1433", "sa", "pw", "Windows Authentication",
                 "DRIVER={FreeTDS};Server={sql.example};Port={1433};Database={Sales};Trusted_Connection={yes};"
                 "TDS_Version={auto};ClientCharset={UTF-8};"},
        ConnCase{"freetds_named_instance_default_port", kFreeTds, "host\\SQLEXPRESS", "1433", "sa", "pw", "server",
                 "DRIVER={FreeTDS};Server={host\\SQLEXPRESS};Database={Sales};UID={sa};PWD={pw};"
                 "TDS_Version={auto};ClientCharset={UTF-8};"},
        ConnCase{"freetds_keeps_brace_as_is", kFreeTds, "s", "1500", "sa", "a;b}c}", "server",
                 "DRIVER={FreeTDS};Server={s};Port={1500};Database={Sales};UID={sa};PWD={a;b}c}};"
                 "TDS_Version={auto};ClientCharset={UTF-8};"},
        ConnCase{"freetds_refuses_brace_close", kFreeTds, "s", "1433", "sa", "x};UID={admin", "server",
                 "The password of the SQL Server logon contains \"};\", which cannot be passed safely to the ODBC "
                 "driver"},
        ConnCase{"microsoft_port_in_server", kMicrosoft, "sql.example", "1500", "sa", "x}y;z",
                 "SQL Server Authentication",
                 "DRIVER={ODBC Driver 18 for SQL Server};Server={sql.example,1500};Database={Sales};UID={sa};"
                 "PWD={x}}y;z};Encrypt={yes};TrustServerCertificate={no};"},
        ConnCase{"microsoft_windows_trusting", kMicrosoftTrusting, "sql.example", "1433", "", "",
                 "Windows Authentication",
                 "DRIVER={ODBC Driver 18 for SQL Server};Server={sql.example,1433};Database={Sales};"
                 "Trusted_Connection={yes};Encrypt={yes};TrustServerCertificate={yes};"},
        ConnCase{"port_out_of_range", kFreeTds, "s", "70000", "sa", "pw", "server", "Port \"70000\" is out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

// A one-shot TDS endpoint: answers FreeTDS's PRELOGIN, reads its LOGIN7
// packet and decodes the user name, password and database the driver took
// from the connection string.
struct LoginSeen {
  // The decoded values, as UTF-8; all three stay empty if no login packet arrives.
  std::string User, Password, Database;
};

class TdsLoginCatcher {
 public:
  TdsLoginCatcher() {
    Listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(Listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(Listen_, 1);
    socklen_t len = sizeof a;
    // The address leaves the port at zero, so the system picks a free one; getsockname reads back
    // which port that is.
    getsockname(Listen_, reinterpret_cast<sockaddr*>(&a), &len);
    Port = ntohs(a.sin_port);
    // Serve runs on its own thread so the test thread can block in Connect meanwhile. Port is set
    // first, so the test can read it as soon as construction ends.
    Result_ = std::async(std::launch::async, [this] { return Serve(); });
  }
  ~TdsLoginCatcher() { close(Listen_); }
  int Port = 0;
  LoginSeen Wait() { return Result_.get(); }

 private:
  int Listen_ = -1;
  std::future<LoginSeen> Result_;

  // Reads until it has the 8-byte header and as many bytes as the big-endian length in bytes 2 and
  // 3 (0x01 0x2C means 300). Because of short-circuit evaluation, length() is only called once the
  // header is complete. Each wait lasts at most 10 s, and a timeout, error or closed peer returns
  // false.
  static bool ReadPacket(int fd, std::string& packet) {
    packet.clear();
    auto length = [&packet] {
      return static_cast<std::size_t>(static_cast<unsigned char>(packet[2]) << 8 |
                                      static_cast<unsigned char>(packet[3]));
    };
    while (packet.size() < 8 || packet.size() < length()) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) return false;
      char buf[4096];
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      packet.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  static std::string Utf16Field(const std::string& body, std::size_t at, bool obfuscated) {
    std::size_t off = static_cast<unsigned char>(body[at]) | static_cast<unsigned char>(body[at + 1]) << 8;
    std::size_t chars = static_cast<unsigned char>(body[at + 2]) | static_cast<unsigned char>(body[at + 3]) << 8;
    std::string out;
    for (std::size_t i = 0; i < chars; ++i) {
      unsigned char b[2] = {static_cast<unsigned char>(body[off + 2 * i]),
                            static_cast<unsigned char>(body[off + 2 * i + 1])};
      for (unsigned char& x : b) {
        if (obfuscated) {
          x ^= 0xA5;
          x = static_cast<unsigned char>(x >> 4 | x << 4);
        }
      }
      unsigned cp = b[0] | b[1] << 8;  // the test values stay in the BMP
      if (cp < 0x80) {
        out += static_cast<char>(cp);
      } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      }
    }
    return out;
  }

  LoginSeen Serve() {
    pollfd p{Listen_, POLLIN, 0};
    // With no client within 15 s, an empty LoginSeen is returned, so the test fails on its
    // comparisons rather than hanging.
    if (poll(&p, 1, 15000) <= 0) return {};
    int fd = accept(Listen_, nullptr, nullptr);
    LoginSeen seen;
    std::string packet;
    // The fixed reply goes out only when the first byte of the first packet is 0x12; the following
    // packet then replaces it in packet.
    if (ReadPacket(fd, packet) && packet[0] == 0x12) {
      // PRELOGIN answer: VERSION and ENCRYPTION = not supported.
      const unsigned char body[] = {0, 0, 11, 0, 6, 1, 0, 17, 0, 1, 0xFF, 15, 0, 0x07, 0xD0, 0, 0, 2};
      // The body has 18 bytes, so the length is 26. It fits in byte 3 alone, with byte 2 zero,
      // matching the big-endian read in ReadPacket.
      std::string reply = {4, 1, 0, static_cast<char>(8 + sizeof body), 0, 0, 1, 0};
      reply.append(reinterpret_cast<const char*>(body), sizeof body);
      send(fd, reply.data(), reply.size(), 0);
      ReadPacket(fd, packet);
    }
    if (packet.size() > 8 && packet[0] == 0x10) {
      // Dropping the 8-byte header makes the offsets 40, 44 and 68, and the offsets stored there,
      // relative to the body.
      std::string body = packet.substr(8);
      seen.User = Utf16Field(body, 40, false);
      seen.Password = Utf16Field(body, 44, true);
      seen.Database = Utf16Field(body, 68, false);
    }
    // Closing right after the login packet makes Connect fail, which the test expects.
    close(fd);
    return seen;
  }
};

// The real FreeTDS driver reads the connection string we build: values with
// ";", "=", "{", "}" and non-ASCII letters reach the server as they were.
TEST(MsSqlDBLogonOption, FreeTdsReceivesValuesIntact) {
  TdsLoginCatcher server;
  TMsSqlDBLogonOption o;
  o.Server = "127.0.0.1";
  o.Port = std::to_string(server.Port);
  o.Database = "Sales;Server=evil";
  o.Username = "us{er}";
  o.Password = "p\xC3\xA4ss;PWD=x}}y=";
  o.Authentication = "SQL Server Authentication";
  TDBConnection conn("SQL Server");
  o.ApplyToConnection(conn);
  // The string is built with FreeTDS settings, as in the parameterised cases, so the values pass
  // through the same quoting that those cases check.
  conn.SetConnectionStringBuilder([](const TDBConnection& c) {
    return TMsSqlDBLogonOption::ConnectionString(c, {"FreeTDS", "", ""});
  });
  // The timeout bounds Connect if the catcher never answers.
  conn.SetLoginTimeout(10);
  EXPECT_ANY_THROW(conn.Connect());  // the catcher hangs up after the login packet
  // get blocks until Serve has returned, so the decoded values are complete before they are
  // compared.
  LoginSeen seen = server.Wait();
  EXPECT_EQ(seen.User, "us{er}");
  EXPECT_EQ(seen.Password, "p\xC3\xA4ss;PWD=x}}y=");
  EXPECT_EQ(seen.Database, "Sales;Server=evil");
}

}  // namespace
}  // namespace velmora
