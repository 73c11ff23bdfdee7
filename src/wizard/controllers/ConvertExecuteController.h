#pragma once
//! Runs the session from the run page: the session executor runs on a
//! worker thread, and what it reports (output lines, progress of the current
//! item, the items of a set) comes back to the page through queued signals,
//! so that the window stays responsive and Stop is honoured at once.
//!
//! The lines a run writes into its log file are those of the command line's
//! outputer: the window only shows them as well. When a run that logged
//! errors has ended, the error report says "Convert Has Exception."
//! (TExceptionStat::ReportErrors).
//!
//! Controls: "pbConvert", "lblMessage", "lblNotify", "lblPercent",
//! "memOutput", "btnView"; for set types also "pbBatch", "lblBatchMessage",
//! "lblBatchNotify", "lblBatchPercent". GUI thread, except where noted.

#include <QLabel>
#include <QObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <memory>

#include "session/ConvertOutputer.h"
#include "session/ConvertSession.h"
#include "session/ConvertSessionExecutor.h"
#include "wizard/DataConvertController.h"

namespace velmora {

//! The run's outputer: the log file as the command line writes it, plus a
//! signal per line and per progress event (emitted on the worker thread).
class TRunOutputer : public QObject, public TLogConvertOutputer {
  Q_OBJECT
 public:
  void OutputLine(const std::string& text) override;
  void HandleStart(TConvertStatus& s) override;
  void HandleProgress(TConvertStatus& s) override;
  void HandleEnd(TConvertStatus& s) override;

 signals:
  void Line(const QString& text);
  //! rows done, total (-1 unknown), failed rows, elapsed milliseconds.
  void Progress(qint64 done, qint64 total, qint64 failed, double elapsedMs);

 private:
  void EmitProgress(const TConvertStatus& s);
};

//! The items of a set run, as signals (emitted on the worker thread).
class TRunBatchOutputer : public QObject, public TBatchOutputer {
  Q_OBJECT
 public:
  void SetItemSource(const std::string& name) override { emit ItemSource(QString::fromStdString(name)); }
  void SetItemStatus(const std::string& word) override { emit ItemStatus(QString::fromStdString(word)); }
  void SetItemRecords(std::int64_t n) override { emit ItemRecords(n); }
  void SetItemDest(const std::string& name) override { emit ItemDest(QString::fromStdString(name)); }
  void StartBatch() override {}
  void SetItemCount(int n) override { emit ItemCount(n); }
  void FinishBatch(std::int64_t total) override { emit BatchFinished(total); }
  void ShowNotice(const std::string& text) override { emit Notice(QString::fromStdString(text)); }

 signals:
  void ItemSource(const QString& name);
  void ItemStatus(const QString& word);
  void ItemRecords(qint64 n);
  void ItemDest(const QString& name);
  void ItemCount(int n);
  void BatchFinished(qint64 total);
  void Notice(const QString& text);
};

class TExecuteUIPackage : public TPartUIPackage {
 public:
  QProgressBar* pbConvert = nullptr;
  QLabel* lblMessage = nullptr;
  QLabel* lblNotify = nullptr;
  QLabel* lblPercent = nullptr;
  QPlainTextEdit* memOutput = nullptr;
  QPushButton* btnView = nullptr;
  QProgressBar* pbBatch = nullptr;  // set types only
  QLabel* lblBatchMessage = nullptr;
  QLabel* lblBatchNotify = nullptr;
  QLabel* lblBatchPercent = nullptr;
  void BindControls(QWidget* owner) override;
};

class TConvertSessionExecuteController : public QObject, public TDataConvertController {
  Q_OBJECT
 public:
  TConvertSessionExecuteController();
  //! Waits for a run still going (after asking it to stop), so that nothing
  //! the worker uses is freed under it.
  ~TConvertSessionExecuteController() override;
  //! The session to run (not owned; it outlives the controller).
  void SetSession(TConvertSession* session) { Session_ = session; }
  void CreateView() override;

  //! Checks both connections (reopening a lost one; its error is shown),
  //! then starts the run on a worker thread and returns at once; false when
  //! a database is not connected (nothing runs). Finished follows the run.
  bool Execute();
  //! Asks the run to stop after its current row; any thread may call the
  //! executor's Stop, this one is called on the GUI thread.
  void Stop();
  bool IsRunning() const { return Running_; }
  //! Waits (serving events) until the run has finished; for tests and
  //! teardown. False when it did not finish within timeoutMs.
  bool WaitForFinished(int timeoutMs);

  TConvertSessionExecutor& Executor() { return Executor_; }
  TExecuteUIPackage& UI() { return UI_; }
  //! The executor's answer for the last run.
  bool LastResult() const { return LastResult_; }

 signals:
  //! The run ended (normally or with an error); ok is the executor's answer.
  void Finished(bool ok);
  //! A table of a set run ended: source name, result word, rows.
  void ItemDone(const QString& source, const QString& result, qint64 rows);

 private:
  void ShowLine(const QString& text);
  void ShowProgress(qint64 done, qint64 total, qint64 failed, double elapsedMs);
  void RunFinished(bool ok);
  TExecuteUIPackage UI_;
  TConvertSession* Session_ = nullptr;
  TRunOutputer Outputer_;
  TRunBatchOutputer BatchOutputer_;
  TConvertSessionExecutor Executor_;
  std::unique_ptr<QThread> Worker_;
  std::atomic<bool> Result_{false};
  bool Running_ = false;
  bool LastResult_ = false;
  int BatchCount_ = 0, BatchDone_ = 0;
  QString CurrentItem_;
  QString CurrentStatus_;
};

}  // namespace velmora
