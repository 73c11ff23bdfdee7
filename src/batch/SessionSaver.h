#pragma once
//! Saving a session from the wizard: the session-file name check of the
//! "Save Session" dialog, the dialog's model, and TSessionSaver, which runs
//! the dialog, saves and hands over to the run-script dialog.
//!
//! Main thread only.

#include <string>

namespace velmora {

class TBatchUI;
class TBatchFileCreator;
class TTaskSession;

//! What saving needs of a session (the session layer's session provides it).
class TSessionToSave {
 public:
  virtual ~TSessionToSave() = default;
  //! True when there is nothing worth saving.
  virtual bool IsEmpty() const = 0;
  //! True when it has no file, or differs from what its file holds.
  virtual bool IsChanged() = 0;
  //! The file it was saved to or loaded from; empty for a new session.
  virtual std::string FileName() const = 0;
  //! "From : ...\r\nTo : ..."
  virtual std::string GetDescription() const = 0;
  //! FileName when set, else GetDescription.
  virtual std::string GetDisplayName() const = 0;
  //! E.g. "Import From Table Session(*.uld)|*.uld" and "uld".
  virtual std::string FileFilter() const = 0;
  virtual std::string DefaultExt() const = 0;
  //! Saves (with a ".bak" copy of an existing file). Throws Exception.
  virtual void SaveToFile(const std::string& fileName) = 0;
};

//! A session of the session layer as saving sees it (the session not owned).
class TTaskSessionToSave : public TSessionToSave {
 public:
  explicit TTaskSessionToSave(TTaskSession& session) : Session_(session) {}
  bool IsEmpty() const override;
  bool IsChanged() override;
  std::string FileName() const override;
  std::string GetDescription() const override;
  std::string GetDisplayName() const override;
  std::string FileFilter() const override;
  std::string DefaultExt() const override;
  void SaveToFile(const std::string& fileName) override;

 private:
  TTaskSession& Session_;
};

//! Checks and completes a session file name as typed: trimmed; empty ->
//! "Please choose/enter Sessoin file."; a name without folder gets "_" for
//! every blank and goes into the "Velmora" folder under documentsFolder
//! (created when missing); a name without extension gets "." + defaultExt.
//! name receives the completed name. An existing file is accepted; else the
//! file is created (holding one empty line) to prove it can be written, and a
//! failure gives "Can not create Session file \"<name>\": <reason>, please
//! select another file.". Returns false with error set on refusal.
//! created (optional) tells whether the check created the file.
bool CheckSessionFileName(std::string& name, const std::string& defaultExt, const std::string& documentsFolder,
                          std::string& error, bool* created = nullptr);

//! The state and buttons of the "Save Session" dialog.
class TSessionSaveDialogModel {
 public:
  //! ui: shows the refusals (not owned). documentsFolder: empty for the
  //! user's documents folder.
  explicit TSessionSaveDialogModel(TBatchUI& ui, std::string documentsFolder = {});

  std::string FileName;          //!< the file edit
  std::string Filter;            //!< e.g. "Import From Query Session(*.ulq)|*.ulq"
  std::string DefaultExt;        //!< e.g. "ulq"
  std::string DescriptionLabel;  //!< "Save Session (" + description on one line + ")"
  bool Confirmed = false;        //!< a save was confirmed
  bool BatchWanted = false;      //!< "Save && Make Batch File" was pressed
  bool CreatedFile = false;      //!< the check created the file (one empty line) to prove it writable

  //! "OK": checks the name (writing the completed name back into FileName);
  //! true (close) when it is acceptable, else shows the message, false.
  bool Ok();
  //! As Ok, and also requests a run script.
  bool SaveAndMakeBatch();

 private:
  TBatchUI& Ui_;
  std::string Documents_;
};

//! One save of one session: the dialog, the save, and optionally the
//! run-script dialog.
class TSessionSaver {
 public:
  //! None owned; creator may be null (no run-script dialog then).
  TSessionSaver(TSessionToSave& session, TBatchUI& ui, TBatchFileCreator* creator, std::string documentsFolder = {});
  //! Runs the dialog and saves on confirmation. A save that fails shows
  //! "Can not save session file \"<file>\": <reason>" through the UI and
  //! removes the empty file the name check made. When the save completed and
  //! a run script was requested, runs the run-script dialog for the file.
  //! Returns true only when this call saved the session: a cancelled dialog
  //! or a failed save is no save, even where an older file exists (a caller
  //! that closes the wizard on true must not lose the changes).
  bool Execute();
  bool BatchWanted() const { return BatchWanted_; }

 private:
  TSessionToSave& Session_;
  TBatchUI& Ui_;
  TBatchFileCreator* Creator_;
  std::string Documents_;
  bool BatchWanted_ = false;
};

}  // namespace velmora
