/*
 * Checks the DB2 logon option from end to end: reading command-line pairs by side, kind and plain
 * prefixes, writing them back as shell-quoted text, saving to and loading from an ini file and the
 * settings store, the order of validation, building the ODBC connection string, and display names.
 * A global environment prepares the scratch home once before any test runs. ScopedSettingsFile
 * redirects the settings store for a single test through VELMORA_SETTINGS_FILE. ThroughShell
 * passes generated text through /bin/sh, so quoting is checked the way a real command line would
 * split it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "DbTestKinds.h"
#include "base/Exception.h"
#include "base/MyIniFile.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/PasswordCipher.h"
#include "dbaccess/kinds/DB2DBLogonOption.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

// config.ini and the settings store of these tests live in a scratch folder.
class ScratchHome : public ::testing::Environment {
 public:
  void SetUp() override { test::EnsureDbTestEnvironment(); }
};
// gtest takes ownership of the registered environment; the constant exists only so that
// registration happens during static initialisation.
const auto* const kScratchHome = ::testing::AddGlobalTestEnvironment(new ScratchHome);

// Points the settings store at a scratch file and restores the previous
// setting afterwards (other tests of the process may rely on it).
class ScopedSettingsFile {
 public:
  explicit ScopedSettingsFile(const std::string& file) {
    const char* old = std::getenv("VELMORA_SETTINGS_FILE");
    if (old != nullptr) Old_ = old;
    // Whether the variable existed is recorded apart from its value, so a variable that was unset
    // is unset again rather than left empty.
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

// Runs the text through /bin/sh as printf arguments, one line per word, and
// returns the words as the program's command line would receive them.
std::vector<std::string> ThroughShell(const std::string& args) {
  // args must begin with a blank, as GetCmdParams output does, and the shell does the unquoting
  // that is under test.
  std::string cmd = "printf '%s\\n'" + args;
  std::vector<std::string> words;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return words;
  char line[4096];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    std::string w(line);
    // Only the newline that printf adds is removed; any other trailing characters stay in the
    // word.
    if (!w.empty() && w.back() == '\n') w.pop_back();
    words.push_back(w);
  }
  pclose(p);
  return words;
}

TEST(DB2DBLogonOption, CmdParamsKindNamesThenPlainNames) {
  TDB2DBLogonOption o;
  // db2_username beats username, values are trimmed (" pw " becomes "pw"), and db2_unicode=TRUE is
  // stored as lowercase "true".
  o.LoadFromCmdParams({"db2_username=joe", "username=other", "db2_password= pw ", "db2_server=SAMPLE",
                       "db2_protocol=TCPIP", "db2_hostname=h1", "db2_port=50001", "db2_unicode=TRUE"});
  EXPECT_EQ(o.Username, "joe");
  EXPECT_EQ(o.Password, "pw");
  EXPECT_EQ(o.Database, "SAMPLE");
  EXPECT_EQ(o.Protocol, "TCPIP");
  EXPECT_EQ(o.Hostname, "h1");
  EXPECT_EQ(o.Port, "50001");
  EXPECT_EQ(o.UseUnicode, "true");

  TDB2DBLogonOption plain;
  // A protocol that is not given falls back to "Standard".
  plain.LoadFromCmdParams({"db2_username=", "username=ann", "password=x", "server=DB", "port=1", "unicode=true"});
  EXPECT_EQ(plain.Username, "ann");  // an empty kind value falls back to the plain name
  EXPECT_EQ(plain.Database, "DB");
  EXPECT_EQ(plain.Protocol, "Standard");
  EXPECT_EQ(plain.UseUnicode, "False");  // "unicode" is not one of its names
}

TEST(DB2DBLogonOption, SidePrefixWins) {
  TDB2DBLogonOption o;
  o.SetCmdSide("source_");
  // Lookup goes by the side prefix first, then db2_, then the plain name, so source_server=A beats
  // the other two.
  o.LoadFromCmdParams({"server=C", "db2_server=B", "source_server=A", "source_unicode=True"});
  EXPECT_EQ(o.Database, "A");
  EXPECT_EQ(o.UseUnicode, "true");
}

TEST(DB2DBLogonOption, CmdParamsTextReadsBackThroughTheShell) {
  TDB2DBLogonOption o;
  o.Username = "joe";
  o.Password = "p\"w$x`y\\z; rm -rf";
  o.Database = "SAMPLE";
  o.Protocol = "TCPIP";
  o.Hostname = "db.example";
  o.Port = "50000";
  o.UseUnicode = "True";
  EXPECT_EQ(o.GetCmdParams(),
            " db2_username=\"joe\" db2_password=\"p\\\"w\\$x\\`y\\\\z; rm -rf\" db2_server=\"SAMPLE\""
            " db2_protocol=\"TCPIP\" db2_hostname=\"db.example\" db2_port=\"50000\" db2_unicode=\"True\"");
  TDB2DBLogonOption back;
  back.LoadFromCmdParams(ThroughShell(o.GetCmdParams()));
  EXPECT_EQ(back.Password, o.Password);
  EXPECT_EQ(back.Database, "SAMPLE");
  EXPECT_EQ(back.Port, "50000");
  EXPECT_EQ(back.UseUnicode, "true");
}

TEST(DB2DBLogonOption, IniRoundTripDefaultsAndFileMode) {
  test::ScopedTempDir dir;
  const std::string file = dir.File("s.uld");
  TDB2DBLogonOption o;
  o.Username = "joe";
  o.Password = "s3cret";
  o.Database = "SAMPLE";
  o.Protocol = "TCPIP";
  o.Hostname = "h";
  o.Port = "50001";
  o.SaveToIni(file, "SourceDB");

  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The saved file can be read and written by its owner only (mode 0600), the DB type is written
  // beside the fields, and the password is stored in a form that DecryptPassword reverses.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  TMyIniFile ini(file);
  EXPECT_EQ(ini.ReadString("SourceDB", "DBType"), "DB2");
  EXPECT_EQ(DecryptPassword(ini.ReadString("SourceDB", "Password")), "s3cret");

  TDB2DBLogonOption back;
  back.LoadFromIni(file, "SourceDB");
  EXPECT_EQ(back.Username, "joe");
  EXPECT_EQ(back.Password, "s3cret");
  EXPECT_EQ(back.Database, "SAMPLE");
  EXPECT_EQ(back.Protocol, "TCPIP");
  EXPECT_EQ(back.Hostname, "h");
  EXPECT_EQ(back.Port, "50001");

  test::WriteFile(dir.File("bare.ini"), "[SourceDB]\nDatabase=X\n");
  // The same object is reused, so this also shows that loading overwrites earlier values: a
  // section holding only Database gives port 50000 and an empty hostname.
  back.LoadFromIni(dir.File("bare.ini"), "SourceDB");
  EXPECT_EQ(back.Port, "50000");
  EXPECT_EQ(back.Hostname, "");
}

TEST(DB2DBLogonOption, RegistryRoundTripAndOldServerValue) {
  test::ScopedTempDir dir;
  ScopedSettingsFile settings(dir.File("settings.ini"));
  TDB2DBLogonOption o;
  o.Username = "joe";
  o.Password = "pw";
  o.SavePassword = true;
  o.Database = "SAMPLE";
  o.Protocol = "Standard";
  o.SaveToRegistry("joe@SAMPLE");
  TDB2DBLogonOption back;
  back.LoadFromRegistry("joe@SAMPLE");
  EXPECT_EQ(back.Username, "joe");
  EXPECT_EQ(back.Password, "pw");
  EXPECT_EQ(back.Database, "SAMPLE");
  EXPECT_EQ(back.Protocol, "Standard");

  // An entry that kept the database under "Server".
  const std::string key = o.GetLogonKey("old");
  // Writing the file directly replaces the whole store, including the joe@SAMPLE entry, under the
  // key that GetLogonKey gives for "old".
  test::WriteFile(dir.File("settings.ini"), "[" + key + "]\nServer=LEGACY\nUsername=u\n");
  back.LoadFromRegistry("old");
  EXPECT_EQ(back.Database, "LEGACY");
}

TEST(DB2DBLogonOption, ValidateMessagesInOrder) {
  TDB2DBLogonOption o;
  // Validate stops at the first missing field and sets ErrorMessage for it: Username, then
  // Password, then Database, which the message calls Server.
  EXPECT_FALSE(o.Validate());
  EXPECT_EQ(o.ErrorMessage, "Please enter Username.");
  o.Username = "u";
  EXPECT_FALSE(o.Validate());
  EXPECT_EQ(o.ErrorMessage, "Please enter Password.");
  o.Password = "p";
  EXPECT_FALSE(o.Validate());
  EXPECT_EQ(o.ErrorMessage, "Please choose/enter Server.");
  o.Database = "D";
  EXPECT_TRUE(o.Validate());
}

struct ConnCase {
  const char* name;
  std::string protocol, host, port, database, user, password;
  std::string expected;  // connection string, or the error message
};

class DB2ConnectionString : public ::testing::TestWithParam<ConnCase> {};

TEST_P(DB2ConnectionString, Builds) {
  const ConnCase& c = GetParam();
  TDB2DBLogonOption o;
  o.Protocol = c.protocol;
  o.Hostname = c.host;
  o.Port = c.port;
  o.Database = c.database;
  o.Username = c.user;
  o.Password = c.password;
  TDBConnection conn("DB2");
  // ApplyToConnection throws EInputError for bad input, and its message is compared with expected
  // instead, so one table covers both outcomes.
  try {
    o.ApplyToConnection(conn);
    EXPECT_EQ(TDB2DBLogonOption::ConnectionString(conn, "IBM DB2 ODBC DRIVER"), c.expected);
  } catch (const EInputError& e) {
    EXPECT_EQ(e.what(), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DB2ConnectionString,
    ::testing::Values(
        ConnCase{"tcpip", "TCPIP", "db.example", "50000", "SAMPLE", "joe", "pw",
                 "DRIVER={IBM DB2 ODBC DRIVER};DATABASE={SAMPLE};HOSTNAME={db.example};PORT={50000};"
                 "PROTOCOL={TCPIP};UID={joe};PWD={pw};"},
        ConnCase{"standard_needs_no_port", "Standard", "", "", "SAMPLE", "joe", "pw",
                 "DRIVER={IBM DB2 ODBC DRIVER};DATABASE={SAMPLE};UID={joe};PWD={pw};"},
        ConnCase{"standard_os_authentication", "standard", "", "", "LOCALDB", "", "",
                 "DRIVER={IBM DB2 ODBC DRIVER};DATABASE={LOCALDB};"},
        ConnCase{"semicolon_and_brace_in_password", "TCPIP", "h", "1", "D", "u", "a;PWD=x}b",
                 "DRIVER={IBM DB2 ODBC DRIVER};DATABASE={D};HOSTNAME={h};PORT={1};PROTOCOL={TCPIP};UID={u};"
                 "PWD={a;PWD=x}}b};"},
        ConnCase{"brace_close_refused", "TCPIP", "h", "1", "D", "u", "x};UID={admin",
                 "The password of the DB2 logon contains \"};\", which cannot be passed safely to the ODBC driver"},
        ConnCase{"port_not_a_number", "TCPIP", "h", "5o000", "D", "u", "p", "Port \"5o000\" is not a number"},
        ConnCase{"empty_port_with_tcpip", "TCPIP", "h", "", "D", "u", "p", "Port \"\" is not a number"},
        ConnCase{"unknown_protocol", "NETBIOS", "h", "1", "D", "u", "p",
                 "Unknown DB2 protocol \"NETBIOS\" (use TCPIP or Standard)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DB2DBLogonOption, ApplyReadBackAndDisplayName) {
  TDB2DBLogonOption o;
  o.Username = "joe";
  o.Password = "pw";
  o.Database = "SAMPLE";
  o.Protocol = "TCPIP";
  o.Hostname = "h";
  o.Port = "50000";
  o.UseUnicode = "True";
  TDBConnection conn("DB2");
  o.ApplyToConnection(conn);
  // The port text is turned into the integer Port of the connection; the display name is
  // user@host:port:database for TCPIP and user@database for Standard.
  EXPECT_EQ(conn.Port, 50000);
  EXPECT_EQ(o.GetDisplayName(conn), "joe@h:50000:SAMPLE");

  TDB2DBLogonOption back;
  // Reading back restores host, port, protocol and UseUnicode with its spelling "True" unchanged.
  back.ReadFromConnection(conn);
  EXPECT_EQ(back.Hostname, "h");
  EXPECT_EQ(back.Port, "50000");
  EXPECT_EQ(back.Protocol, "TCPIP");
  EXPECT_EQ(back.UseUnicode, "True");

  o.Protocol = "Standard";
  EXPECT_EQ(o.GetDisplayName(conn), "joe@SAMPLE");
  EXPECT_EQ(o.GetListRegistryKey(), "Software\\Quillbay\\DB2List");
}

}  // namespace
}  // namespace velmora
