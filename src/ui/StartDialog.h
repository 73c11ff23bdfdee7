#pragma once
//! The start dialog, "Start a task - Velmora": under "Wizard" the four
//! conversions, under "Open Saved Session" the same four opening a session
//! file, each with a "..." button that drops down that kind's recent
//! session files; "Do not show on start" (written at once) and "Close".
//! Every link records its choice (TStartTask) and closes the dialog; the
//! caller runs the choice.

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialog>
#include <QPushButton>
#include <QToolButton>
#include <vector>

#include "ui/StartTask.h"

namespace velmora {

class TStartTaskDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TStartTaskDlg(QWidget* parent = nullptr);

  const TStartTaskChoice& Choice() const { return Task_.Choice(); }

  // Controls, named as the tests and the screenshot tour find them.
  std::vector<QCommandLinkButton*> WizardLinks;   // lnkWizard<ConvertType>
  std::vector<QCommandLinkButton*> SessionLinks;  // lnkSession<ConvertType>
  std::vector<QToolButton*> RecentButtons;        // btnRecent<ConvertType>
  QCheckBox* chkNotShow;
  QPushButton* btnClose;

 private:
  void Pick(TStartTaskChoice choice);
  //! Fills the recent-files menu of one kind (when it drops down, so that
  //! a session saved meanwhile is there).
  void FillRecent(QToolButton* button, const std::string& convertType);
  void NotShowToggled(bool checked);
  TStartTask Task_;
};

}  // namespace velmora
