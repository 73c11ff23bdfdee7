#pragma once
//! PostgreSQL logon: Server, Port (default "5432"), Database, Username,
//! Password. INI keys "Server", "Port", "Database", "Username", "Password";
//! command line "<side>name", "pg_name", "name" for each. Connection string
//! for psqlodbc (driver name from config.ini, key "Postgres").

#include "dbaccess/DBLogonOption.h"

namespace velmora {

class TPostgresDBLogonOption : public TDBLogonOption {
 public:
  std::string Server;
  std::string Port = "5432";
  std::string Database;

  //! In order: empty Server -> "Please choose Server."; empty Database ->
  //! "Please choose Database."; empty Username -> "Please enter Username.".
  bool Validate() override;
  void LoadFromRegistry(const std::string& name) override;
  void SaveToRegistry(const std::string& name) override;
  void LoadFromIni(const std::string& fileName, const std::string& section) override;
  void SaveToIni(const std::string& fileName, const std::string& section) override;
  void LoadFromCmdParams(const TCmdParams& pairs) override;
  std::vector<std::string> CmdParamNames() const override;
  //! " pg_server=..." " pg_port=..." " pg_database=..." " pg_username=..." " pg_password=..."
  std::string GetCmdParams() const override;
  void ReadFromConnection(const TDBConnection& connection) override;
  //! Throws EInputError "Port \"<text>\" is not a number" before any connect.
  void ApplyToConnection(TDBConnection& connection) override;
  std::string GetDBType() const override { return "PostgreSQL"; }
};

}  // namespace velmora
