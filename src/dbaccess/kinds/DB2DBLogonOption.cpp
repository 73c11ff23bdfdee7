/*
 * Turns the DB2 logon fields into a connection and a connection string, and reads and writes them
 * in the settings store, INI files and command-line pairs. Each Load/Save method first runs the
 * base class's version, which handles the shared values, and then handles the DB2 fields.
 * ApplyToConnection checks the protocol and port, copies the fields into the connection and
 * installs a builder that calls ConnectionString each time it is needed. ReadFromConnection copies
 * a connection's settings back into the fields.
 */
#include "dbaccess/kinds/DB2DBLogonOption.h"

#include <filesystem>

#include "base/AppConfig.h"
#include "base/Exception.h"
#include "base/MyIniFile.h"
#include "base/SettingsStore.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBUtils.h"
#include "dbaccess/LogonStore.h"
#include "dbaccess/kinds/DB2MsSqlLogonCommon.h"

namespace velmora {

namespace {

// The kind name in refusal messages and the key for the ODBC driver name in the application
// config.
const char kKind[] = "DB2";

// A DB2 value in braces, "}" doubled as the ODBC rules have it.
std::string Db2Value(const std::string& value, const std::string& what) {
  RefuseBraceClose(value, what, kKind);
  return OdbcValue(value);
}

// Appends one "KEY=<braced value>;" pair; a value holding "};" throws before anything is appended.
void Append(std::string& cs, const std::string& key, const std::string& value, const std::string& what) {
  cs += key + "=" + Db2Value(value, what) + ";";
}

}  // namespace

// Blanks are trimmed first, so " standard " and "" both count as the Standard protocol.
bool TDB2DBLogonOption::IsStandardProtocol() const {
  return Trim(Protocol).empty() || SameText(Trim(Protocol), "Standard");
}

// Only the first missing field is reported; ErrorMessage is cleared only when all three are
// present.
bool TDB2DBLogonOption::Validate() {
  if (Username.empty()) {
    ErrorMessage = "Please enter Username.";
  } else if (Password.empty()) {
    ErrorMessage = "Please enter Password.";
  } else if (Database.empty()) {
    ErrorMessage = "Please choose/enter Server.";
  } else {
    ErrorMessage.clear();
    return true;
  }
  return false;
}

// A value missing from the store is read as empty here; only the INI form supplies a port default.
void TDB2DBLogonOption::LoadFromRegistry(const std::string& name) {
  TDBLogonOption::LoadFromRegistry(name);
  const std::string key = GetLogonKey(name);
  Hostname = RegReadText(key, "Hostname", "");
  Port = RegReadText(key, "Port", "");
  Username = RegReadText(key, "Username", "");
  Database = RegReadText(key, "Database", "");
  // Logons remembered by older builds kept the database under "Server".
  if (Database.empty()) Database = RegReadText(key, "Server", "");
  Protocol = RegReadText(key, "Protocol", "");
}

void TDB2DBLogonOption::SaveToRegistry(const std::string& name) {
  TDBLogonOption::SaveToRegistry(name);
  const std::string key = GetLogonKey(name);
  WriteRegString(key, "Hostname", Hostname);
  WriteRegString(key, "Port", Port);
  WriteRegString(key, "Username", Username);
  WriteRegString(key, "Database", Database);
  WriteRegString(key, "Protocol", Protocol);
}

void TDB2DBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
  TDBLogonOption::LoadFromIni(fileName, section);
  TMyIniFile ini(std::filesystem::absolute(fileName).string());
  Hostname = ini.ReadString(section, "Hostname");
  Port = ini.ReadString(section, "Port", "50000");
  Username = ini.ReadString(section, "Username");
  Database = ini.ReadString(section, "Database");
  Protocol = ini.ReadString(section, "Protocol");
}

void TDB2DBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
  TDBLogonOption::SaveToIni(fileName, section);
  TMyIniFile ini(fileName);
  ini.SetFileMode(0600);  // the section holds the (enciphered) password
  ini.WriteString(section, "Hostname", Hostname);
  ini.WriteString(section, "Port", Port);
  ini.WriteString(section, "Username", Username);
  ini.WriteString(section, "Database", Database);
  ini.WriteString(section, "Protocol", Protocol);
}

// For each plain option name, adds the names CmdNames builds for the "db2_" kind. Unicode gets
// only the side-prefixed form and "db2_unicode".
std::vector<std::string> TDB2DBLogonOption::CmdParamNames() const {
  std::vector<std::string> names = TDBLogonOption::CmdParamNames();
  for (const char* plain : {"username", "password", "server", "protocol", "hostname", "port"})
    for (std::string& n : CmdNames("db2_", plain)) names.push_back(std::move(n));
  // "unicode" alone is no name of this option.
  if (!CmdSide().empty()) names.push_back(CmdSide() + "unicode");
  names.push_back("db2_unicode");
  return names;
}

