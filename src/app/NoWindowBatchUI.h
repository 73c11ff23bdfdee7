#pragma once
//! What session saving and the run-script dialog get when no window can ask
//! a person (the command line, and a build without a window): questions are
//! answered "no", messages and dialogs that need a window are logged.
//! Main thread only.

#include "batch/BatchUI.h"

namespace velmora {

class TNoWindowBatchUI : public TBatchUI {
 public:
  //! False, logged at info level with the question.
  bool Confirm(const std::string& text) override;
  //! Logged at info level.
  void ShowMessage(const std::string& text) override;
  //! Not shown; logged at warn level.
  void ShowSaveDialog(TSessionSaveDialogModel& model) override;
  void ShowBatchDialog(TBatchFileDialogModel& model) override;
  void OpenTextFile(const std::string& path) override;
  void ShowTaskList(const std::string& program) override;
};

}  // namespace velmora
