/*
 * Routes the save question and "Save As" through the UI. A session is asked about only when it is
 * non-empty and changed, and each save builds a one-use TSessionSaver with the stored creator and
 * documents folder.
 */
#include "batch/SessionManager.h"

#include "batch/BatchUI.h"
#include "batch/SessionSaver.h"

namespace velmora {

TSessionManager::TSessionManager(TBatchUI& ui, TBatchFileCreator* creator) : Ui_(&ui), Creator_(creator) {}

bool TSessionManager::AskSaveChanged(TSessionToSave& session) {
  if (session.IsEmpty()) return false;
  if (!session.IsChanged()) return false;
  return Ui_->Confirm("Save changed session now?\r\n" + session.GetDisplayName());
}

bool TSessionManager::SaveAs(TSessionToSave& session) {
  TSessionSaver saver(session, *Ui_, Creator_, Documents_);
  return saver.Execute();
}

// The adapter lives only for this call.
bool TSessionManager::AskSaveChanged(TTaskSession& session) {
  TTaskSessionToSave s(session);
  return AskSaveChanged(s);
}

bool TSessionManager::SaveAs(TTaskSession& session) {
  TTaskSessionToSave s(session);
  return SaveAs(s);
}

}  // namespace velmora
