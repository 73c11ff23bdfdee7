#pragma once
//! What the database layer asks of a person: the logon dialog of a kind and
//! a message box. The GUI implements this interface and installs it at
//! start-up; without one (command-line mode, cron) the non-interactive
//! default answers "no" and logs why, and no window is ever created.

#include <string>

namespace velmora {

class TDBLogon;

class TDBLogonUI {
 public:
  virtual ~TDBLogonUI() = default;
  //! Shows the logon dialog of the logon's kind for a role ("Source",
  //! "Dest" or ""); true when the user logged on.
  virtual bool ShowLogonDialog(TDBLogon& logon, const std::string& role) = 0;
  //! Shows an error text to the user.
  virtual void ShowError(const std::string& text) = 0;
};

//! The installed interface (the non-interactive default when none is).
TDBLogonUI& DBLogonUI();
//! Installs an interface (not owned; null restores the default).
void SetDBLogonUI(TDBLogonUI* ui);

}  // namespace velmora
