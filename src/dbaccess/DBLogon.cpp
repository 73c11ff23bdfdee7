/*
 * Ties one database connection, the kind's logon option and an SSH tunnel together and logs on
 * from an INI section, from command-line pairs or from an option a dialog filled. Every logon path
 * loads settings into the option, lets ApplyTo push them into the connection and the tunnel,
 * reroutes the connection through the tunnel when UseSSH is set, connects, then calls
 * AfterConnect. Tunnels come from a process-wide replaceable factory that defaults to
 * TSSHConnection. CheckConnection probes the link with the helper's test statement and reopens the
 * connection when the probe fails.
 */
#include "dbaccess/DBLogon.h"

#include <cstdlib>

#include "base/TextUtils.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBLogonUI.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/ssh/SSHConnection.h"

namespace velmora {

namespace {
// A function-local static is built on first use, so no other static's start-up order matters; it
// starts empty.
TSSHTunnelFactory& TunnelFactory() {
  static TSSHTunnelFactory factory;
  return factory;
}
}  // namespace

// Only tunnels created later are affected; an empty function restores the TSSHConnection default.
void SetSSHTunnelFactory(TSSHTunnelFactory factory) { TunnelFactory() = std::move(factory); }

std::unique_ptr<TSSHTunnel> CreateSSHTunnel() {
  return TunnelFactory() ? TunnelFactory()() : std::make_unique<TSSHConnection>();
}

TDBLogon::TDBLogon(const std::string& kind) : Kind_(kind) {
  Connection_ = TDBObjectFactory::CreateConnection(kind);
  Option_ = TDBObjectFactory::CreateLogonOption(kind);
  Tunnel_ = CreateSSHTunnel();
  // Runs only after connection, option and tunnel all exist; an unknown kind has already thrown at
  // CreateLogonOption.
  Option_->InitConnection(*Connection_);
}

TDBLogon::~TDBLogon() {
  // The database first: its connection runs through the tunnel.
  Logoff();
}

// Tunnel_ can be null after SetTunnel(nullptr), hence the checks.
void TDBLogon::Logoff() noexcept {
  if (Connection_) Connection_->Disconnect();
  if (Tunnel_) Tunnel_->Disconnect();
}

// Needs ApplyTo to have run first, as each logon path does: it rewrites Server and Port, and this
// method then replaces them with the tunnel's local end.
void TDBLogon::ConnectThroughTunnel() {
  if (!Tunnel_) throw Exception("SSH tunnels are not available in this build");
  TDBConnection& c = *Connection_;
  // A connection still open through the old tunnel goes first.
  c.Disconnect();
  // The remote must be taken before the next lines overwrite Server and Port, e.g. port 5432
  // becomes the tunnel's local port on 127.0.0.1.
  Tunnel_->SetRemote(c.Server, c.Port);
  Tunnel_->Connect();
  c.Server = "127.0.0.1";
  c.Port = Tunnel_->LocalPort();
}

bool TDBLogon::LogonFromIni(const std::string& fileName, const std::string& section) {
  Option_->LoadFromIni(fileName, section);
  // A password may be kept out of the session file: the run's environment
  // gives it for the side the section stands for.
  if (Option_->Password.empty()) {
    // The match ignores case, so "SourceDB" and "TARGETDB" both qualify; any other section gets no
    // environment password.
    std::string lower = LowerCase(section);
    const char* env = lower == "sourcedb" ? "VELMORA_SOURCE_PASSWORD" : lower == "targetdb" ? "VELMORA_DEST_PASSWORD" : nullptr;
    // An unset variable leaves the password empty.
    if (const char* value = env ? std::getenv(env) : nullptr) Option_->Password = value;
  }
  Option_->ApplyTo(*Connection_, Tunnel_.get());
  if (Option_->UseSSH) {
    try {
      ConnectThroughTunnel();
    } catch (const std::exception& e) {
      // Wrapping tells the two failure points apart in the message.
      throw Exception("Can not via ini login database " + Connection_->Database + ". At SSH connect: " + e.what());
    }
  }
  try {
    Connection_->Connect();
  } catch (const std::exception& e) {
    throw Exception("Can not via ini login database " + Connection_->Database + ". " + e.what());
  }
  Option_->AfterConnect(*Connection_);
  return Connection_->Connected();
}

// Unlike LogonFromIni, UseSSH comes from an "ssh_host" pair, and the only environment fallback is
// the SSH password.
bool TDBLogon::LogonFromCmdParams(const TCmdParams& pairs) {
  Option_->LoadFromCmdParams(pairs);
  Option_->LoadSSHFromCmdParams(pairs);
  Option_->ApplyTo(*Connection_, Tunnel_.get());
  if (Option_->UseSSH) {
    try {
      ConnectThroughTunnel();
    } catch (const std::exception& e) {
      throw Exception("Can not via cmd login database " + Connection_->Database + ". At SSH connect: " + e.what());
    }
  }
  try {
    Connection_->Connect();
  } catch (const std::exception& e) {
    throw Exception("Can not via cmd login database " + Connection_->Database + ". " + e.what());
  }
  Option_->AfterConnect(*Connection_);
  return Connection_->Connected();
}

// Errors are not wrapped here; a connect that does not take returns false before anything is
// saved, so failed logons are never remembered.
bool TDBLogon::LogonFromOption(const std::string& role) {
  Option_->ApplyTo(*Connection_, Tunnel_.get());
  // The name comes from the option's own settings: once the tunnel has moved
  // the connection to 127.0.0.1 and a local port, every logon through SSH
  // would be remembered under the same name.
  std::string name = Option_->GetDisplayName(*Connection_);
  // For example "sa@dbhost:1433:sales via gateway".
  if (Option_->UseSSH) name += " via " + Option_->SSHOption.SSHHost;
  if (Option_->UseSSH) ConnectThroughTunnel();
  Connection_->Connect();
  if (!Connection_->Connected()) return false;
  Option_->SaveToRegistry(name);
  Option_->WriteLastLogonName(name, role);
  TLog::Logger().Info(Option_->GetDescription());
  Option_->AfterConnect(*Connection_);
  return true;
}

bool TDBLogon::LogonWithDialog(const std::string& role) { return DBLogonUI().ShowLogonDialog(*this, role); }

bool TDBLogon::CheckConnection() {
  TDBConnection& c = *Connection_;
  bool alive = false;
  std::string test;
  try {
    // A helper that fails here counts as having no test statement, which falls back to
    // Connected().
    test = c.Helper().GetTestSQL();
  } catch (const std::exception&) {
  }
  if (!test.empty()) {
    try {
      TDBQuery q(c);
      q.SetSQL(test);
      q.Open();
      alive = true;
    } catch (const std::exception& e) {
      TLog::Logger().Warn("Connection test failed: " + std::string(e.what()));
    }
  } else {
    alive = c.Connected();
  }
  if (!alive) {
    try {
      // A failed reopen is shown through the installed UI and the method then returns Connected(),
      // which is false.
      c.Close();
      c.Open();
    } catch (const std::exception& e) {
      DBLogonUI().ShowError(e.what());
    }
  }
  return c.Connected();
}

}  // namespace velmora
