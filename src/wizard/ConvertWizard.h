#pragma once
//! A conversion wizard: source, target, (item map), summary and run pages in
//! one dialog, over one session of one conversion type. Started fresh (the
//! source page first) or from a session file (the summary first; "Back"
//! leads to the target page with the loaded values).
//!
//! T1To1Wizard serves "TableToTable" and "QueryToTable", TNTo1Wizard
//! "TableSetToTable" (no item map: the target page leads to the summary),
//! TNToNWizard "TableSetToTableSet" (with "Map Items"). NewWizard picks one.
//!
//! Teardown: the run stops and ends first, then the controllers, then the
//! pages, then the session. GUI thread only.

#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "session/ConvertSession.h"
#include "session/ConvertSessionObjectFactory.h"
#include "wizard/ConvertSessionViewConfiguration.h"
#include "wizard/WizardDialog.h"
#include "wizard/pages/RunPages.h"

namespace velmora {

class TSessionManager;

class TConvertWizard : public QObject {
  Q_OBJECT
 public:
  //! Builds pages, session and controllers for the type. manager (not
  //! owned, may be null) saves sessions. Throws the factory's error for an
  //! unknown type.
  TConvertWizard(const std::string& convertType, const TConvertSessionObjectFactory& factory, TSessionManager* manager,
                 QWidget* parent = nullptr);
  ~TConvertWizard() override;

  //! Shows the first page modally (RunModal); returns when the wizard is closed.
  int ShowFresh();
  //! Loads the file (Exception "Can not load session" when it cannot be),
  //! then shows the summary modally.
  int ShowSession(const std::string& file);
  //! Without a modal loop (tests, screenshots): shows the first page.
  void Open();
  //! Loads the file into the session and every page and shows the summary.
  void LoadSession(const std::string& file);

  // Navigation, as the buttons do it.
  void Next();
  void Back();
  //! "Cancel", the close box, Esc: refused while a run goes (the person is
  //! told to press Stop first); on the run page the question whether to save
  //! a changed session; elsewhere the wizard just closes.
  bool RequestClose();
  void Stop();
  bool SaveSession();
  void View();

  bool IsRunning() const;
  //! Waits (serving events) for a run to end; false on time-out.
  bool WaitForRun(int timeoutMs);
  int CurrentPage() const { return Dialog_->CurrentPage(); }
  QWidget* Page(int i) const { return Pages_.at(static_cast<std::size_t>(i)); }
  int PageCount() const { return static_cast<int>(Pages_.size()); }
  int SourcePage() const { return 0; }
  int DestPage() const { return 1; }
  int ItemMapPage() const { return ItemMap_ ? 2 : -1; }
  int SummaryPage() const { return PageCount() - 2; }
  int RunPageIndex() const { return PageCount() - 1; }
  bool IsClosed() const { return Closed_; }

  TWizardDialog& Dialog() { return *Dialog_; }
  TConvertSession& Session() { return *Session_; }
  TConvertSessionViewConfiguration& Config() { return *Config_; }
  TOutputDlg& RunPage() { return *Run_; }
  TSummaryDlg& Summary() { return *Summary_; }

 signals:
  void RunFinished(bool ok);

 protected:
  //! The steps ("name", "text") of this wizard's pages.
  virtual std::vector<std::pair<QString, QString>> Steps() const = 0;

 private:
  void Show(int page);
  void SourceNext();
  void DestNext();
  void ItemMapNext();
  void StartRun();
  void FillSummary();
  //! What the source pages hold now; a change since the last reaction
  //! rebuilds the target side.
  std::string SourceKey() const;
  void RunEnded(bool ok);

  TConvertSessionObjectFactory const& Factory_;
  std::unique_ptr<TConvertSession> Session_;
  std::unique_ptr<TWizardDialog> Dialog_;
  std::vector<QWidget*> Pages_;  // owned by the dialog
  TOutputDlg* Run_ = nullptr;
  TSummaryDlg* Summary_ = nullptr;
  QWidget* ItemMap_ = nullptr;
  std::unique_ptr<TConvertSessionViewConfiguration> Config_;
  std::string LastSourceKey_;
  bool Closed_ = false;
  QString OldDisplayName_;
};

class T1To1Wizard : public TConvertWizard {
 public:
  using TConvertWizard::TConvertWizard;

 protected:
  std::vector<std::pair<QString, QString>> Steps() const override;
};

class TNTo1Wizard : public TConvertWizard {
 public:
  using TConvertWizard::TConvertWizard;

 protected:
  std::vector<std::pair<QString, QString>> Steps() const override;
};

class TNToNWizard : public TConvertWizard {
 public:
  using TConvertWizard::TConvertWizard;

 protected:
  std::vector<std::pair<QString, QString>> Steps() const override;
};

//! The wizard of a conversion type ("TableToTable", "QueryToTable",
//! "TableSetToTable", "TableSetToTableSet").
std::unique_ptr<TConvertWizard> NewWizard(const std::string& convertType, const TConvertSessionObjectFactory& factory,
                                          TSessionManager* manager, QWidget* parent = nullptr);

}  // namespace velmora
