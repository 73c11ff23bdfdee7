#pragma once
//! The application's session manager: asks whether a changed session should
//! be saved and saves sessions ("Save As"). Created with the application
//! object and living as long; main thread only.

#include <string>

namespace velmora {

class TBatchUI;
class TBatchFileCreator;
class TSessionToSave;
class TTaskSession;

class TSessionManager {
 public:
  //! ui and creator are not owned and must outlive the manager; creator may
  //! be null (no run-script dialog after a save).
  TSessionManager(TBatchUI& ui, TBatchFileCreator* creator);

  //! False for an empty or unchanged session; else asks "Save changed session
  //! now?" + line break + the session's display name; true for Yes.
  bool AskSaveChanged(TSessionToSave& session);
  //! The save dialog, the save and, when asked for, the run-script dialog.
  //! True only when the session was saved (TSessionSaver::Execute); a save
  //! that fails is shown through the UI.
  bool SaveAs(TSessionToSave& session);
  //! The same for a session of the session layer.
  bool AskSaveChanged(TTaskSession& session);
  bool SaveAs(TTaskSession& session);

  //! Where names typed without a folder go (the "Velmora" folder under it);
  //! empty (default) for the user's documents folder. For tests.
  void SetDocumentsFolder(std::string folder) { Documents_ = std::move(folder); }
  //! Replaces the UI (not owned), e.g. when the window starts after the
  //! application object was built with a UI that cannot ask.
  void SetUI(TBatchUI& ui) { Ui_ = &ui; }

 private:
  TBatchUI* Ui_;
  TBatchFileCreator* Creator_;
  std::string Documents_;
};

}  // namespace velmora
