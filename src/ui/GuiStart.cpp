#include "ui/GuiStart.h"

#include <QApplication>
#include <cstdlib>

#include "app/App.h"
#include "ui/MainWindow.h"

namespace velmora {
namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

bool HasDisplay() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"); }

void InstallGui(int argc, char** argv) {
  if (!HasDisplay()) {
    // Started from a terminal or a script without a display: say so and
    // print the usage, as a build without a window does.
    TDBTransfer::SetNoGuiReason("no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window can open.");
    return;
  }
  TDBTransfer::SetGuiRunner([argc, argv]() mutable {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Quillbay"));
    TMainWindow window;
    window.show();
    return QApplication::exec();
  });
}

}  // namespace velmora
