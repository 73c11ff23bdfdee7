#pragma once
//! The SSH tunnel settings of one logon (host, port, user, password). Plain
//! data; the tunnel itself (dbaccess/ssh/) reads them.

#include <functional>
#include <memory>
#include <string>

namespace velmora {

class TSSHConnectionOption {
 public:
  std::string SSHHost;
  int SSHPort = 22;
  std::string SSHUserName;
  bool SSHSavePassword = false;
  std::string SSHPassword;  //!< plain in memory; never logged
  bool SSHPasswordEncrypted = false;
};

//! The tunnel a logon connects through. Implemented in dbaccess/ssh/; the
//! logon owns one when the build has SSH support, else none.
class TSSHTunnel {
 public:
  virtual ~TSSHTunnel() = default;
  //! Applies host, port, user and password.
  virtual void Apply(const TSSHConnectionOption& option) = 0;
  //! Reads the settings back into the option.
  virtual void ReadInto(TSSHConnectionOption& option) const = 0;
  //! The remote end of the forwarding (the database server's host and port).
  virtual void SetRemote(const std::string& host, int port) = 0;
  //! Connects and opens the local forwarding; throws Exception on failure.
  virtual void Connect() = 0;
  //! The local port on 127.0.0.1 that forwards to the remote end.
  virtual int LocalPort() const = 0;
  virtual bool Active() const = 0;
  //! Closes the channel and the client. Never throws.
  virtual void Disconnect() noexcept = 0;
};

//! Makes the tunnels of logons; installed at start-up by the SSH layer.
using TSSHTunnelFactory = std::function<std::unique_ptr<TSSHTunnel>()>;
void SetSSHTunnelFactory(TSSHTunnelFactory factory);
//! A new tunnel, or null when no factory is installed (no SSH support).
std::unique_ptr<TSSHTunnel> CreateSSHTunnel();

}  // namespace velmora
