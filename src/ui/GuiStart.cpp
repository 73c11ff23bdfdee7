#include "ui/GuiStart.h"

#include <QApplication>
#include <cstdlib>

#include "app/App.h"
#include "dbaccess/dialogs/DBLogonPage.h"
#include "dbaccess/dialogs/QtUserInterfaces.h"
#include "ui/MainWindow.h"
#include "ui/QtBatchUI.h"
#include "ui/ScreenshotTour.h"

namespace velmora {
namespace {

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

}  // namespace

void InstallQtUserInterfaces() {
  InstallQtDialogUIs();
  ApplyRememberedDBTypes();
}

bool HasDisplay() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM"); }

void InstallGui(int& argc, char** argv) {
  // The hidden tour argument is taken off before the application object
  // sees the command line, so the tour runs in window mode.
  const TTourArguments tour = TakeScreenshotTourArguments(argc, argv);
  if (!HasDisplay()) {
    // Started from a terminal or a script without a display: say so and
    // print the usage, as a build without a window does.
    TDBTransfer::SetNoGuiReason("no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window can open.");
    return;
  }
  // Session saving and run scripts ask through the window's dialogs; the
  // application object is built after this and hands it to its session
  // manager and run-script creator.
  static TQtBatchUI batchUI;
  TConvertApp::SetBatchUI(&batchUI);
  TDBTransfer::SetGuiRunner([argc, argv, tour]() mutable {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Quillbay"));
    InstallQtUserInterfaces();
    if (!tour.Dir.isEmpty()) return RunScreenshotTour(tour);
    TMainWindow window;
    window.show();
    return QApplication::exec();
  });
}

}  // namespace velmora
