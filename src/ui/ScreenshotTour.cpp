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
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "app/App.h"
#include "dbaccess/DBLogon.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/kinds/PostgresDBLogonOption.h"
#include "dbaccess/kinds/SqliteDBLogonOption.h"
#include "ui/MainWindow.h"

namespace velmora {
namespace {

struct TShot {
  QString Name;
  int Order;
  TShotFunction Function;
};

std::vector<TShot>& Shots() {
  static std::vector<TShot> shots;
  return shots;
}

void Settle(int ms) {
  // Lets layouts, lazy fetches and repaints finish before a grab.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The tour's logon: the bundled sample as the source; the PostgreSQL test
// server as the target when its variables are set, else a scratch SQLite file.
void LogOn(TMainWindow& window) {
  TDBConvertApp& app = TDBConvertApp::DBConvertApp();
  app.SetSourceDBType("Sqlite");
  {
    auto& option = static_cast<TSqliteDBLogonOption&>(TMainWindow::SourceFactory()->GetLogon().Option());
    option.Database = Env("VELMORA_TOUR_SOURCE");
    TMainWindow::SourceFactory()->GetLogon().LogonFromOption("Source");
  }
  if (!Env("VELMORA_PG_PORT").empty()) {
    app.SetDestDBType("Postgres");
    auto& option = static_cast<TPostgresDBLogonOption&>(TMainWindow::TargetFactory()->GetLogon().Option());
    option.Server = Env("VELMORA_PG_HOST");
    option.Port = Env("VELMORA_PG_PORT");
    option.Database = Env("VELMORA_PG_DATABASE");
    option.Username = Env("VELMORA_PG_USER");
    option.Password = Env("VELMORA_PG_PASSWORD");
  } else {
    app.SetDestDBType("Sqlite");
    auto& option = static_cast<TSqliteDBLogonOption&>(TMainWindow::TargetFactory()->GetLogon().Option());
    option.Database = Env("VELMORA_TOUR_TARGET");
    option.CreateIfMissing = true;
  }
  TMainWindow::TargetFactory()->GetLogon().LogonFromOption("Dest");
  window.SyncLogonState();
  window.WaitIdle();
}

}  // namespace

bool RegisterShot(const QString& name, int order, TShotFunction shot) {
  Shots().push_back({name, order, std::move(shot)});
  return true;
}

QString TakeScreenshotTourArgument(int& argc, char** argv) {
  static const char kPrefix[] = "--screenshot-tour=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kPrefix, sizeof kPrefix - 1) != 0) continue;
    QString dir = QString::fromLocal8Bit(argv[i] + sizeof kPrefix - 1);
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    argv[--argc] = nullptr;
    return dir.isEmpty() ? QStringLiteral(".") : dir;
  }
  return {};
}

int RunScreenshotTour(const QString& dir) {
  QDir().mkpath(dir);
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
    if (!loggedOn && shot.Order >= kLoggedOnOrder) {
      try {
        LogOn(window);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "screenshot tour: logon failed: %s\n", e.what());
        return 1;
      }
      loggedOn = true;
    }
    QWidget* widget = nullptr;
    try {
      widget = shot.Function(context);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "screenshot tour: %s failed: %s\n", qPrintable(shot.Name), e.what());
      ++failures;
      continue;
    }
    context.WaitIdle();
    if (!widget) continue;
    const QString file = QDir(dir).filePath(shot.Name + QStringLiteral(".png"));
    if (!widget->grab().save(file)) {
      std::fprintf(stderr, "screenshot tour: cannot write %s\n", qPrintable(file));
      ++failures;
    } else {
      std::printf("%s\n", qPrintable(file));
    }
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
