#pragma once
//! Watches a part's controls and reports the changes a person makes. The
//! controller fills the controls with events suspended, so that filling
//! never looks like a user change and runs no reaction.
//!
//! Controls are registered under "<objectName>.<event>"; a registered
//! control's change signal calls NotifyChange, which calls the change
//! callback unless events are suspended. GUI thread only.

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QAbstractButton;
class QAbstractSpinBox;
class QSpinBox;
class QAbstractItemModel;

namespace velmora {

class TDataConvertView {
 public:
  using TChangeCallback = std::function<void(QObject* sender)>;

  virtual ~TDataConvertView() = default;
  //! True when the controls hold acceptable input; descendants show their
  //! message and focus the control first.
  virtual bool Validate() { return true; }

  //! Registers a control's change event: combo boxes and edits "OnChange",
  //! buttons and check boxes "OnClick", spin boxes "OnChange", models
  //! (grids) "OnChange" on data and reset signals.
  void Watch(QComboBox* combo);
  void Watch(QLineEdit* edit);
  void Watch(QAbstractButton* button);
  void Watch(QSpinBox* spin);
  void Watch(QAbstractItemModel* model, QObject* control);

  //! Events of every registered control stop reaching the callback until
  //! the matching ResumeEvents (calls nest).
  void SuspendEvents() { ++Suspended_; }
  void ResumeEvents() {
    if (Suspended_ > 0) --Suspended_;
  }
  bool EventsSuspended() const { return Suspended_ > 0; }
  //! Calls the change callback with the sender, unless suspended.
  void NotifyChange(QObject* sender);
  //! The registered keys, "<objectName>.<event>", in registration order.
  const std::vector<std::string>& RegisteredEvents() const { return Keys_; }

  TChangeCallback OnChange;

 private:
  void Register(QObject* control, const char* event);
  std::vector<std::string> Keys_;
  int Suspended_ = 0;
};

//! Suspends a view's events for a scope.
class TSuspendEvents {
 public:
  explicit TSuspendEvents(TDataConvertView& view) : View_(view) { View_.SuspendEvents(); }
  ~TSuspendEvents() { View_.ResumeEvents(); }
  TSuspendEvents(const TSuspendEvents&) = delete;
  TSuspendEvents& operator=(const TSuspendEvents&) = delete;

 private:
  TDataConvertView& View_;
};

}  // namespace velmora
