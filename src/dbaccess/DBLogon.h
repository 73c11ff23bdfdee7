#pragma once
//! The logon of one database kind: owns the connection, the logon option and
//! (when SSH is built in) the tunnel, and logs on from an INI section, from
//! command-line pairs or through the dialog of the installed TDBLogonUI.
//!
//! Destruction disconnects the database first and the tunnel after it, as
//! Logoff does (the other order could hang on a connection whose tunnel is
//! gone). Final. One thread at a time.

#include <memory>
#include <string>

#include "dbaccess/DBConnection.h"
#include "dbaccess/DBLogonOption.h"

namespace velmora {

class TDBLogon {
 public:
  //! Creates the kind's connection and logon option (through the class
  //! registry), calls the option's InitConnection. Throws the registry's
  //! "Can not find class type: " for a kind without registered classes.
  explicit TDBLogon(const std::string& kind);
  ~TDBLogon();
  TDBLogon(const TDBLogon&) = delete;
  TDBLogon& operator=(const TDBLogon&) = delete;

  const std::string& Kind() const { return Kind_; }
  TDBConnection& Connection() { return *Connection_; }
  TDBLogonOption& Option() { return *Option_; }
  //! The tunnel (a TSSHConnection unless a factory installed another).
  TSSHTunnel* Tunnel() { return Tunnel_.get(); }
  //! Installs the tunnel (owned).
  void SetTunnel(std::unique_ptr<TSSHTunnel> tunnel) { Tunnel_ = std::move(tunnel); }

  //! LoadFromIni, ApplyTo, tunnel when UseSSH, connect, AfterConnect. Throws
  //! Exception "Can not via ini login database <db>. " + the driver's reason
  //! (". At SSH connect: " + reason for the tunnel). Returns Connected().
  bool LogonFromIni(const std::string& fileName, const std::string& section);
  //! LoadFromCmdParams and the "ssh_*" pairs, ApplyTo, tunnel when a
  //! "ssh_host" is given, connect, AfterConnect. Throws Exception "Can not via
  //! cmd login database <db>. " + the driver's reason (". At SSH connect: " +
  //! reason for the tunnel).
  bool LogonFromCmdParams(const TCmdParams& pairs);
  //! After the dialog filled the option: ApplyTo, tunnel, connect; on
  //! success remembers the logon under its display name for the role and logs
  //! the description. Throws the driver's error.
  bool LogonFromOption(const std::string& role);
  //! Shows the dialog of the installed TDBLogonUI (the command line's answers false).
  bool LogonWithDialog(const std::string& role);
  //! Alive check: the helper's test statement, else Connected(); reconnects
  //! when not alive (errors go to TDBLogonUI::ShowError). Returns Connected().
  bool CheckConnection();
  //! Disconnects the database, then closes the tunnel. Never throws.
  void Logoff() noexcept;

 private:
  std::string Kind_;
  std::unique_ptr<TDBConnection> Connection_;
  std::unique_ptr<TDBLogonOption> Option_;
  std::unique_ptr<TSSHTunnel> Tunnel_;
  void ConnectThroughTunnel();
};

}  // namespace velmora
