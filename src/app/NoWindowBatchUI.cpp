/*
 * Stands in for the batch UI when no window exists. Confirm logs the question and answers false,
 * ShowMessage logs at info level, and each dialog, file opening or task list that would need a
 * window only logs a warning and returns.
 */
#include "app/NoWindowBatchUI.h"

#include "base/Log.h"

namespace velmora {

bool TNoWindowBatchUI::Confirm(const std::string& text) {
  TLog::Logger().Info("No window to ask \"" + text + "\": answered no");
  return false;
}

void TNoWindowBatchUI::ShowMessage(const std::string& text) { TLog::Logger().Info(text); }

void TNoWindowBatchUI::ShowSaveDialog(TSessionSaveDialogModel&) {
  TLog::Logger().Warn("The session save dialog needs a window; nothing was saved");
}

void TNoWindowBatchUI::ShowBatchDialog(TBatchFileDialogModel&) {
  TLog::Logger().Warn("The run-script dialog needs a window; no run script was made");
}

void TNoWindowBatchUI::OpenTextFile(const std::string& path) {
  TLog::Logger().Warn("No window to open \"" + path + "\"");
}

void TNoWindowBatchUI::ShowTaskList(const std::string&) {
  TLog::Logger().Warn("The scheduled-task list needs a window");
}

}  // namespace velmora
