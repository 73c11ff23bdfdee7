/*
 * Keeps a QTabBar in step with the subwindows of a QMdiArea. AddForm takes a tag from a counter
 * and stores it as a property on the subwindow and on its form, and as the tab's data. Going from
 * a tab to its child is always a scan for that tag, so tab order and subwindow order never have to
 * match. The child's destroyed signal removes its tab and activates a neighbour. Tab clicks and
 * the tab menu raise, close or rename a child through the same index-to-tag path.
 */
#include "ui/MDIPager.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>

#include "dbaccess/dialogs/Prompter.h"
#include "ui/TabRenameDlg.h"

namespace velmora {
namespace {
constexpr const char* kTagProperty = "velmoraTabTag";
constexpr const char* kSupportAddress = "support@quillbay.example";

// A null object, or one without the property, reads as 0; no child has that tag because NextTag_
// starts at 1.
quintptr TagOf(const QObject* o) { return o ? o->property(kTagProperty).value<quintptr>() : 0; }
}  // namespace

TMDIPager::TMDIPager(QMdiArea& area, QTabBar& tabs, QObject* parent)
    : QObject(parent), Area_(&area), Tabs_(&tabs), TabMenu_(new QMenu(&tabs)) {
  TabMenu_->setObjectName(QStringLiteral("pmTabs"));
  QAction* close = TabMenu_->addAction(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("actTabClose"));
  QAction* rename = TabMenu_->addAction(QStringLiteral("Rename"));
  rename->setObjectName(QStringLiteral("actTabRename"));
  // ClickedTab_ is set by the context-menu handler before the menu pops up, so both actions apply
  // to the tab that was right-clicked.
  connect(close, &QAction::triggered, this, [this]() { CloseForm(ClickedTab_); });
  connect(rename, &QAction::triggered, this, [this]() { RenameForm(ClickedTab_); });

  Tabs_->setVisible(false);
  Tabs_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Tabs_, &QTabBar::currentChanged, this, [this](int index) { RaiseTab(index); });
  connect(Tabs_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    int index = Tabs_->tabAt(pos);
    if (index < 0) return;
    ClickedTab_ = index;
    Tabs_->setCurrentIndex(index);
    RaiseTab(index);
    TabMenu_->popup(Tabs_->mapToGlobal(pos));
  });

  AskNewName = [this](const QString& current) -> std::optional<QString> {
    TTabRenameDlg dlg(current, Tabs_->window());
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.NewName();
  };
}

QMdiSubWindow* TMDIPager::AddForm(QWidget* form, const QString& caption) {
  QMdiSubWindow* child = nullptr;
  try {
    // Tags only grow, so a late destroyed signal from a closed child can never match a tab added
    // after it.
    const quintptr tag = NextTag_++;
    form->setWindowTitle(caption);
    child = Area_->addSubWindow(form);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setProperty(kTagProperty, QVariant::fromValue(tag));
    form->setProperty(kTagProperty, QVariant::fromValue(tag));
    // The close of the child (by its own button, the Window menu, the tab's
    // menu or the program) frees its tab.
    connect(child, &QObject::destroyed, this, [this, tag]() { ChildClosed(tag); });
    // With signals blocked, setting the current index does not run RaiseTab while the tab is still
    // being set up; the child is maximised and activated explicitly below.
    const QSignalBlocker block(Tabs_);
    int index = Tabs_->addTab(caption);
    Tabs_->setTabData(index, QVariant::fromValue(tag));
    Tabs_->setCurrentIndex(index);
    Tabs_->setVisible(true);
    child->showMaximized();
    Area_->setActiveSubWindow(child);
  } catch (const std::exception&) {
    Prompter().Error(Area_->window(), QStringLiteral("System Error"),
                     QStringLiteral("Form create error, please send mail to ") + QString::fromLatin1(kSupportAddress));
    return nullptr;
  }
  return child;
}

int TMDIPager::FormCount() const { return Tabs_->count(); }

// Returns -1 when no tab carries the tag, as when the tab was already removed.
int TMDIPager::TabOfTag(quintptr tag) const {
  for (int i = 0; i < Tabs_->count(); ++i)
    if (Tabs_->tabData(i).value<quintptr>() == tag) return i;
  return -1;
}

QMdiSubWindow* TMDIPager::ChildOfTag(quintptr tag) const {
  for (QMdiSubWindow* w : Area_->subWindowList(QMdiArea::CreationOrder))
    if (TagOf(w) == tag) return w;
  return nullptr;
}

QMdiSubWindow* TMDIPager::FormAt(int index) const {
  if (index < 0 || index >= Tabs_->count()) return nullptr;
  return ChildOfTag(Tabs_->tabData(index).value<quintptr>());
}

void TMDIPager::RaiseTab(int index) {
  if (QMdiSubWindow* child = FormAt(index)) {
    Area_->setActiveSubWindow(child);
    child->raise();
  }
}

void TMDIPager::SelectForm(int index) {
  if (index < 0 || index >= Tabs_->count()) return;
  Tabs_->setCurrentIndex(index);
  RaiseTab(index);
}

// Example: with tabs 0 to 3 and tab 2 freed, tab 1 becomes active. With three tabs and tab 0
// freed, the new last tab, index 1, becomes active. Removal runs with signals blocked, so the
// strip's own choice of current tab raises nothing.
void TMDIPager::ChildClosed(quintptr tag) {
  int freed = TabOfTag(tag);
  if (freed < 0) return;
  {
    const QSignalBlocker block(Tabs_);
    Tabs_->removeTab(freed);
  }
  if (Tabs_->count() == 0) {
    Tabs_->setVisible(false);
    return;
  }
  SelectForm(freed == 0 ? Tabs_->count() - 1 : freed - 1);
}

void TMDIPager::CloseForm(int index) {
  if (QMdiSubWindow* child = FormAt(index)) child->close();
}

void TMDIPager::CloseAllForms() {
  // Runs from the last index down, so a tab removed by an earlier close cannot shift the indices
  // still to be visited.
  for (int i = Tabs_->count() - 1; i >= 0; --i) CloseForm(i);
}

void TMDIPager::RenameForm(int index) {
  if (index < 0 || index >= Tabs_->count() || !AskNewName) return;
  std::optional<QString> name = AskNewName(Tabs_->tabText(index));
  // A cancel or a whitespace-only name changes nothing. Otherwise the untrimmed name goes to the
  // tab, the subwindow and its form.
  if (!name || name->trimmed().isEmpty()) return;
  Tabs_->setTabText(index, *name);
  if (QMdiSubWindow* child = FormAt(index)) {
    child->setWindowTitle(*name);
    if (child->widget()) child->widget()->setWindowTitle(*name);
  }
}

}  // namespace velmora
