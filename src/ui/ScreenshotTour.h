#pragma once
//! The screenshot tour: `velmora --screenshot-tour=DIR --tour-logons=FILE`
//! (not in the usage text; scripts/screenshots runs it under Xvfb) opens the
//! real main window, logs on to the databases of FILE's [SourceDB] and
//! [TargetDB] sections (as a session file holds them; scripts/screenshots
//! names a copy of the bundled sample), and runs every registered shot: each opens
//! a window and returns the widget to grab, which is saved as DIR/<name>.png
//! and then closed (unless it is the main window).
//!
//! Any pane registers its own shots from its own .cpp:
//!   VELMORA_SCREENSHOT(logonDb2, "logon-db2", 10, [](TShotContext& c) { ...; return widget; });
//! Shots run in ascending order, then by name. The tour logs on before the
//! shots of order kLoggedOnOrder and above; shots below it see the window
//! logged off. GUI thread only.

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace velmora {

class TMainWindow;

struct TShotContext {
  TMainWindow& MainWindow;
  //! Where the PNGs go.
  QString Dir;
  //! Processes events until the window's database work is done.
  std::function<void()> WaitIdle;
};

//! Opens something and returns the widget to grab (null: nothing to save).
using TShotFunction = std::function<QWidget*(TShotContext&)>;

//! Shots of this order and above run logged on.
constexpr int kLoggedOnOrder = 100;

bool RegisterShot(const QString& name, int order, TShotFunction shot);

struct TTourArguments {
  QString Dir;         //!< empty: no tour
  std::string Logons;  //!< the logon file
};

//! The hidden arguments; removes them from argv (argc adjusted). Dir is
//! empty when --screenshot-tour= is not there.
TTourArguments TakeScreenshotTourArguments(int& argc, char** argv);

//! Runs the tour in a QApplication that exists; returns the exit status
//! (0 when every shot was saved; 1 without a logon file).
int RunScreenshotTour(const TTourArguments& tour);

}  // namespace velmora

#define VELMORA_SCREENSHOT(id, name, order, fn) \
  static const bool velmoraScreenshot_##id = ::velmora::RegisterShot(QStringLiteral(name), order, fn)
