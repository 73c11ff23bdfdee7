#pragma once
//! The SQL Server logon: Server, Port, Database and Authentication
//! ("SQL Server Authentication" or "Windows Authentication"), on top of the
//! user, password, Unicode and SSH values of every logon.
//!
//! Driver: config.ini section "ODBC", key "MsSql" (default "FreeTDS"). A
//! driver whose name contains "tds" (FreeTDS, libtdsodbc.so) gets FreeTDS's
//! keywords; any other name Microsoft's (ODBC Driver 17/18 for SQL Server).
//! Optional config.ini keys in the same section: "MsSqlEncrypt" and
//! "MsSqlTrustServerCertificate" (Microsoft's driver: defaults "yes" and
//! "no", so a connection is encrypted and its certificate checked; FreeTDS:
//! "MsSqlEncrypt" yes/no becomes Encryption=require/off, unset leaves the
//! driver's own setting).
//!
//! Windows authentication is Kerberos on Linux: Trusted_Connection=yes, with
//! a ticket from kinit; FreeTDS needs its GSSAPI build (Debian's tdsodbc has
//! it). A domain login by NTLM works with FreeTDS through SQL Server
//! authentication and the user name written "DOMAIN\user".
//!
//! Stored forms: settings store and INI "Server", "Port" (INI default
//! "1433"), "Authentication", "Username", "Database"; command line
//! "mssql_username", "mssql_password", "mssql_server", "mssql_port",
//! "mssql_database", "mssql_auth" with the plain names ("auth" for the last)
//! as fallbacks; a side prefix ("source_", "dest_") wins over both.
//!
//! One thread at a time.

#include <string>

#include "dbaccess/DBLogonOption.h"

namespace velmora {

//! The driver and its encryption settings as config.ini gives them.
struct TMsSqlDriverSettings {
  std::string Driver = "FreeTDS";
  std::string Encrypt;                 //!< "" = the default of the driver family (see above)
  std::string TrustServerCertificate;  //!< ""  = the default of the driver family
  //! From config.ini (TAppConfig).
  static TMsSqlDriverSettings FromConfig();
  //! True when Driver names FreeTDS.
  bool IsFreeTds() const;
};

class TMsSqlDBLogonOption : public TDBLogonOption {
 public:
  std::string Server;
  std::string Port = "1433";
  std::string Database;
  std::string Authentication = "SQL Server Authentication";

  //! In order: empty Server -> "Please choose Server."; empty Database ->
  //! "Please choose Database."; empty Authentication -> "Please choose Authentication.".
  bool Validate() override;
  void LoadFromRegistry(const std::string& name) override;
  //! Without SQL Server authentication, "Username" and "Password" are written
  //! empty and "Save Password" false: Windows logons keep no credentials.
  void SaveToRegistry(const std::string& name) override;
  void LoadFromIni(const std::string& fileName, const std::string& section) override;
  void SaveToIni(const std::string& fileName, const std::string& section) override;
  //! "mssql_auth": "SQL Server Authentication" and "Windows Authentication"
  //! in any letter case become those texts; any other value is lower-cased
  //! ("server" selects SQL Server authentication). "auth" is taken as it is.
  void LoadFromCmdParams(const TCmdParams& pairs) override;
  std::vector<std::string> CmdParamNames() const override;
  //! ' mssql_username="..." mssql_password="..." mssql_server="..."
  //! mssql_port="..." mssql_database="..." mssql_auth="..."' (side-prefixed
  //! names when a side is set; \ " $ ` escaped for a POSIX shell).
  std::string GetCmdParams() const override;
  void ReadFromConnection(const TDBConnection& connection) override;
  //! Server, Port (1433 when not a number), Database, and the user and
  //! password only for SQL Server authentication; installs the builder.
  //! Throws EInputError for a value the driver could not take safely.
  void ApplyToConnection(TDBConnection& connection) override;
  std::string GetDBType() const override { return "SQL Server"; }

  //! True for "SQL Server Authentication" and "server", in any letter case.
  static bool IsSqlServerAuthentication(const std::string& authentication);
  bool UsesSqlServerAuthentication() const { return IsSqlServerAuthentication(Authentication); }

  //! The ODBC connection string of the connection's settings for the driver
  //! (see the class comment). Microsoft's driver: Server=host,port; values in
  //! braces with "}" doubled. FreeTDS: Server, Port (left out for a named
  //! instance "host\instance" on the default port, so that the instance is
  //! looked up), TDS_Version=auto, ClientCharset=UTF-8; values in braces as
  //! FreeTDS reads them, "};" refused. Throws EInputError as ApplyToConnection.
  static std::string ConnectionString(const TDBConnection& connection, const TMsSqlDriverSettings& settings);
};

}  // namespace velmora
