#pragma once
//! What session saving and the run-script dialog ask of a person. The GUI
//! implements it with its dialogs and registers it with the session manager
//! and the batch-file creator; the core never includes Qt. The dialogs stay
//! thin: they bind their edits to the models (TSessionSaveDialogModel,
//! TBatchFileDialogModel) and call the models' button operations, which
//! check, write, show messages through this interface and say whether the
//! dialog closes.
//!
//! Main thread only.

#include <string>

namespace velmora {

class TSessionSaveDialogModel;
class TBatchFileDialogModel;

class TBatchUI {
 public:
  virtual ~TBatchUI() = default;
  //! A Yes/No question; true for Yes.
  virtual bool Confirm(const std::string& text) = 0;
  //! A message box with an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  //! "Save Session": shows the model's FileName, Filter, DefaultExt and
  //! DescriptionLabel; its "OK" calls model.Ok(), "Save && Make Batch File"
  //! model.SaveAndMakeBatch() (each true: close; false: stay and focus the
  //! file edit), "Cancel" closes. Returns when the dialog is closed.
  virtual void ShowSaveDialog(TSessionSaveDialogModel& model) = 0;
  //! "Create Batch File": edits bound to SessionFile, LogFile, BatchFile;
  //! the panels show SourceDBType/SourceDBOptionString and
  //! DestDBType/DestDBOptionString; "OK" calls model.Ok(), "Create && Schedule
  //! Task" model.CreateAndScheduleTask() (true: close), "Cancel" closes.
  virtual void ShowBatchDialog(TBatchFileDialogModel& model) = 0;
  //! Opens a text file for the user to read ($VISUAL/$EDITOR or xdg-open).
  virtual void OpenTextFile(const std::string& path) = 0;
  //! The scheduled-task list, modal, with its new-task wizard opened and the
  //! program to start preset to program (TCronTaskScheduler does the work).
  virtual void ShowTaskList(const std::string& program) = 0;
};

}  // namespace velmora
