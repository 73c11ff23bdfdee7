#pragma once
//! The logon option of a database kind: user, Unicode flag, SSH tunnel
//! settings, and how they reach the connection. A kind derives from it
//! (TSqliteDBLogonOption, TPostgresDBLogonOption, the DB2 and SQL Server
//! options) and builds its ODBC connection string in ApplyToConnection.
//!
//! Command-line names: a kind's option looks a field up under, in order, the
//! side prefix ("source_"/"dest_", see SetCmdSide) + the plain name, the kind
//! prefix + the plain name, and the plain name (CmdNames).

#include <string>
#include <vector>

#include "dbaccess/LogonOption.h"
#include "dbaccess/SSHConnectionOption.h"

namespace velmora {

class TDBConnection;

class TDBLogonOption : public TLogonOption {
 public:
  std::string UseUnicode = "False";
  bool UseSSH = false;
  TSSHConnectionOption SSHOption;
  std::string Username;

  std::string GetListRegistryKey() const override;  //!< final
  void LoadFromRegistry(const std::string& name) override;
  void SaveToRegistry(const std::string& name) override;
  void LoadFromIni(const std::string& fileName, const std::string& section) override;
  //! Also writes "DBType" = GetDBType().
  void SaveToIni(const std::string& fileName, const std::string& section) override;
  std::string GetTypeName() const override { return GetDBType(); }  //!< final
  //! "DBType: %s, UseSSH: %s, UseUnicode: %s" (UseSSH as "-1"/"0").
  std::string GetDescription() const override;

  //! Reads the kind's fields back from the connection's settings.
  virtual void ReadFromConnection(const TDBConnection& connection) = 0;
  //! Sets the connection's settings and installs its connection-string
  //! builder. Throws EInputError for a setting that cannot be used (a port
  //! that is not a number), before any connect.
  virtual void ApplyToConnection(TDBConnection& connection) = 0;
  //! "DB2", "SQL Server", "PostgreSQL", "SQLite".
  virtual std::string GetDBType() const = 0;
  //! UseSSH from the tunnel (null: false), SSH values, then ReadFromConnection.
  virtual void ReadFrom(const TDBConnection& connection, const TSSHTunnel* tunnel);
  //! SSH values into the tunnel (when there is one), then ApplyToConnection.
  virtual void ApplyTo(TDBConnection& connection, TSSHTunnel* tunnel);
  virtual void InitConnection(TDBConnection& connection) {}
  virtual void AfterConnect(TDBConnection& connection) {}
  //! user@server:port:database from the connection (parts left out when empty).
  virtual std::string GetDisplayName(const TDBConnection& connection) const;

  // Non-virtual (final).
  //! The side prefix for command-line names: "source_", "dest_" or "".
  void SetCmdSide(const std::string& sidePrefix) { CmdSide_ = sidePrefix; }
  const std::string& CmdSide() const { return CmdSide_; }
  //! The SSH tunnel from command-line pairs: "ssh_host", "ssh_port" (default
  //! 22), "ssh_username", "ssh_password", each also with the side prefix
  //! ("source_ssh_host"). UseSSH is true when a host is given. Without a
  //! password pair, the environment's VELMORA_SOURCE_SSH_PASSWORD /
  //! VELMORA_DEST_SSH_PASSWORD (by side) is used. Throws EInputError for a
  //! port that is not a number.
  void LoadSSHFromCmdParams(const TCmdParams& pairs);
  //! Every command-line name LoadFromCmdParams and LoadSSHFromCmdParams
  //! look up under the current side, lower case. Base: the SSH names; kinds
  //! add their own.
  virtual std::vector<std::string> CmdParamNames() const;
  //! {side + plain, kindPrefix + plain, plain} (side left out when empty).
  std::vector<std::string> CmdNames(const std::string& kindPrefix, const std::string& plain) const;

 private:
  std::string CmdSide_;
};

//! user@server:port:database as the connection description (parts left out
//! when empty, the port when 0).
std::string ConnectionDisplayName(const TDBConnection& connection);

}  // namespace velmora
