#pragma once
//! The main window: menus, tool bar, the two object trees and the child
//! windows (data viewers, SQL windows) in a tab strip.

#include <QMainWindow>

namespace velmora {

class TMainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainWindow(QWidget* parent = nullptr);
};

}  // namespace velmora
