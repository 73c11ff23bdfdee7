#pragma once
//! "Save Session": the session file edit with its browse button, the
//! session's description, and "OK", "Cancel", "Save && Make Batch File".
//! The buttons call the core's TSessionSaveDialogModel, which checks and
//! completes the name and shows refusals; the dialog only binds the edit to
//! the model and closes when the model says so. GUI thread only.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class TSessionSaveDialogModel;

class TSessionSaveDialog : public QDialog {
  Q_OBJECT
 public:
  //! The model (not owned) must outlive the dialog.
  explicit TSessionSaveDialog(TSessionSaveDialogModel& model, QWidget* parent = nullptr);

  QLineEdit* SessionFileEdit() const { return EdtSessionFile_; }
  QPushButton* OkButton() const { return BtnOk_; }
  QPushButton* SaveAndMakeBatchButton() const { return BtnSaveAndMakeBatch_; }
  QPushButton* CancelButton() const { return BtnCancel_; }

 private:
  void Browse();
  //! Puts the edit into the model, runs the button's operation, shows the
  //! completed name and closes on success; else focuses the edit.
  void Press(bool (TSessionSaveDialogModel::*button)());

  TSessionSaveDialogModel& Model_;
  QLineEdit* EdtSessionFile_;
  QLabel* LblSessionDesc_;
  QPushButton* BtnOk_;
  QPushButton* BtnCancel_;
  QPushButton* BtnSaveAndMakeBatch_;
};

}  // namespace velmora
