#pragma once
//! What the start dialog ("Start a task - Velmora") offers, without widgets:
//! the four conversions (fresh, or from a saved session: the file dialog or
//! an entry of that kind's recent-files list) and the "Do not show on
//! start" setting. The dialog only records the person's choice; whoever
//! showed it runs the choice once the dialog has closed, so that the start
//! dialog does not stay under the wizard.
//!
//! Main thread only (the settings store).

#include <string>
#include <vector>

namespace velmora {

//! One conversion as the start dialog shows it.
struct TStartTaskKind {
  std::string ConvertType;  // "TableToTable", ...
  std::string Caption;      // "Import From Table", ...
  std::string RecentList;   // the recent-files list of its sessions
  std::string Icon;         // a name for the link's image
};

//! The four kinds in the dialog's order: from table, from query, all
//! tables, similar tables.
const std::vector<TStartTaskKind>& StartTaskKinds();

//! The person's choice in the start dialog.
struct TStartTaskChoice {
  enum TWhat {
    None,        // "Close" (or the close box)
    NewWizard,   // a link under "Wizard"
    OpenSession, // a link under "Open Saved Session": the session file dialog
    OpenFile,    // an entry of a recent-files menu
  };
  TWhat What = None;
  std::string ConvertType;
  std::string File;  // OpenFile only: the full path as listed

  bool operator==(const TStartTaskChoice&) const = default;
};

class TStartTask {
 public:
  //! The recent session files of a conversion type, newest first (empty
  //! for an unknown type or a store that cannot be read).
  static std::vector<std::string> RecentFiles(const std::string& convertType);
  //! The menu text of a recent file: the path, its ampersands doubled so
  //! that the menu shows it unchanged (no hot key is taken from it).
  static std::string MenuText(const std::string& path);

  //! "Do not show on start": the negation of the show-start-dialog setting.
  static bool DoNotShow();
  //! Sets and writes the setting at once. Throws Exception when the store
  //! cannot be written (the setting in memory is then unchanged).
  static void SetDoNotShow(bool doNotShow);

  void Choose(TStartTaskChoice choice) { Choice_ = std::move(choice); }
  const TStartTaskChoice& Choice() const { return Choice_; }

 private:
  TStartTaskChoice Choice_;
};

//! The dialog shown once per run at start: after the first logon that
//! connects both sides, when the setting asks for it.
class TStartTaskLauncher {
 public:
  //! True the first time it is asked while the setting is on; then false
  //! for the rest of the run.
  bool ShowAtStart();

 private:
  bool Shown_ = false;
};

}  // namespace velmora
