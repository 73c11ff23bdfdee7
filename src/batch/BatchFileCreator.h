#pragma once
//! The run-script dialog's model and its creators. "Create Batch File" of
//! the main window runs TBatchFileCreator::Execute; "Save && Make Batch File"
//! runs ExecuteForSession with the saved session file.
//!
//! Main thread only.

#include <memory>
#include <string>

#include "batch/BatchOptions.h"

namespace velmora {

class TBatchUI;
class TDBLogonOption;

//! Default extension and filter of the run-script edit.
inline constexpr const char* kRunScriptFilter = "Run scripts (*.sh)|*.sh";

//! The state and buttons of the "Create Batch File" dialog.
class TBatchFileDialogModel {
 public:
  //! Neither owned; either logon may be null.
  TBatchFileDialogModel(TBatchUI& ui, TDBLogonOption* sourceLogon, TDBLogonOption* destLogon);

  std::string SessionFile;  //!< the "Session File" edit
  std::string LogFile;      //!< the "Log File" edit
  std::string BatchFile;    //!< the "Batch File" edit
  //! Panels: GetTypeName + " (Source DB)" / " (Target DB)", and the logon's
  //! command-line parameters with passwords masked; empty without a logon.
  std::string SourceDBType, SourceDBOptionString, DestDBType, DestDBOptionString;
  bool Created = false;  //!< a script was written

  //! The options the buttons fill and write (owned). Tests and callers may
  //! set Options.Program and Options.SavePasswords.
  TLogonBatchOptions Options;

  //! Fills the two panels from the logons.
  void FillPanels();
  //! Sets the session file edit and derives the log and script edits from it
  //! (final extension replaced by "log" and "sh").
  void PresetForSession(const std::string& sessionFile);
  //! What the session file will hold of the logons, for a line of the
  //! dialog: with a password to keep, that it is kept enciphered (a cipher
  //! that hides it from a casual reader, not from anyone with this program)
  //! in a file readable by the user alone; without, where the run takes it
  //! from; empty without logons.
  std::string PasswordNote() const;
  //! "OK": trims the edits and makes them absolute (written back, so the
  //! dialog shows what the script uses), copies them into Options and validates (failure: shows the
  //! message, returns false); writes the script (failure: shows the error,
  //! false); shows "File <script> Created.", opens the script, returns true.
  bool Ok();
  //! "Create && Schedule Task": as Ok without the message and the opening,
  //! then shows the task list with the new-task wizard preset to the script.
  bool CreateAndScheduleTask();

 private:
  TBatchUI& Ui_;
  bool Write();
};

class TBatchFileCreator {
 public:
  explicit TBatchFileCreator(TBatchUI& ui) : Ui_(&ui) {}
  virtual ~TBatchFileCreator() = default;
  //! Replaces the UI (not owned) used by the next dialogs.
  void SetUI(TBatchUI& ui) { Ui_ = &ui; }
  //! The dialog with empty file names; true when a script was written.
  bool Execute();
  //! The dialog with the session file and the derived names filled in.
  bool ExecuteForSession(const std::string& sessionFile);

 protected:
  virtual std::unique_ptr<TBatchFileDialogModel> CreateDialog() = 0;
  TBatchUI* Ui_;

 private:
  bool Run(TBatchFileDialogModel& model);
};

//! The creator the application makes once, with the application's source and
//! target logon options (not owned; either may be null).
class TLogonBatchFileCreator : public TBatchFileCreator {
 public:
  TLogonBatchFileCreator(TBatchUI& ui, TDBLogonOption* sourceLogon, TDBLogonOption* destLogon);
  //! The program the scripts start; empty: this program. For tests.
  std::string Program;

 protected:
  std::unique_ptr<TBatchFileDialogModel> CreateDialog() override;

 private:
  TDBLogonOption* Source_;
  TDBLogonOption* Dest_;
};

}  // namespace velmora
