/*
 * Binds one part of a wizard page to its option model, and passes on changes. InitUI stores the
 * package, asks the descendant for a view and routes the view's change callback through
 * HandleViewChange. That handler saves the controls into the model, then NotifyChanged refreshes
 * the model and calls OnChanged. LoadAll, SaveAll and ValidateAll walk the sub-controllers.
 * Loading runs top-down, while saving runs sub-controllers first.
 */
#include "wizard/DataConvertController.h"

#include <QWidget>

#include "base/Exception.h"
#include "dbaccess/dialogs/Prompter.h"

#include "wizard/CatalogCall.h"

namespace velmora {

TDataConvertController::~TDataConvertController() = default;

bool TDataConvertController::InitUIForSubControllers() {
  // Only a controller with no sub-controllers may rely on the base. Once AddSubController has run,
  // the override must pass the packages on.
  if (!Subs_.empty()) throw Exception("Should inherited InitUIForSubControllers for " + ClassName());
  return true;
}

bool TDataConvertController::InitUI(TUIPackage* package) {
  // Package_ is set before CreateView because descendants bind their controls from
  // Package_->Owner() there.
  Package_ = package;
  CreateView();
  if (View_) {
    // A reaction that fails (a table that cannot be read) shows its error;
    // it must not escape into the event loop.
    View_->OnChange = [this](QObject* sender) {
      try {
        HandleViewChange(sender);
      } catch (const std::exception& e) {
        // The error dialog is parented to the sender's top-level window when the sender is a
        // widget, and has no parent otherwise.
        Prompter().Error(sender && sender->isWidgetType() ? static_cast<QWidget*>(sender)->window() : nullptr,
                         AppTitle(), QString::fromStdString(e.what()));
      }
    };
  }
  return InitUIForSubControllers();
}

void TDataConvertController::HandleViewChange(QObject* sender) {
  SaveSessionOptions();
  NotifyChanged(sender);
}

void TDataConvertController::NotifyChanged(QObject* sender) {
  // Without a change callback nothing happens, not even the model's Refresh or AfterRefresh.
  if (!OnChanged) return;
  // The refresh reads the database (a source's columns and preview rows).
  if (TDataConvertModel* model = Model_) RunCatalogCall([model] { model->Refresh(); });
  // AfterRefresh runs after the refresh so that it shows the refreshed data, and before OnChanged
  // so that listeners see the updated controls.
  AfterRefresh();
  OnChanged(sender);
}

void TDataConvertController::LoadAll() {
  LoadSessionOptions();
  // This controller loads first, then each sub-controller in the order it was added.
  for (TDataConvertController* sub : Subs_) sub->LoadAll();
}

void TDataConvertController::SaveAll() {
  // This is the reverse of LoadAll: sub-controllers save before this controller.
  for (TDataConvertController* sub : Subs_) sub->SaveAll();
  SaveSessionOptions();
}

bool TDataConvertController::ValidateAll() {
  // The view's own checks come first, then the database checks, then the sub-controllers. The
  // first false stops the walk.
  if (View_ && !View_->Validate()) return false;
  if (!Validate()) return false;
  for (TDataConvertController* sub : Subs_) {
    if (!sub->ValidateAll()) return false;
  }
  return true;
}

void TDataConvertController::Commit() {
  SaveAll();
  // The null sender tells OnChanged listeners that the change did not come from one control.
  NotifyChanged(nullptr);
}

TDataConvertView& TDataConvertController::MakeView() {
  // Any earlier view is destroyed and replaced.
  View_ = std::make_unique<TDataConvertView>();
  return *View_;
}

void TDataConvertController::ShowMessage(QWidget* focus, const std::string& text) {
  Prompter().Warning(focus ? focus->window() : nullptr, AppTitle(), QString::fromStdString(text));
  // Focus moves after the modal warning closes, so it lands on the offending control.
  if (focus) focus->setFocus(Qt::OtherFocusReason);
}

void TDataConvertController::ThrowCastError(const std::string& base, const std::string& wanted,
                                            const std::string& actual) {
  throw Exception("Cast Error: " + base + " to " + wanted + ", Real type: " + actual);
}

}  // namespace velmora
