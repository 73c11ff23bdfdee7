#pragma once
//! Links the main window's child windows to the tab strip above them. Each
//! child (a QMdiSubWindow) and its tab carry the same tag, a number given
//! when the child is added; the tag is the only link between them.
//!
//! Rules: closing a child frees its tab; when tabs remain, the last tab
//! becomes active when the freed one was the first, else the tab before it;
//! the tab strip is hidden when no tab is left. Right-clicking a tab offers
//! "Close" and "Rename"; a rename to a name that is blank once trimmed is
//! ignored, any other name is taken exactly as typed. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QWidget;

namespace velmora {

class TMDIPager : public QObject {
  Q_OBJECT
 public:
  //! Works on the client area and the tab strip (neither owned).
  TMDIPager(QMdiArea& area, QTabBar& tabs, QObject* parent = nullptr);

  //! Adds the form as a maximised child with a tab of that caption; returns
  //! the child window. On failure shows "Form create error, ..." in a
  //! "System Error" box and returns null.
  QMdiSubWindow* AddForm(QWidget* form, const QString& caption);
  //! Documents open.
  int FormCount() const;
  //! Activates tab i and brings its child to the front.
  void SelectForm(int index);
  //! Closes the children from the last to the first.
  void CloseAllForms();
  //! Closes the child of tab i.
  void CloseForm(int index);
  //! Asks for a new name of tab i and applies it (see the rules above).
  void RenameForm(int index);
  //! The child of tab i (null when none).
  QMdiSubWindow* FormAt(int index) const;
  QTabBar& Tabs() const { return *Tabs_; }

  //! What RenameForm asks through: given the current caption, the new name
  //! or nullopt when cancelled. Defaults to the "Rename Tab Name" dialog.
  std::function<std::optional<QString>(const QString& current)> AskNewName;

 private:
  QMdiArea* Area_;
  QTabBar* Tabs_;
  QMenu* TabMenu_;
  int ClickedTab_ = -1;
  quintptr NextTag_ = 1;
  int TabOfTag(quintptr tag) const;
  QMdiSubWindow* ChildOfTag(quintptr tag) const;
  void ChildClosed(quintptr tag);
  void RaiseTab(int index);
};

}  // namespace velmora
