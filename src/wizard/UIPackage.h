#pragma once
//! The controls of one part of a wizard page, found by their names
//! (objectName) in the page that shows them. A controller reads its controls
//! from its package, so that the page's file holds only layout.
//!
//! GUI thread only.

#include <QWidget>
#include <string>

#include "base/Exception.h"

namespace velmora {

class TUIPackage {
 public:
  virtual ~TUIPackage() = default;
  //! Finds this package's controls in owner and keeps them (not owned).
  //! Throws Exception "Can not find '<name>' in '<owner>'" for a required
  //! control the owner lacks.
  virtual void BindControls(QWidget* owner) { (void)owner; }
  //! True once BindControls ran.
  bool IsBound() const { return Owner_ != nullptr; }
  QWidget* Owner() const { return Owner_; }

  //! The child of owner named name, of class T; null for an optional control
  //! that is absent, the look-up error for a required one.
  template <class T>
  static T* Find(QWidget* owner, const char* name, bool required = true) {
    T* found = owner ? owner->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found && required) {
      std::string ownerName = owner ? owner->objectName().toStdString() : std::string();
      throw Exception(std::string("Can not find '") + name + "' in '" + ownerName + "'");
    }
    return found;
  }

 protected:
  QWidget* Owner_ = nullptr;
};

//! The base of the packages of one page part.
class TPartUIPackage : public TUIPackage {};

//! The page a controller's part lives on: the controller's own package
//! binds its controls in it.
class TPageUIPackage : public TUIPackage {
 public:
  explicit TPageUIPackage(QWidget* page) { Owner_ = page; }
};

}  // namespace velmora
