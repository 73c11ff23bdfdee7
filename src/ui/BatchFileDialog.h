#pragma once
//! "Create Batch File": the session file, log file and run-script edits with
//! browse buttons, one panel per database with its kind and its option text
//! (passwords shown as "******"), a line that says what the session file will
//! hold, and "OK", "Cancel", "Create && Schedule Task". The buttons call the
//! core's TBatchFileDialogModel, which checks, writes and shows the messages;
//! the dialog binds the edits and closes when the model says so. GUI thread
//! only.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class TBatchFileDialogModel;

class TBatchFileDialog : public QDialog {
  Q_OBJECT
 public:
  //! The model (not owned) must outlive the dialog; its panels are filled.
  explicit TBatchFileDialog(TBatchFileDialogModel& model, QWidget* parent = nullptr);

  QLineEdit* SessionFileEdit() const { return EdtSessionFile_; }
  QLineEdit* LogFileEdit() const { return EdtLogFile_; }
  QLineEdit* BatchFileEdit() const { return EdtBatchFile_; }
  QCheckBox* SavePasswordsBox() const { return ChkSavePasswords_; }
  QLabel* PasswordNoteLabel() const { return LblPasswordNote_; }
  QPushButton* OkButton() const { return BtnOk_; }
  QPushButton* ScheduleButton() const { return BtnSchedule_; }
  QPushButton* CancelButton() const { return BtnCancel_; }

 private:
  QWidget* DatabasePanel(const char* typeName, const std::string& type, const char* optionName,
                         const std::string& options);
  void BrowseSession();
  void BrowseLog();
  void BrowseBatch();
  void ShowPasswordNote();
  //! Edits into the model, the button's operation, the model's (absolute)
  //! paths back into the edits; closes when the operation says so.
  void Press(bool (TBatchFileDialogModel::*button)());

  TBatchFileDialogModel& Model_;
  QLineEdit* EdtSessionFile_;
  QLineEdit* EdtLogFile_;
  QLineEdit* EdtBatchFile_;
  QCheckBox* ChkSavePasswords_;
  QLabel* LblPasswordNote_;
  QPushButton* BtnOk_;
  QPushButton* BtnCancel_;
  QPushButton* BtnSchedule_;
};

}  // namespace velmora
