#pragma once
//! The DB2 logon: Database, Protocol ("TCPIP" or "Standard"), Hostname and
//! Port, on top of the user, password, Unicode and SSH values of every logon.
//!
//! It connects through IBM's CLI/ODBC driver (driver name from config.ini,
//! section "ODBC", key "DB2", default "IBM DB2 ODBC DRIVER"):
//!   TCPIP:    DATABASE, HOSTNAME, PORT, PROTOCOL=TCPIP, UID, PWD;
//!   Standard: DATABASE names a database alias catalogued on this machine
//!             (db2cli / db2dsdriver.cfg), so no host or port is used.
//!
//! Stored forms: settings store values "Hostname", "Port", "Username",
//! "Database" (an empty one read from "Server"), "Protocol"; INI keys
//! "Hostname", "Port" (default "50000"), "Username", "Database", "Protocol";
//! command line "db2_username", "db2_password", "db2_server" (the database),
//! "db2_protocol" (empty: "Standard"), "db2_hostname", "db2_port" with the
//! plain names as fallbacks, and "db2_unicode". A side prefix ("source_",
//! "dest_") set by SetCmdSide wins over both.
//!
//! One thread at a time.

#include <string>

#include "dbaccess/DBLogonOption.h"

namespace velmora {

class TDB2DBLogonOption : public TDBLogonOption {
 public:
  std::string Database;
  std::string Protocol = "TCPIP";
  std::string Hostname;
  std::string Port = "50000";

  //! In order: empty Username -> "Please enter Username."; empty Password ->
  //! "Please enter Password."; empty Database -> "Please choose/enter Server.".
  bool Validate() override;
  void LoadFromRegistry(const std::string& name) override;
  void SaveToRegistry(const std::string& name) override;
  void LoadFromIni(const std::string& fileName, const std::string& section) override;
  void SaveToIni(const std::string& fileName, const std::string& section) override;
  void LoadFromCmdParams(const TCmdParams& pairs) override;
  std::vector<std::string> CmdParamNames() const override;
  //! ' db2_username="..." db2_password="..." db2_server="..." db2_protocol="..."
  //! db2_hostname="..." db2_port="..." db2_unicode="..."' (side-prefixed names
  //! when a side is set). Inside the quotes \ " $ ` are escaped with "\" so
  //! that a POSIX shell hands the values over unchanged.
  std::string GetCmdParams() const override;
  void ReadFromConnection(const TDBConnection& connection) override;
  //! Sets the connection's settings and its connection-string builder.
  //! Throws EInputError before any connect: "Port \"<text>\" is not a
  //! number" (TCPIP only; "Standard" needs no port), "Unknown DB2 protocol
  //! \"<text>\" (use TCPIP or Standard)", and for a value the driver could
  //! not take safely (see ConnectionString).
  void ApplyToConnection(TDBConnection& connection) override;
  std::string GetDBType() const override { return "DB2"; }
  //! Username + "@" + Database ("Standard") or Hostname:Port:Database.
  std::string GetDisplayName(const TDBConnection& connection) const override;

  //! True for "Standard" (any case) and an empty protocol.
  bool IsStandardProtocol() const;

  //! The ODBC connection string of the connection's settings (Server = host,
  //! Port, Database, Username, Password, specific option "Protocol").
  //! Values are in braces with "}" doubled; a value holding "};" is refused
  //! with EInputError, because a driver that ends a braced value at the
  //! first "};" (as FreeTDS does; IBM's parser is unconfirmed) would read
  //! the rest as further attributes. UID and PWD are left out when the user
  //! name is empty (operating-system authentication on a local alias).
  static std::string ConnectionString(const TDBConnection& connection, const std::string& driverName);
};

}  // namespace velmora
