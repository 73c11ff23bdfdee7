#pragma once
//! A controller binds one part of a wizard page to one option model of the
//! session: it loads the model into the controls (events suspended), saves
//! the controls back, validates, and announces that its part changed. The
//! reactions between parts (a new source rebuilds the target side) are wired
//! by TConvertSessionViewConfiguration.
//!
//! Owns its view; sub-controllers are owned by the controller that adds them
//! (as members). Neither the package nor the model is owned. GUI thread only.

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/RttiUtil.h"
#include "session/models/DataConvertModel.h"
#include "wizard/DataConvertView.h"
#include "wizard/UIPackage.h"

class QWidget;

namespace velmora {

class TDataConvertController : public TObject {
 public:
  using TChangeCallback = std::function<void(QObject* sender)>;

  ~TDataConvertController() override;

  //! Copies the controls into the model (base: nothing).
  virtual void SaveSessionOptions() {}
  //! Copies the model into the controls, with events suspended (base: nothing).
  virtual void LoadSessionOptions() {}
  //! Creates the view over the package's controls (base: nothing).
  virtual void CreateView() {}
  //! Gives the sub-controllers their packages. A controller with
  //! sub-controllers must override it: the base throws "Should inherited
  //! InitUIForSubControllers for " + class name when there is one.
  virtual bool InitUIForSubControllers();
  //! Checks that need the database, beyond the view's (base: true).
  virtual bool Validate() { return true; }
  //! Keeps the model (not owned); descendants keep it typed as well and
  //! throw the cast error for a model of another class.
  virtual void SetOptions(TDataConvertModel* model) { Model_ = model; }

  //! Keeps the package, creates the view, hooks the view's changes to
  //! HandleViewChange, then InitUIForSubControllers.
  bool InitUI(TUIPackage* package);
  //! LoadSessionOptions here, then LoadAll of each sub-controller in order.
  void LoadAll();
  //! SaveAll of each sub-controller in order, then SaveSessionOptions here.
  void SaveAll();
  //! The view's Validate, this Validate, every sub-controller's ValidateAll;
  //! false at the first failure.
  bool ValidateAll();
  //! SaveAll, then NotifyChanged without sender.
  void Commit();
  //! With a change callback set: the model's Refresh, AfterRefresh, then
  //! the callback.
  void NotifyChanged(QObject* sender);

  TDataConvertView* View() const { return View_.get(); }
  TUIPackage* Package() const { return Package_; }
  TDataConvertModel* Model() const { return Model_; }
  const std::vector<TDataConvertController*>& SubControllers() const { return Subs_; }

  TChangeCallback OnChanged;

 protected:
  //! The view reported a user change: SaveSessionOptions, NotifyChanged.
  virtual void HandleViewChange(QObject* sender);
  //! Shows what the refreshed model now holds (the source's preview rows).
  virtual void AfterRefresh() {}
  void AddSubController(TDataConvertController* sub) { Subs_.push_back(sub); }
  //! A plain view with no validation of its own.
  TDataConvertView& MakeView();
  //! Shows a validation message (through the prompter) and focuses widget.
  static void ShowMessage(QWidget* focus, const std::string& text);
  //! The model as T, or the cast error "Cast Error: TDataConvertModel to <T>, Real type: <actual>".
  template <class T>
  static T* Cast(TDataConvertModel* model) {
    if (!model) return nullptr;
    if (T* typed = dynamic_cast<T*>(model)) return typed;
    ThrowCastError("TDataConvertModel", ClassNameOf(typeid(T)), model->ClassName());
  }
  [[noreturn]] static void ThrowCastError(const std::string& base, const std::string& wanted,
                                          const std::string& actual);

  std::unique_ptr<TDataConvertView> View_;
  TUIPackage* Package_ = nullptr;
  TDataConvertModel* Model_ = nullptr;

 private:
  std::vector<TDataConvertController*> Subs_;
};

}  // namespace velmora
