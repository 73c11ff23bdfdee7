#pragma once
//! The SQL window ("Query"): an SQL editor, run (F8, F5) of the selection
//! or the whole text on one side's connection, a result grid read in blocks,
//! or the affected rows and the time in the message pane.
//!
//! Before a run, DEFINE lines are read and their "&&name" uses replaced, the
//! DEFINE lines are taken out of the text, and the user is asked for each
//! macro ("Set Value"). A text that starts with SELECT or PRAGMA runs as one
//! query whose rows the grid shows; any other runs as a script, statement by
//! statement. Everything that waits on the database runs on the side's
//! worker; Cancel stops a running statement. After a script error the
//! connection is checked and reconnected only when it is really dead.
//! GUI thread only.

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class QsciScintilla;

namespace velmora {

class TDBObjectFactory;
class TDBSqlExecutor;
class TDBWorker;
class TPanDBGrid;
class TQueryResultModel;
class TStatementRunner;

class TSqlForm : public QWidget {
  Q_OBJECT
 public:
  explicit TSqlForm(QWidget* parent = nullptr);
  ~TSqlForm() override;

  //! Binds the window to a side's factory and worker (neither owned).
  void Bind(TDBObjectFactory& factory, TDBWorker& worker);
  void SetSql(const QString& text);
  QString Sql() const;
  //! Loads the editor from a file (UTF-8). Throws nothing: errors are shown.
  bool LoadFile(const QString& path);

  //! Runs the selection, or the whole text when nothing is selected.
  void Run();
  //! Stops the running statement (the driver's cancel).
  void Cancel();
  bool Running() const { return Running_; }
  void OpenFile();
  void SaveFile();

  QsciScintilla& Editor() const { return *Editor_; }
  TPanDBGrid& Grid() const { return *Grid_; }
  TQueryResultModel& Model() const { return *Model_; }
  //! The message pane's text and whether it shows an error (red).
  QString InfoText() const;
  bool InfoIsError() const { return InfoError_; }
  bool GridShown() const;
  QString StatusText() const;
  //! How many "Executing... N Affected" progress lines the last run showed.
  int ProgressLinesShown() const { return ProgressLines_; }
  //! True when a text runs as one query (its first word after blanks and
  //! comments is SELECT or PRAGMA), else as a script. Pure.
  static bool TakesQueryPath(const QString& text);
  //! The text the last run sent (after DEFINE lines and macros).
  const QString& LastRunText() const { return LastRunText_; }

 signals:
  //! A run ended (successfully or not).
  void RunFinished();

 private:
  TDBObjectFactory* Factory_ = nullptr;
  TDBWorker* Worker_ = nullptr;
  QsciScintilla* Editor_;
  TPanDBGrid* Grid_;
  TQueryResultModel* Model_ = nullptr;
  QStackedWidget* Panels_;
  QWidget* PnlGrid_;
  QPlainTextEdit* MemInfo_;
  QLabel* Status_;
  QLabel* LblReadOnly_;
  QAction* ActRun_;
  QAction* ActCancel_;
  QAction* ActPost_;
  QAction* ActCancelEdits_;
  QToolButton* TbLoad_;
  bool Running_ = false;
  bool InfoError_ = false;
  int ProgressLines_ = 0;
  long long Affected_ = 0;
  QElapsedTimer Timer_;
  QString LastRunText_;
  std::shared_ptr<TStatementRunner> Runner_;
  std::shared_ptr<TDBSqlExecutor> Executor_;

  void RunQuery(const QString& sql, bool retried);
  void RunScript(const QString& sql);
  void Finish();
  void ShowError(const QString& message);
  void AddInfoLine(const QString& line);
  void DeleteFirstInfoLine();
  void SetInfoText(const QString& text, bool error);
  void ShowGridPanel(bool grid);
  QString SecondsText() const;
  void ShowCellValue(const QModelIndex& index);
  void UpdateRecentMenu();
  void AddRecent(const QString& path);
  void Paste();
};

}  // namespace velmora
