#pragma once
//! What the SSH tunnel asks of a person: whether to trust a host key that
//! the known-hosts file does not hold yet. The GUI implements this interface
//! and installs it at start-up; without one (command-line mode, cron) the
//! non-interactive default answers "no" and logs why, and the tunnel's error
//! says how to accept the key by hand.

#include <string>

namespace velmora {

class TSSHHostKeyUI {
 public:
  virtual ~TSSHHostKeyUI() = default;
  //! False when there is nobody to ask (then ConfirmHostKey always says no).
  virtual bool Interactive() const = 0;
  //! Shows the question (OK / Cancel); true when the user accepts the key.
  //! Called on the thread that calls TSSHConnection::Connect.
  virtual bool ConfirmHostKey(const std::string& question) = 0;
};

//! The installed interface (the non-interactive default when none is).
TSSHHostKeyUI& SSHHostKeyUI();
//! Installs an interface (not owned; null restores the default).
void SetSSHHostKeyUI(TSSHHostKeyUI* ui);

}  // namespace velmora
