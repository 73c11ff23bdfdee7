/*
 * Tests system queries: version and locale texts, shell command execution, a TCP port probe, and
 * the tables that map database provider names to kind names. Environment-dependent checks pin
 * their input. LC_ALL is set to C for the locale checks. The port test binds its own loopback
 * socket and lets the system pick a free port.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ScopedEnv.h"
#include "base/DBKinds.h"
#include "base/Exception.h"
#include "base/SystemInfo.h"
#include "base/Version.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

TEST(SystemInfo, VersionAndLocaleTexts) {
  // AppVersion starts with VersionText followed by a blank and an opening parenthesis.
  EXPECT_EQ(AppVersion().rfind(VersionText() + " (", 0), 0u);
  EXPECT_FALSE(OperatingSystemText().empty());
  test::ScopedEnv all("LC_ALL", std::string("C"));
  EXPECT_EQ(DecimalSeparator(), ".");
  EXPECT_EQ(DecimalSeparatorChar(), '.');
  EXPECT_EQ(SystemLanguageName(), "C");  // the C locale names no language
}

TEST(SystemInfo, RunCommandCollectsBothStreamsInTheFolder) {
  test::ScopedTempDir dir;
  int status = -1;
  // RunCommand runs the text through a shell in the given folder and returns standard output and
  // standard error as one string, in the order written. The exit status comes back through the
  // pointer, and pwd shows the folder.
  std::string out = RunCommand("pwd; echo err >&2; exit 3", dir.Path(), &status);
  EXPECT_EQ(out, dir.Path() + "\nerr\n");
  EXPECT_EQ(status, 3);
  // 300000 bytes exceed a Linux pipe buffer, so the output has to be drained while the command
  // runs.
  std::string big = RunCommand("head -c 300000 /dev/zero | tr '\\0' x");
  EXPECT_EQ(big.size(), 300000u);
  // A working folder that does not exist makes RunCommand throw.
  EXPECT_THROW(RunCommand("true", dir.File("missing")), Exception);
}

TEST(SystemInfo, IsPortListening) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // With port 0 in the address, bind picks a free port, which getsockname then reads back.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  int port = ntohs(addr.sin_port);
  EXPECT_FALSE(IsPortListening(port));  // bound but not listening
  ASSERT_EQ(::listen(fd, 1), 0);
  EXPECT_TRUE(IsPortListening(port));
  ::close(fd);
  // After close the port is free again. 0, and 70000 (beyond the 16-bit port range), are never
  // reported as listening.
  EXPECT_FALSE(IsPortListening(port));
  EXPECT_FALSE(IsPortListening(0));
  EXPECT_FALSE(IsPortListening(70000));
}

TEST(DBKinds, ProviderNamesAndKinds) {
  struct Case {
    const char* provider;
    const char* kind;
  };
  const Case cases[] = {
      {"SQL Server", "MsSql"},
      {"microsoft sql SERVER", "MsSql"},
      {"PostgreSQL", "Postgres"},
      {"MySQL", "Mysql"},
      {"SQLite", "Sqlite"},
      {"dBF files", "DBF"},
      {"DB2", "DB2"},
      {"MsSql", "MsSql"},
      {"Oracle", "Oracle"},
  };
  // ProviderNameToDBKind matches ignoring case and also accepts kind names. Every supported kind
  // maps to a provider name and back to itself.
  for (const Case& c : cases) EXPECT_EQ(ProviderNameToDBKind(c.provider), c.kind) << c.provider;
  for (const std::string& kind : SupportedDBKinds()) {
    EXPECT_EQ(ProviderNameToDBKind(DBKindToProviderName(kind)), kind);
  }
  // Class names take the form U<Kind><Suffix>.T<Kind><Suffix>.
  EXPECT_EQ(DBKindClassName("SQL Server", "DBHelper"), "UMsSqlDBHelper.TMsSqlDBHelper");
  EXPECT_EQ(DBKindClassName("DB2", "Reader"), "UDB2Reader.TDB2Reader");
}

TEST(DBKinds, NormalizeDBKindAcceptsWhatUsersType) {
  struct Case {
    const char* text;
    const char* kind;
  };
  const Case cases[] = {
      {"db2", "DB2"},
      {"MSSQL", "MsSql"},
      {"SQL Server", "MsSql"},
      {"sqlserver", "MsSql"},
      {"postgresql", "Postgres"},
      {"Postgres", "Postgres"},
      {"sqlite3", "Sqlite"},
      {" DB2 ", "DB2"},
      {"oracle", ""},
      {"", ""},
  };
  // NormalizeDBKind trims blanks, ignores case and accepts aliases. Unknown or empty text gives an
  // empty string, even for a name ProviderNameToDBKind accepts.
  for (const Case& c : cases) EXPECT_EQ(NormalizeDBKind(c.text), c.kind) << c.text;
}

}  // namespace
}  // namespace velmora
