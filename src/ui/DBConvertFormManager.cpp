/*
 * Creates SQL child windows for either side of the main window. Each public entry builds a caption
 * and goes through Create, which binds a new TSqlForm to that side's factory and worker, loads a
 * file when a path is given and adds the form to the pager. RunQuery also sets the statement and
 * runs it.
 */
#include "ui/DBConvertFormManager.h"

#include <QFileInfo>

#include "ui/MDIPager.h"
#include "ui/MainWindow.h"
#include "ui/SqlForm.h"

namespace velmora {

TSqlForm* TDBConvertFormManager::Create(bool source, const QString& caption, const QString& path) {
  TDBObjectFactory* factory = source ? TMainWindow::SourceFactory() : TMainWindow::TargetFactory();
  // A side with no factory gets no window, and the caller receives null.
  if (!factory) return nullptr;
  auto* form = new TSqlForm;
  form->Bind(*factory, source ? Window_->SourceWorker() : Window_->TargetWorker());
  // A file that fails to load deletes the form before it reaches the pager.
  if (!path.isEmpty() && !form->LoadFile(path)) {
    delete form;
    return nullptr;
  }
  // Focus is set only after the pager has accepted the form; a refusal returns null.
  if (!Window_->Pager().AddForm(form, caption)) return nullptr;
  form->setFocus();
  return form;
}

TSqlForm* TDBConvertFormManager::NewQuery(bool source, const QString& prefix) {
  return Create(source, prefix + QStringLiteral(" Query"), QString());
}

TSqlForm* TDBConvertFormManager::OpenSqlFile(bool source, const QString& path, const QString& prefix) {
  return Create(source, prefix + " " + QFileInfo(path).fileName(), path);
}

TSqlForm* TDBConvertFormManager::RunQuery(bool source, const QString& sql, const QString& prefix) {
  // The caption holds the whole statement, so prefix "Source" with "select * from T" gives "Source
  // select * from T".
  TSqlForm* form = Create(source, prefix + " " + sql, QString());
  if (!form) return nullptr;
  form->SetSql(sql);
  form->Run();
  return form;
}

}  // namespace velmora
