// The screenshot tour's shots of the logon dialog and the main window.
#include <QTabWidget>
#include <QTreeWidget>

#include "dbaccess/dialogs/DBLogonPage.h"
#include "dbaccess/dialogs/DBTransferLogonForm.h"
#include "ui/DBObjectView.h"
#include "ui/MainWindow.h"
#include "ui/ScreenshotTour.h"

namespace velmora {
namespace {

// The logon dialog with one side switched to a kind, that side's page shown.
QWidget* LogonShot(TShotContext& c, bool source, const QString& kind) {
  auto* form = new TDBTransferLogonForm(nullptr, nullptr, &c.MainWindow);
  form->setAttribute(Qt::WA_DeleteOnClose);
  TDBLogonPage& page = source ? form->SourcePage() : form->TargetPage();
  page.SetKind(kind);
  form->Pages().setCurrentWidget(&page);
  form->show();
  form->adjustSize();
  return form;
}

}  // namespace

VELMORA_SCREENSHOT(logonDb2, "logon-db2", 10, [](TShotContext& c) { return LogonShot(c, true, QStringLiteral("DB2")); });
VELMORA_SCREENSHOT(logonMsSql, "logon-mssql", 11,
                   [](TShotContext& c) { return LogonShot(c, false, QStringLiteral("SQL Server")); });
VELMORA_SCREENSHOT(logonSqlite, "logon-sqlite", 12,
                   [](TShotContext& c) { return LogonShot(c, false, QStringLiteral("SQLite")); });
VELMORA_SCREENSHOT(logonPostgres, "logon-postgres", 13,
                   [](TShotContext& c) { return LogonShot(c, true, QStringLiteral("PostgreSQL")); });

VELMORA_SCREENSHOT(mainWindow, "main-window", kLoggedOnOrder, [](TShotContext& c) -> QWidget* {
  // Both trees filled: the source's tables selected, the target shown below.
  c.MainWindow.SourceTree().Tree().expandAll();
  c.WaitIdle();
  return &c.MainWindow;
});

}  // namespace velmora
