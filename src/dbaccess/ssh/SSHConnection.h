#pragma once
//! The SSH tunnel of a logon: an SSH session (libssh) to the SSH server and a
//! listener on 127.0.0.1:LocalPort whose every accepted connection is carried
//! to RemoteHost:RemotePort, as the SSH server sees it, over a direct-tcpip
//! channel of its own. Several database connections may use one tunnel at
//! once (an ODBC connection and a COPY connection, for instance).
//!
//! Threads: Connect, Disconnect and the setters are called by the thread that
//! owns the logon. After Connect the libssh session belongs to the tunnel's
//! own pump thread (libssh sessions are not thread-safe), which accepts and
//! moves the bytes, so a database driver may block the caller's thread while
//! the tunnel keeps working. Disconnect stops and joins that thread.
//!
//! The listener binds 127.0.0.1 only: the forwarded database must never be
//! reachable from other machines through this one.
//!
//! Host keys are checked against "known_hosts" in the application-data
//! folder (OpenSSH format). An unknown key is shown to the person through
//! SSHHostKeyUI(); accepted, it is added to the file. A key that differs from
//! the stored one always fails.
//!
//! Passwords are never logged.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "dbaccess/SSHConnectionOption.h"

namespace velmora {

class TSSHConnection : public TSSHTunnel {
 public:
  TSSHConnection();
  //! Disconnects.
  ~TSSHConnection() override;
  TSSHConnection(const TSSHConnection&) = delete;
  TSSHConnection& operator=(const TSSHConnection&) = delete;

  std::string Host;
  int Port = 22;
  std::string User;
  std::string Password;  //!< plain in memory; never logged
  //! "Password": password authentication; anything else: public key (the
  //! key file below, else the SSH agent and the user's default keys, with
  //! Password as the key's passphrase).
  std::string AuthKind = "Password";
  //! A private key file for public-key authentication; empty: agent and defaults.
  std::string KeyFile;
  //! The first local port to try; after Connect, the port in use (the next
  //! Connect starts its search there).
  int LocalPortStart = 4217;
  std::string RemoteHost = "127.0.0.1";
  int RemotePort = 0;
  //! Seconds to wait for the SSH server (connect, key exchange, channel open).
  int TimeoutSeconds = 15;
  //! The known-hosts file; empty: AppDataFolder() + "known_hosts".
  std::string KnownHostsFile;

  // TSSHTunnel
  //! Host, port, user, password from the option. AuthKind becomes
  //! "PublicKey" when the option has no SSH password, else "Password".
  void Apply(const TSSHConnectionOption& option) override;
  void ReadInto(TSSHConnectionOption& option) const override;
  void SetRemote(const std::string& host, int port) override;
  //! Closes what is open, connects and authenticates, checks the host key,
  //! binds the first free port of 20 from LocalPortStart on 127.0.0.1 and
  //! starts forwarding. Throws Exception: "Can not use SSH tunneling: bing
  //! listen port error." when 20 ports are in use; the reason of a failed
  //! connect, host-key check or authentication, naming user, host and port.
  void Connect() override;
  int LocalPort() const override { return LocalPortStart; }
  //! True while the session is up and the listener accepts.
  bool Active() const override;
  //! Stops forwarding (open forwarded connections are closed), closes the
  //! listener and the session. Never throws.
  void Disconnect() noexcept override;

  //! The known-hosts file that Connect uses.
  std::string KnownHostsPath() const;
  //! Forwarded connections currently open (for tests and diagnostics).
  int OpenForwards() const { return OpenForwards_.load(); }

 private:
  struct TSession;
  std::unique_ptr<TSession> Session_;
  std::thread Pump_;
  std::atomic<bool> Stop_{false};
  std::atomic<bool> Running_{false};
  std::atomic<int> OpenForwards_{0};
  int ListenFd_ = -1;
  int WakeFd_[2] = {-1, -1};

  void CheckHostKey();
  void Authenticate();
  void PumpLoop();
};

//! A socket listening on 127.0.0.1 at the first port from `start` on that
//! can be bound, among `count` ports; -1 when none. `port` receives it.
int ListenOnLoopback(int start, int count, int& port);

//! Registers TSSHConnection as the tunnel of new logons (SetSSHTunnelFactory).
void RegisterSSHTunnel();

}  // namespace velmora
