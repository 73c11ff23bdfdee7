/*
 * Moves the SQL Server logon values between the settings store, INI files, command-line pairs and
 * a TDBConnection, and builds the ODBC connection string from a connection. ApplyToConnection
 * copies the fields onto the connection, reads the driver settings from config.ini once, and
 * installs a builder closure that holds its own copy of them. ConnectionString uses TValueWriter,
 * which picks the value syntax of the driver family. The Authentication text decides whether a
 * user name and password are stored or passed on at all.
 */
#include "dbaccess/kinds/MsSqlDBLogonOption.h"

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

const char kKind[] = "SQL Server";
const char kSqlServerAuth[] = "SQL Server Authentication";
const char kWindowsAuth[] = "Windows Authentication";

// Collects "key=value;" pairs in Text, which is read once the last Add is done. FreeTDS values go
// through FreeTdsValue with a label for the value and the kind; other drivers get
// AppendOdbcAttribute.
class TValueWriter {
 public:
  explicit TValueWriter(bool freeTds) : FreeTds_(freeTds) {}
  void Add(const std::string& key, const std::string& value, const std::string& what) {
    if (FreeTds_) {
      Text += key + "=" + FreeTdsValue(value, what, kKind) + ";";
    } else {
      AppendOdbcAttribute(Text, key, value);  // ODBC rules: "}" doubled
    }
  }
  std::string Text;

 private:
  bool FreeTds_;
};

}  // namespace

// When config.ini has no file name, Encrypt and TrustServerCertificate stay empty, and
// ConnectionString then applies the driver family's defaults.
TMsSqlDriverSettings TMsSqlDriverSettings::FromConfig() {
  const TAppConfig& config = TAppConfig::Get();
  TMsSqlDriverSettings s;
  s.Driver = config.OdbcDriverName("MsSql");
  if (!config.FileName().empty()) {
    TMyIniFile ini(config.FileName());
    s.Encrypt = Trim(ini.ReadString("ODBC", "MsSqlEncrypt"));
    s.TrustServerCertificate = Trim(ini.ReadString("ODBC", "MsSqlTrustServerCertificate"));
  }
  return s;
}

// The choice rests on the driver name alone; the driver itself is never asked.
bool TMsSqlDriverSettings::IsFreeTds() const { return ContainsText(Driver, "tds"); }

// "server" is a short form of the full text; anything else, including "" and "Windows
// Authentication", means Windows authentication wherever UsesSqlServerAuthentication decides.
bool TMsSqlDBLogonOption::IsSqlServerAuthentication(const std::string& authentication) {
  const std::string a = Trim(authentication);
  return SameText(a, kSqlServerAuth) || SameText(a, "server");
}

// Only the first missing value is reported. A success clears ErrorMessage so an earlier message
// does not linger, and Port and the user name are not checked.
bool TMsSqlDBLogonOption::Validate() {
  if (Server.empty()) {
    ErrorMessage = "Please choose Server.";
  } else if (Database.empty()) {
    ErrorMessage = "Please choose Database.";
  } else if (Authentication.empty()) {
    ErrorMessage = "Please choose Authentication.";
  } else {
    ErrorMessage.clear();
    return true;
  }
  return false;
}

// The base values are loaded first, then the SQL Server fields from the same logon key, each with
// "" when absent.
void TMsSqlDBLogonOption::LoadFromRegistry(const std::string& name) {
  TDBLogonOption::LoadFromRegistry(name);
  const std::string key = GetLogonKey(name);
  Server = RegReadText(key, "Server", "");
  Port = RegReadText(key, "Port", "");
  Authentication = RegReadText(key, "Authentication", "");
  Username = RegReadText(key, "Username", "");
  Database = RegReadText(key, "Database", "");
}

void TMsSqlDBLogonOption::SaveToRegistry(const std::string& name) {
  const bool sqlAuth = UsesSqlServerAuthentication();
  if (sqlAuth) {
    TDBLogonOption::SaveToRegistry(name);
  } else {
    // A Windows logon keeps no user name or password: the base values are
    // written from a copy without them, and this object keeps its fields.
    const std::string password = Password;
    const bool savePassword = SavePassword;
    Password.clear();
    SavePassword = false;
    try {
      TDBLogonOption::SaveToRegistry(name);
    } catch (...) {
      Password = password;
      SavePassword = savePassword;
      throw;
    }
    Password = password;
    SavePassword = savePassword;
  }
  const std::string key = GetLogonKey(name);
  WriteRegString(key, "Server", Server);
  WriteRegString(key, "Port", Port);
  WriteRegString(key, "Authentication", Authentication);
  // A Windows logon writes an empty user name even when the field holds one.
  WriteRegString(key, "Username", sqlAuth ? Username : std::string());
  WriteRegString(key, "Database", Database);
}

void TMsSqlDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
  TDBLogonOption::LoadFromIni(fileName, section);
  // The file name is made absolute before the INI file is opened; a missing Port key reads as
  // "1433".
  TMyIniFile ini(std::filesystem::absolute(fileName).string());
  Server = ini.ReadString(section, "Server");
  Port = ini.ReadString(section, "Port", "1433");
  Authentication = ini.ReadString(section, "Authentication");
  Username = ini.ReadString(section, "Username");
  Database = ini.ReadString(section, "Database");
}

void TMsSqlDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
  TDBLogonOption::SaveToIni(fileName, section);
  TMyIniFile ini(fileName);
  ini.SetFileMode(0600);  // the section holds the (enciphered) password
  ini.WriteString(section, "Server", Server);
  ini.WriteString(section, "Port", Port);
  ini.WriteString(section, "Authentication", Authentication);
  ini.WriteString(section, "Username", Username);
  ini.WriteString(section, "Database", Database);
}

std::vector<std::string> TMsSqlDBLogonOption::CmdParamNames() const {
  // Adds, for each plain name, every name CmdNames gives with the "mssql_" prefix, then the auth
  // names in the same order LoadFromCmdParams searches them.
  std::vector<std::string> names = TDBLogonOption::CmdParamNames();
  for (const char* plain : {"username", "password", "database", "server", "port"})
    for (std::string& n : CmdNames("mssql_", plain)) names.push_back(std::move(n));
  if (!CmdSide().empty()) names.push_back(CmdSide() + "auth");
  names.push_back("mssql_auth");
  names.push_back("auth");
  return names;
}

void TMsSqlDBLogonOption::LoadFromCmdParams(const TCmdParams& pairs) {
  Username = CmdParamValue(pairs, CmdNames("mssql_", "username"));
  Password = CmdParamValue(pairs, CmdNames("mssql_", "password"));
  Database = CmdParamValue(pairs, CmdNames("mssql_", "database"));
  Server = CmdParamValue(pairs, CmdNames("mssql_", "server"));
  Port = CmdParamValue(pairs, CmdNames("mssql_", "port"));
  std::vector<std::string> authNames;
  if (!CmdSide().empty()) authNames.push_back(CmdSide() + "auth");
  authNames.push_back("mssql_auth");
  // The side-prefixed name and "mssql_auth" are searched first; only when both are empty is plain
  // "auth" read, and that value is taken as it is.
  std::string auth = CmdParamValue(pairs, authNames);
  if (!auth.empty()) {
    // GetCmdParams writes the texts as held ("SQL Server Authentication"):
    // they must read back as the same choice.
    if (SameText(auth, kSqlServerAuth)) {
      auth = kSqlServerAuth;
    } else if (SameText(auth, kWindowsAuth)) {
      auth = kWindowsAuth;
    } else {
      // Example: "SERVER" becomes "server", which IsSqlServerAuthentication accepts, while
      // "WINDOWS authentication" has already become "Windows Authentication" above.
      auth = LowerCase(auth);
    }
  } else {
    auth = CmdParamValue(pairs, {"auth"});
  }
  Authentication = auth;
}

std::string TMsSqlDBLogonOption::GetCmdParams() const {
  // A side prefix replaces "mssql_", so the names written are the first ones LoadFromCmdParams
  // looks for.
  auto name = [this](const std::string& plain) { return (CmdSide().empty() ? "mssql_" : CmdSide()) + plain; };
  return CmdPair(name("username"), Username) + CmdPair(name("password"), Password) + CmdPair(name("server"), Server) +
         CmdPair(name("port"), Port) + CmdPair(name("database"), Database) + CmdPair(name("auth"), Authentication);
}

