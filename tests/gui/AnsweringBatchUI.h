#pragma once
// Session saving's questions for the window side's tests: the save dialog
// takes the file name the test set (or is cancelled), a question gets the
// test's answer and is recorded.

#include <string>
#include <vector>

#include "batch/BatchUI.h"
#include "batch/SessionSaver.h"

namespace velmora::test {

class TAnsweringBatchUI : public TBatchUI {
 public:
  std::string SaveAs;  // empty: the save dialog is cancelled
  bool Answer = true;
  std::vector<std::string> Questions;
  bool Confirm(const std::string& text) override {
    Questions.push_back(text);
    return Answer;
  }
  void ShowMessage(const std::string&) override {}
  void ShowSaveDialog(TSessionSaveDialogModel& m) override {
    if (SaveAs.empty()) return;
    m.FileName = SaveAs;
    m.Ok();
  }
  void ShowBatchDialog(TBatchFileDialogModel&) override {}
  void OpenTextFile(const std::string&) override {}
  void ShowTaskList(const std::string&) override {}
};

}  // namespace velmora::test
