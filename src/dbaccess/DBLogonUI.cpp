/*
 * Keeps a process-wide pointer to the installed logon UI and falls back to a static
 * non-interactive one that logs instead of asking.
 */
#include "dbaccess/DBLogonUI.h"

#include "base/Log.h"
#include "dbaccess/DBLogon.h"

namespace velmora {

namespace {
// Command-line mode: nobody to ask. Never creates a window.
class TNonInteractiveLogonUI : public TDBLogonUI {
 public:
  // Kind "Postgres" with role "Source" logs "(Postgres, Source)"; returning false makes
  // LogonWithDialog report no logon.
  bool ShowLogonDialog(TDBLogon& logon, const std::string& role) override {
    TLog::Logger().Warn("No logon dialog in command-line mode (" + logon.Kind() + (role.empty() ? "" : ", " + role) +
                        "): give the logon in the session file or the arguments");
    return false;
  }
  void ShowError(const std::string& text) override { TLog::Logger().Error(text); }
};

TNonInteractiveLogonUI& DefaultUI() {
  static TNonInteractiveLogonUI ui;
  return ui;
}

// Not owned: an installed UI must outlive its use or be reset with SetDBLogonUI(nullptr).
TDBLogonUI* Installed = nullptr;
}  // namespace

TDBLogonUI& DBLogonUI() { return Installed ? *Installed : DefaultUI(); }

void SetDBLogonUI(TDBLogonUI* ui) { Installed = ui; }

}  // namespace velmora
