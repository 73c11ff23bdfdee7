/*
 * Collects shot functions registered during static initialization and runs them in order against
 * one real main window. TakeScreenshotTourArguments strips the hidden options from argv so nothing
 * later sees them. RunScreenshotTour sorts a copy of the registry, shows the window and logs on
 * once, just before the first shot of order kLoggedOnOrder or above. For each shot it calls the
 * function, waits for the window's database work, saves the returned widget as DIR/<name>.png and
 * closes that widget's top-level window unless it is the main window. A failing shot is counted
 * and the tour goes on; a missing logon file or a failed logon ends it at once with status 1.
 */
#include "ui/ScreenshotTour.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "app/App.h"
#include "base/MyIniFile.h"
#include "dbaccess/DBLogon.h"
#include "dbaccess/DBLogonOption.h"
#include "dbaccess/DBObjectFactory.h"
#include "ui/MainWindow.h"

namespace velmora {
namespace {

struct TShot {
  QString Name;
  int Order;
  TShotFunction Function;
};

// A function-local static is built on first use, so RegisterShot calls from other files' static
// initializers find it ready whatever order those files initialize in.
std::vector<TShot>& Shots() {
  static std::vector<TShot> shots;
  return shots;
}

// Busy-waits at least ms milliseconds, handling events at most 20 ms per call and sleeping 5 ms
// between calls so the loop does not spin.
void Settle(int ms) {
  // Lets layouts, lazy fetches and repaints finish before a grab.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

// The tour's logons: the [SourceDB] and [TargetDB] sections of the logon
// file, as a session file holds them (DBType and the kind's keys).
void LogOn(TMainWindow& window, const std::string& logons) {
  TDBConvertApp& app = TDBConvertApp::DBConvertApp();
  const TMyIniFile ini(logons);
  // Each side follows the same order: the DBType from the file goes to the app, then that section
  // is loaded into the side factory's logon options, then the logon runs.
  app.SetSourceDBType(ini.ReadString("SourceDB", "DBType"));
  TMainWindow::SourceFactory()->GetLogon().Option().LoadFromIni(logons, "SourceDB");
  TMainWindow::SourceFactory()->GetLogon().LogonFromOption("Source");
  app.SetDestDBType(ini.ReadString("TargetDB", "DBType"));
  TMainWindow::TargetFactory()->GetLogon().Option().LoadFromIni(logons, "TargetDB");
  TMainWindow::TargetFactory()->GetLogon().LogonFromOption("Dest");
  // The window's logon state is synced and its database work awaited, so the first logged-on shot
  // sees a settled window.
  window.SyncLogonState();
  window.WaitIdle();
}

// Takes "<prefix><value>" off argv; empty when it is not there.
QString TakeArgument(int& argc, char** argv, const char* prefix) {
  // Only the first argument with the prefix is taken. Example: {prog, "--tour-logons=a.ini", "x"},
  // argc 3 gives "a.ini", leaving {prog, "x", nullptr} and argc 2.
  const std::size_t length = std::strlen(prefix);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix, length) != 0) continue;
    QString value = QString::fromLocal8Bit(argv[i] + length);
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    argv[--argc] = nullptr;
    return value;
  }
  return {};
}

}  // namespace

bool RegisterShot(const QString& name, int order, TShotFunction shot) {
  Shots().push_back({name, order, std::move(shot)});
  return true;
}

TTourArguments TakeScreenshotTourArguments(int& argc, char** argv) {
  TTourArguments tour;
  // 18 is the length of "--screenshot-tour=". Presence is tested first because TakeArgument
  // returns empty both when the option is absent and when its value is empty.
  const bool given =
      std::any_of(argv + 1, argv + argc, [](const char* a) { return std::strncmp(a, "--screenshot-tour=", 18) == 0; });
  if (!given) return tour;
  tour.Dir = TakeArgument(argc, argv, "--screenshot-tour=");
  // "--screenshot-tour=" with no value saves into the current directory.
  if (tour.Dir.isEmpty()) tour.Dir = QStringLiteral(".");
  tour.Logons = TakeArgument(argc, argv, "--tour-logons=").toStdString();
  return tour;
}

int RunScreenshotTour(const TTourArguments& tour) {
  const QString& dir = tour.Dir;
  // Checked before any directory or window is made.
  if (tour.Logons.empty()) {
    std::fprintf(stderr, "screenshot tour: --tour-logons=FILE is missing\n");
    return 1;
  }
  QDir().mkpath(dir);
  // The copy is sorted and the registry stays as registered. Shots equal in both order and name
  // keep their registration order.
  std::vector<TShot> shots = Shots();
  std::stable_sort(shots.begin(), shots.end(), [](const TShot& a, const TShot& b) {
    return a.Order != b.Order ? a.Order < b.Order : a.Name < b.Name;
  });
  TMainWindow window;
  // The tour logs on by itself; the window must not ask at its first show.
  window.LogonDialog = nullptr;
  window.resize(1100, 720);
  window.show();
  Settle(300);
  TShotContext context{window, dir, [&window]() {
                         window.WaitIdle();
                         Settle(200);
                       }};
  int failures = 0;
  bool loggedOn = false;
  for (TShot& shot : shots) {
    // The logon happens once, lazily. If no shot reaches kLoggedOnOrder, the tour never logs on.
    if (!loggedOn && shot.Order >= kLoggedOnOrder) {
      try {
        LogOn(window, tour.Logons);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "screenshot tour: logon failed: %s\n", e.what());
        return 1;
      }
      loggedOn = true;
    }
    QWidget* widget = nullptr;
    // A shot that throws is counted, gets no grab, and its window is not closed here.
    try {
      widget = shot.Function(context);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "screenshot tour: %s failed: %s\n", qPrintable(shot.Name), e.what());
      ++failures;
      continue;
    }
    // Waits even when nothing is returned, so that shot's work ends before the next shot starts.
    context.WaitIdle();
    if (!widget) continue;
    const QString file = QDir(dir).filePath(shot.Name + QStringLiteral(".png"));
    if (!widget->grab().save(file)) {
      std::fprintf(stderr, "screenshot tour: cannot write %s\n", qPrintable(file));
      ++failures;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
    // Dialogs and other windows a shot opened are closed so they do not pile up behind later
    // shots; Settle lets the close take effect.
    QWidget* top = widget->window();
    if (top != &window) {
      top->close();
      Settle(50);
    }
  }
  window.close();
  return failures == 0 ? 0 : 1;
}

}  // namespace velmora
