#include "dbaccess/kinds/PostgresDBLogonOption.h"

#include <filesystem>

#include "base/Exception.h"
#include "base/MyIniFile.h"
#include "base/SettingsStore.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBUtils.h"
#include "dbaccess/LogonStore.h"
#include "dbaccess/kinds/DB2MsSqlLogonCommon.h"
#include "dbaccess/kinds/PostgresKeepalive.h"

namespace velmora {

bool TPostgresDBLogonOption::Validate() {
  if (Server.empty())
    ErrorMessage = "Please choose Server.";
  else if (Database.empty())
    ErrorMessage = "Please choose Database.";
  else if (Username.empty())
    ErrorMessage = "Please enter Username.";
  else
    return true;
  return false;
}

void TPostgresDBLogonOption::LoadFromRegistry(const std::string& name) {
  TDBLogonOption::LoadFromRegistry(name);
  std::string key = GetLogonKey(name);
  Server = RegReadText(key, "Server", "");
  Port = RegReadText(key, "Port", "5432");
  Database = RegReadText(key, "Database", "");
  Username = RegReadText(key, "Username", "");
}

void TPostgresDBLogonOption::SaveToRegistry(const std::string& name) {
  TDBLogonOption::SaveToRegistry(name);
  std::string key = GetLogonKey(name);
  WriteRegString(key, "Server", Server);
  WriteRegString(key, "Port", Port);
  WriteRegString(key, "Database", Database);
  WriteRegString(key, "Username", Username);
}

void TPostgresDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
  TDBLogonOption::LoadFromIni(fileName, section);
  TMyIniFile ini(std::filesystem::absolute(fileName).string());
  Server = ini.ReadString(section, "Server", "");
  Port = ini.ReadString(section, "Port", "5432");
  Database = ini.ReadString(section, "Database", "");
  Username = ini.ReadString(section, "Username", "");
}

void TPostgresDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
  TDBLogonOption::SaveToIni(fileName, section);
  TMyIniFile ini(fileName);
  ini.SetFileMode(0600);
  ini.WriteString(section, "Server", Server);
  ini.WriteString(section, "Port", Port);
  ini.WriteString(section, "Database", Database);
  ini.WriteString(section, "Username", Username);
}

std::vector<std::string> TPostgresDBLogonOption::CmdParamNames() const {
  std::vector<std::string> names = TDBLogonOption::CmdParamNames();
  for (const char* plain : {"server", "port", "database", "username", "password"})
    for (std::string& n : CmdNames("pg_", plain)) names.push_back(std::move(n));
  return names;
}

void TPostgresDBLogonOption::LoadFromCmdParams(const TCmdParams& pairs) {
  Server = CmdParamValue(pairs, CmdNames("pg_", "server"));
  Port = CmdParamValue(pairs, CmdNames("pg_", "port"));
  if (Port.empty()) Port = "5432";
  Database = CmdParamValue(pairs, CmdNames("pg_", "database"));
  Username = CmdParamValue(pairs, CmdNames("pg_", "username"));
  Password = CmdParamValue(pairs, CmdNames("pg_", "password"));
}

std::string TPostgresDBLogonOption::GetCmdParams() const {
  // Escaped as the other kinds do: a quote or "$" in a password must neither
  // end the value early nor be expanded by the shell that runs the line.
  return CmdPair("pg_server", Server) + CmdPair("pg_port", Port) + CmdPair("pg_database", Database) +
         CmdPair("pg_username", Username) + CmdPair("pg_password", Password);
}

void TPostgresDBLogonOption::ReadFromConnection(const TDBConnection& connection) {
  Server = connection.Server;
  Port = connection.Port > 0 ? std::to_string(connection.Port) : "5432";
  Database = connection.Database;
  Username = connection.Username;
  Password = connection.Password;
}

void TPostgresDBLogonOption::ApplyToConnection(TDBConnection& connection) {
  long long port = 0;
  std::string portText = Trim(Port);
  if (portText.empty())
    port = 5432;
  else if (!TryParseInteger(portText, port) || port <= 0 || port > 65535)
    throw EInputError("Port \"" + Port + "\" is not a number");
  connection.Server = Server;
  connection.Port = static_cast<int>(port);
  connection.Database = Database;
  connection.Username = Username;
  connection.Password = Password;
  std::string driver = OdbcDriverName("Postgres", "PostgreSQL Unicode");
  connection.SetConnectionStringBuilder([driver](const TDBConnection& c) {
    std::string cs;
    AppendOdbcAttribute(cs, "Driver", driver);
    // psqlodbc removes braces from PWD and pqopt only: the password (which may
    // hold ";") is braced, the other values must not hold ";".
    AppendOdbcPlainAttribute(cs, "Server", c.Server);
    AppendOdbcPlainAttribute(cs, "Port", std::to_string(c.Port));
    AppendOdbcPlainAttribute(cs, "Database", c.Database);
    AppendOdbcPlainAttribute(cs, "UID", c.Username);
    AppendOdbcAttribute(cs, "PWD", c.Password);
    // libpq's own connect timeout: an unreachable host fails in seconds; and
    // TCP keepalives, so that a server that vanishes without closing the
    // connection fails the waiting call instead of leaving it waiting for
    // ever. Given here rather than as the driver's KeepaliveTime and
    // KeepaliveInterval, which have no probe count.
    AppendOdbcAttribute(cs, "pqopt",
                        "connect_timeout=" + std::to_string(c.LoginTimeout() > 0 ? c.LoginTimeout() : 15) + " " +
                            PostgresKeepaliveOptions());
    // Unbounded varchar and text: report a size above the bound-buffer limit,
    // so they are read whole in chunks instead of being cut at 255 / 8190.
    AppendOdbcPlainAttribute(cs, "MaxVarcharSize", "65535");
    AppendOdbcPlainAttribute(cs, "MaxLongVarcharSize", "65535");
    // Read results through a server cursor, a block of rows per round trip:
    // without it the driver loads the whole result into memory first.
    AppendOdbcPlainAttribute(cs, "UseDeclareFetch", "1");
    AppendOdbcPlainAttribute(cs, "Fetch", "1000");
    AppendOdbcPlainAttribute(cs, "CommLog", "0");
    AppendOdbcPlainAttribute(cs, "Debug", "0");
    return cs;
  });
}

}  // namespace velmora
