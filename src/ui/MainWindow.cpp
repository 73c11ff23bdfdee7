#include "ui/MainWindow.h"

namespace velmora {

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Velmora"));
  resize(1024, 700);
}

}  // namespace velmora
