// The screenshot tour's shots of the SQL window and the data viewer.
#include <QMdiSubWindow>
#include <Qsci/qsciscintilla.h>

#include "dbaccess/DBObjectFactory.h"
#include "ui/DBConvertFormManager.h"
#include "ui/MainWindow.h"
#include "ui/ScreenshotTour.h"
#include "ui/SqlForm.h"
#include "ui/ViewDataForm.h"

namespace velmora {

// Opens a query window on the source side with a SELECT headed by a comment line. Since the first
// word after comments is select, Run takes the query path and the grid shows rows. WaitIdle lets
// the run finish before the main window is returned for capture.
VELMORA_SCREENSHOT(sqlWindow, "sql-window", kLoggedOnOrder + 10, [](TShotContext& c) -> QWidget* {
  TMainWindow& w = c.MainWindow;
  TSqlForm* form = w.FormManager().NewSourceQuery(TMainWindow::SourcePrefix());
  form->SetSql(QStringLiteral("-- Employees of department D11, best paid first\n"
                              "select EMPNO, FIRSTNME, LASTNAME, WORKDEPT, SALARY\n"
                              "from EMPLOYEE\n"
                              "where WORKDEPT = 'D11'\n"
                              "order by SALARY desc"));
  form->Run();
  c.WaitIdle();
  return &w;
});

VELMORA_SCREENSHOT(sqlWindowScript, "sql-window-script", kLoggedOnOrder + 11, [](TShotContext& c) -> QWidget* {
  TMainWindow& w = c.MainWindow;
  TSqlForm* form = w.FormManager().NewTargetQuery(TMainWindow::TargetPrefix());
  // Once the DEFINE line is taken out and each &&t becomes NOTES, the text starts with create, so
  // it runs as a script on the target side, statement by statement.
  form->SetSql(QStringLiteral("DEFINE t=NOTES\n"
                              "create table &&t (ID integer primary key, TEXT varchar(40));\n"
                              "insert into &&t values (1, 'first');\n"
                              "insert into &&t values (2, 'second');\n"
                              "update &&t set TEXT = upper(TEXT);"));
  form->Run();
  c.WaitIdle();
  return &w;
});

VELMORA_SCREENSHOT(dataView, "data-view", kLoggedOnOrder + 20, [](TShotContext& c) -> QWidget* {
  TDBObjectFactory* f = TMainWindow::SourceFactory();
  // The viewer has its own window, which is deleted on close, and it is returned itself rather
  // than the main window.
  auto* form = new TViewDataForm(*f, &c.MainWindow.SourceWorker(), &c.MainWindow);
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->Load(QString::fromStdString(f->GetDictionary().GetSelectSQL("", "DEPARTMENT")));
  form->show();
  c.WaitIdle();
  return form;
});

}  // namespace velmora
