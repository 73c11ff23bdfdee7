#pragma once
//! The frame of a conversion wizard: the list of steps on the left (the
//! current one highlighted), the pages in a stack, and "Back", "Next" and
//! "Cancel" below (hidden on the run page, which has buttons of its own).
//! Closing it (the close box, Esc, "Cancel") asks the wizard first.

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <functional>

namespace velmora {

class TWizardDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TWizardDialog(QWidget* parent = nullptr);
  //! Steps as "name", "text" pairs, in page order.
  void SetSteps(const std::vector<std::pair<QString, QString>>& steps);
  void AddPage(QWidget* page);
  //! Shows page i, highlights its step and takes its step name as caption.
  void ShowPage(int i);
  int CurrentPage() const { return stkPages->currentIndex(); }
  //! Hides the Back/Next/Cancel row (the run page has its own buttons).
  void ShowNavigation(bool shown);

  //! Asked before any close; true lets the dialog close.
  std::function<bool()> CanClose;
  //! Closes without asking (after CanClose said yes elsewhere).
  void CloseNow();

  void reject() override;

  //! The busy state while a catalog read runs: the page and "Back"/"Next"
  //! are disabled and "Reading the database..." shows with a moving bar;
  //! "Cancel" and the close box stay live, the close happening once the
  //! read has ended.
  void SetBusy(bool busy);
  bool Busy() const { return Busy_; }

  QListWidget* lstSteps;
  QStackedWidget* stkPages;
  QWidget* pnlButtons;
  QPushButton* btnBack;
  QPushButton* btnNext;
  QPushButton* btnCancel;
  QLabel* lblBusy;
  QProgressBar* pbBusy;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::vector<std::pair<QString, QString>> Steps_;
  bool Closing_ = false;
  bool Busy_ = false;
  //! A close asked for while busy, done when the read ends.
  bool CloseAfterBusy_ = false;
  bool BackWasEnabled_ = true;
  bool NextWasEnabled_ = true;
};

}  // namespace velmora
