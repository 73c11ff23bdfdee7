/*
 * Drives the "Create Batch File" dialog. A creator builds a fresh model through the virtual
 * CreateDialog and may preset the file names from a session file. It then fills the logon panels
 * and hands the model to the UI, returning whether a script was written. Both write buttons share
 * Write: it copies the edits into Options, makes them absolute, writes them back to the edits,
 * validates, and then writes the session sections and the script. Created turns true only when
 * every step succeeds.
 */
#include "batch/BatchFileCreator.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "batch/BatchUI.h"
#include "dbaccess/DBLogonOption.h"

namespace velmora {

TBatchFileDialogModel::TBatchFileDialogModel(TBatchUI& ui, TDBLogonOption* sourceLogon, TDBLogonOption* destLogon)
    : Ui_(ui) {
  Options.SourceLogon = sourceLogon;
  Options.DestLogon = destLogon;
}

void TBatchFileDialogModel::FillPanels() {
  // All four are cleared first, so that a side without a logon shows empty panels rather than text
  // from an earlier fill.
  SourceDBType = SourceDBOptionString = DestDBType = DestDBOptionString = {};
  if (Options.SourceLogon) {
    SourceDBType = Options.SourceLogon->GetTypeName() + " (Source DB)";
    // The panel shows the parameter text, so each password value is replaced by "******" before
    // display.
    SourceDBOptionString = MaskPasswords(Options.SourceLogon->GetCmdParams());
  }
  if (Options.DestLogon) {
    DestDBType = Options.DestLogon->GetTypeName() + " (Target DB)";
    DestDBOptionString = MaskPasswords(Options.DestLogon->GetCmdParams());
  }
}

void TBatchFileDialogModel::PresetForSession(const std::string& sessionFile) {
  Options.SetSessionFileAndDerive(sessionFile);
  // The names are derived inside Options, so that the log and script rule lives in one place; the
  // edits take a copy.
  SessionFile = Options.SessionFile;
  LogFile = Options.LogFile;
  BatchFile = Options.BatchFile;
}

std::string TBatchFileDialogModel::PasswordNote() const {
  if (!Options.SourceLogon && !Options.DestLogon) return {};
  bool anyPassword = false;
  // A logon counts as holding a password when its database password is set, or when SSH is in use
  // and the SSH password is set; an SSH password with UseSSH off is ignored.
  for (const TDBLogonOption* logon : {Options.SourceLogon, Options.DestLogon})
    if (logon && (!logon->Password.empty() || (logon->UseSSH && !logon->SSHOption.SSHPassword.empty())))
      anyPassword = true;
  const std::string file = "The session file is written readable by you alone";
  if (!anyPassword) return file + "; it will hold the logon options, with no password.";
  // With a password present, SavePasswords picks the text: true says it is stored enciphered,
  // false says the run reads it from the environment.
  if (Options.SavePasswords)
    return file +
           "; it will hold the logon options and the password enciphered (hidden from a casual reader, "
           "not from anyone who has this program).";
  return file +
         "; it will hold the logon options without the password: the run takes it from "
         "VELMORA_SOURCE_PASSWORD / VELMORA_DEST_PASSWORD in its environment.";
}

bool TBatchFileDialogModel::Write() {
  Options.SessionFile = SessionFile;
  Options.LogFile = LogFile;
  Options.BatchFile = BatchFile;
  // The normalised paths go back into the edits before validation, so the dialog shows the
  // absolute paths even when a check then fails.
  Options.MakePathsAbsolute();
  SessionFile = Options.SessionFile;
  LogFile = Options.LogFile;
  BatchFile = Options.BatchFile;
  if (!Options.Validate()) {
    Ui_.ShowMessage(Options.Error);
    return false;
  }
  // A failed write is both logged and shown, and returns false with Created unchanged.
  try {
    Options.WriteBatchFile();
  } catch (const Exception& e) {
    TLog::Logger().Error(std::string("Cannot create the run script: ") + e.what());
    Ui_.ShowMessage(e.what());
    return false;
  }
  // This is set only after both the validation and the write have passed.
  Created = true;
  return true;
}

bool TBatchFileDialogModel::Ok() {
  if (!Write()) return false;
  Ui_.ShowMessage("File " + BatchFile + " Created.");
  Ui_.OpenTextFile(BatchFile);
  return true;
}

bool TBatchFileDialogModel::CreateAndScheduleTask() {
  if (!Write()) return false;
  Ui_.ShowTaskList(BatchFile);
  return true;
}

// The panels are filled before the dialog is shown; the result is Created as it stands when
// ShowBatchDialog returns.
bool TBatchFileCreator::Run(TBatchFileDialogModel& model) {
  model.FillPanels();
  Ui_->ShowBatchDialog(model);
  return model.Created;
}

bool TBatchFileCreator::Execute() {
  auto model = CreateDialog();
  return Run(*model);
}

bool TBatchFileCreator::ExecuteForSession(const std::string& sessionFile) {
  auto model = CreateDialog();
  model->PresetForSession(sessionFile);
  return Run(*model);
}

TLogonBatchFileCreator::TLogonBatchFileCreator(TBatchUI& ui, TDBLogonOption* sourceLogon, TDBLogonOption* destLogon)
    : TBatchFileCreator(ui), Source_(sourceLogon), Dest_(destLogon) {}

std::unique_ptr<TBatchFileDialogModel> TLogonBatchFileCreator::CreateDialog() {
  auto model = std::make_unique<TBatchFileDialogModel>(*Ui_, Source_, Dest_);
  // Program is copied into each new model, so every dialog uses the creator's value at the time it
  // opens.
  model->Options.Program = Program;
  return model;
}

}  // namespace velmora
