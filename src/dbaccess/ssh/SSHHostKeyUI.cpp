/*
 * Holds the host-key interface SSHHostKeyUI returns: the installed pointer when set, else a
 * function-local static that is never interactive, refuses every key and logs the refusal.
 */
#include "dbaccess/ssh/SSHHostKeyUI.h"

#include "base/Log.h"

namespace velmora {

namespace {
class TNonInteractiveHostKeyUI : public TSSHHostKeyUI {
 public:
  bool Interactive() const override { return false; }
  bool ConfirmHostKey(const std::string& question) override {
    TLog::Logger().Warn("Unknown SSH host key refused: nobody to confirm it in command-line mode");
    return false;
  }
};

TNonInteractiveHostKeyUI& DefaultUI() {
  static TNonInteractiveHostKeyUI ui;
  return ui;
}

TSSHHostKeyUI* Installed = nullptr;
}  // namespace

TSSHHostKeyUI& SSHHostKeyUI() { return Installed ? *Installed : DefaultUI(); }

void SetSSHHostKeyUI(TSSHHostKeyUI* ui) { Installed = ui; }

}  // namespace velmora
