#pragma once
//! Opens the SQL windows of the main window as child windows with tabs:
//! empty, from a file, or with a statement that runs at once (viewing a
//! table's data). Each is bound to its side's factory and worker.
//! GUI thread only.

#include <QString>

namespace velmora {

class TMainWindow;
class TSqlForm;

class TDBConvertFormManager {
 public:
  explicit TDBConvertFormManager(TMainWindow& window) : Window_(&window) {}

  //! Tab caption: prefix + " Query".
  TSqlForm* NewSourceQuery(const QString& prefix) { return NewQuery(true, prefix); }
  TSqlForm* NewTargetQuery(const QString& prefix) { return NewQuery(false, prefix); }
  //! Tab caption: prefix + " " + the file name without its folder.
  TSqlForm* OpenSourceSqlFile(const QString& path, const QString& prefix) { return OpenSqlFile(true, path, prefix); }
  TSqlForm* OpenTargetSqlFile(const QString& path, const QString& prefix) { return OpenSqlFile(false, path, prefix); }
  //! Tab caption: prefix + " " + sql; the text is set and run.
  TSqlForm* RunSourceQuery(const QString& sql, const QString& prefix) { return RunQuery(true, sql, prefix); }
  TSqlForm* RunTargetQuery(const QString& sql, const QString& prefix) { return RunQuery(false, sql, prefix); }

  TSqlForm* NewQuery(bool source, const QString& prefix);
  TSqlForm* OpenSqlFile(bool source, const QString& path, const QString& prefix);
  TSqlForm* RunQuery(bool source, const QString& sql, const QString& prefix);

 private:
  TMainWindow* Window_;
  TSqlForm* Create(bool source, const QString& caption, const QString& path);
};

}  // namespace velmora