void TMsSqlDBLogonOption::ReadFromConnection(const TDBConnection& connection) {
  Username = connection.Username;
  Password = connection.Password;
  Server = connection.Server;
  // A port of 0 on the connection reads back as "1433", the default used elsewhere in this class.
  Port = connection.Port == 0 ? "1433" : std::to_string(connection.Port);
  Database = connection.Database;
  // Any option value other than "auServer" reads back as Windows Authentication.
  Authentication = connection.SpecificOption("Authentication") == "auServer" ? kSqlServerAuth : kWindowsAuth;
}

void TMsSqlDBLogonOption::ApplyToConnection(TDBConnection& connection) {
  long long port = 1433;
  // A blank or non-numeric Port falls back to 1433, but a number is range-checked: "0" or "70000"
  // throws.
  if (!TryParseInteger(Trim(Port), port)) port = 1433;
  if (port < 1 || port > 65535) throw EInputError("Port \"" + Port + "\" is out of range");
  const bool sqlAuth = UsesSqlServerAuthentication();
  connection.Server = Server;
  connection.Port = static_cast<int>(port);
  connection.Database = Database;
  // With Windows authentication the connection gets no user name or password, even if the fields
  // hold them.
  connection.Username = sqlAuth ? Username : std::string();
  connection.Password = sqlAuth ? Password : std::string();
  connection.SpecificOptions["Authentication"] = sqlAuth ? "auServer" : "auWindows";
  const TMsSqlDriverSettings settings = TMsSqlDriverSettings::FromConfig();
  // Checked now, so that a value the driver cannot take fails before any connect.
  (void)ConnectionString(connection, settings);
  // The lambda captures settings by value, so each later build uses these driver settings rather
  // than reading config.ini again.
  connection.SetConnectionStringBuilder(
      [settings](const TDBConnection& c) { return TMsSqlDBLogonOption::ConnectionString(c, settings); });
}

std::string TMsSqlDBLogonOption::ConnectionString(const TDBConnection& connection,
                                                  const TMsSqlDriverSettings& settings) {
  const bool freeTds = settings.IsFreeTds();
  // When the connection has no Authentication option, the "auServer" default means SQL Server
  // authentication.
  const bool sqlAuth = connection.SpecificOption("Authentication", "auServer") == "auServer";
  // A named instance on the default port is found through the SQL Server
  // Browser; a port given with it would reach whatever listens on 1433.
  const bool namedInstance = connection.Server.find('\\') != std::string::npos;
  // Example: "db\SQLEXPRESS" on port 1433 gets no port, on 1500 gets port 1500, and a port of 0
  // never gets one.
  const bool givePort = connection.Port > 0 && !(namedInstance && connection.Port == 1433);
  TValueWriter w(freeTds);
  w.Add("DRIVER", settings.Driver, "driver name");
  if (freeTds) {
    w.Add("Server", connection.Server, "server");
    if (givePort) w.Add("Port", std::to_string(connection.Port), "port");
  } else {
    // Microsoft's driver takes the port only as "host,port".
    w.Add("Server", givePort ? connection.Server + "," + std::to_string(connection.Port) : connection.Server, "server");
  }
  w.Add("Database", connection.Database, "database");
  if (sqlAuth) {
    w.Add("UID", connection.Username, "user name");
    w.Add("PWD", connection.Password, "password");
  } else {
    // Windows authentication sends no UID or PWD, only the keyword that asks the driver to use the
    // current login.
    w.Add("Trusted_Connection", "yes", "authentication");
  }
  if (freeTds) {
    // "auto" lets FreeTDS pick the newest protocol the server speaks (7.3
    // brings date, time, datetime2); the client side is UTF-8, not the
    // driver's ISO 8859-1 default.
    w.Add("TDS_Version", "auto", "TDS version");
    w.Add("ClientCharset", "UTF-8", "client character set");
    if (!settings.Encrypt.empty()) {
      // Any Encrypt value other than "no", in any case (for example "yes" or "true"), becomes
      // require.
      w.Add("Encryption", SameText(settings.Encrypt, "no") ? "off" : "require", "encryption");
    }
  } else {
    // Microsoft's driver receives the config values unchanged, so any value the driver accepts can
    // be given; empty values mean an encrypted connection whose certificate is checked.
    w.Add("Encrypt", settings.Encrypt.empty() ? "yes" : settings.Encrypt, "encryption");
    w.Add("TrustServerCertificate", settings.TrustServerCertificate.empty() ? "no" : settings.TrustServerCertificate,
          "certificate setting");
  }
  return w.Text;
}

}  // namespace velmora
