#pragma once
//! "Velmora Logon": the two-page logon dialog, the source side's page first
//! and the target's second, each captioned with its provider name and
//! " (Source)" / " (Target)". "Ok" closes it only when both sides are
//! connected; otherwise it moves to the first side that is not and asks to
//! log on to it. GUI thread only.

#include <QDialog>

class QTabWidget;

namespace velmora {

class TDBLogonPage;
class TDBWorker;

class TDBTransferLogonForm : public QDialog {
  Q_OBJECT
 public:
  //! The workers (not owned) run each side's connects; null: the forms' own.
  TDBTransferLogonForm(TDBWorker* sourceWorker, TDBWorker* targetWorker, QWidget* parent = nullptr);

  //! Shows the dialog modally; true when both sides are connected afterwards.
  bool Execute();
  //! "Ok": closes when both are connected, else says which side is missing.
  void Ok();
  TDBLogonPage& SourcePage() const { return *Source_; }
  TDBLogonPage& TargetPage() const { return *Target_; }
  QTabWidget& Pages() const { return *Pages_; }
  //! The help page of the active page's kind.
  QString HelpTopic() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QTabWidget* Pages_;
  TDBLogonPage* Source_;
  TDBLogonPage* Target_;
  void UpdateCaptions();
};

}  // namespace velmora