// A name missing from the pairs leaves its field empty. The exceptions are Protocol, which becomes
// "Standard", and UseUnicode, which becomes "False".
void TDB2DBLogonOption::LoadFromCmdParams(const TCmdParams& pairs) {
  Username = CmdParamValue(pairs, CmdNames("db2_", "username"));
  Password = CmdParamValue(pairs, CmdNames("db2_", "password"));
  Database = CmdParamValue(pairs, CmdNames("db2_", "server"));
  Protocol = CmdParamValue(pairs, CmdNames("db2_", "protocol"));
  if (Protocol.empty()) Protocol = "Standard";
  Hostname = CmdParamValue(pairs, CmdNames("db2_", "hostname"));
  Port = CmdParamValue(pairs, CmdNames("db2_", "port"));
  // "unicode" alone is no name of this option: only the side and kind forms.
  std::vector<std::string> unicodeNames;
  if (!CmdSide().empty()) unicodeNames.push_back(CmdSide() + "unicode");
  unicodeNames.push_back("db2_unicode");
  // Lowercased, so "TRUE" is stored as "true".
  UseUnicode = LowerCase(CmdParamValue(pairs, unicodeNames));
  if (UseUnicode.empty()) UseUnicode = "False";
}

std::string TDB2DBLogonOption::GetCmdParams() const {
  // Each pair uses the side prefix when one is set, else "db2_". For example, with side "dest_"
  // the user goes out as dest_username.
  auto name = [this](const std::string& plain) { return (CmdSide().empty() ? "db2_" : CmdSide()) + plain; };
  return CmdPair(name("username"), Username) + CmdPair(name("password"), Password) + CmdPair(name("server"), Database) +
         CmdPair(name("protocol"), Protocol) + CmdPair(name("hostname"), Hostname) + CmdPair(name("port"), Port) +
         CmdPair(name("unicode"), UseUnicode);
}

// A port of 0 or below gives an empty Port text, and a missing Protocol option reads as "TCPIP".
void TDB2DBLogonOption::ReadFromConnection(const TDBConnection& connection) {
  Username = connection.Username;
  Password = connection.Password;
  UseUnicode = connection.SpecificOption("UseUnicode", "False");
  Database = connection.Database;
  Protocol = connection.SpecificOption("Protocol", "TCPIP");
  Hostname = connection.Server;
  Port = connection.Port > 0 ? std::to_string(connection.Port) : std::string();
}

// Nothing is written to the connection until the protocol and port have passed their checks. A bad
// value therefore throws and leaves the connection as it was.
void TDB2DBLogonOption::ApplyToConnection(TDBConnection& connection) {
  const bool standard = IsStandardProtocol();
  const std::string protocol = Trim(Protocol);
  int port = 0;
  if (!standard) {
    // IBM's driver knows TCPIP, TCPIP4 and TCPIP6 for a host and port.
    if (!StartsText(protocol, "TCPIP") || protocol.size() > 6) {
      throw EInputError("Unknown DB2 protocol \"" + Protocol + "\" (use TCPIP or Standard)");
    }
    long long value = 0;
    // The trimmed port must be a whole number from 1 to 65535. "0", "70000" and "abc" all throw
    // the same message.
    if (!TryParseInteger(Trim(Port), value) || value < 1 || value > 65535) {
      throw EInputError("Port \"" + Port + "\" is not a number");
    }
    port = static_cast<int>(value);
  }
  // A Standard logon uses an empty server and port 0, because the catalogued alias supplies the
  // address.
  connection.Server = standard ? std::string() : Hostname;
  connection.Port = port;
  connection.Database = Database;
  connection.Username = Username;
  connection.Password = Password;
  // The ODBC layer always talks Unicode; the flag is kept for the stored forms.
  connection.SpecificOptions["UseUnicode"] = UseUnicode;
  connection.SpecificOptions["Protocol"] = standard ? "Standard" : UpperCase(protocol);
  const std::string driver = TAppConfig::Get().OdbcDriverName(kKind);
  // Checked now, so that a value the driver cannot take fails before any connect.
  (void)ConnectionString(connection, driver);
  // The lambda captures the driver name by value, so every later build uses the name read during
  // this call.
  connection.SetConnectionStringBuilder(
      [driver](const TDBConnection& c) { return TDB2DBLogonOption::ConnectionString(c, driver); });
}

std::string TDB2DBLogonOption::GetDisplayName(const TDBConnection&) const {
  // For example, "u@h:50000:db" for TCPIP, or "u@db" for Standard.
  return Username + "@" + (IsStandardProtocol() ? Database : Hostname + ":" + Port + ":" + Database);
}

// The Standard protocol leaves out HOSTNAME, PORT and PROTOCOL. A missing Protocol option counts
// as TCPIP.
std::string TDB2DBLogonOption::ConnectionString(const TDBConnection& connection, const std::string& driverName) {
  std::string cs;
  Append(cs, "DRIVER", driverName, "driver name");
  Append(cs, "DATABASE", connection.Database, "database");
  const std::string protocol = connection.SpecificOption("Protocol", "TCPIP");
  if (!SameText(protocol, "Standard")) {
    Append(cs, "HOSTNAME", connection.Server, "host name");
    Append(cs, "PORT", std::to_string(connection.Port), "port");
    Append(cs, "PROTOCOL", protocol, "protocol");
  }
  if (!connection.Username.empty()) {
    Append(cs, "UID", connection.Username, "user name");
    Append(cs, "PWD", connection.Password, "password");
  }
  return cs;
}

}  // namespace velmora
