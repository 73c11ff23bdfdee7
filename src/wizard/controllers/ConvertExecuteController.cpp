/*
 * Runs a conversion session on a worker thread and shows its progress on the run page. The
 * outputers run on the worker and emit signals. The controller receives them through queued
 * connections on the GUI thread, where it updates the row and batch progress controls. Execute
 * checks both connections, resets the page and starts the thread. When the thread finishes, a
 * queued call to RunFinished joins it, clears Running_, reports errors and emits Finished. Stop
 * and the destructor ask the executor to stop, and WaitForFinished pumps events until RunFinished
 * has run.
 */
#include "wizard/controllers/ConvertExecuteController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include "base/DBGlobalStore.h"
#include "base/Log.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/dialogs/Prompter.h"

namespace velmora {

// ---- outputers (worker thread)

void TRunOutputer::OutputLine(const std::string& text) {
  TLogConvertOutputer::OutputLine(text);
  // This runs on the worker thread, so the page hears of the line only through the queued Line
  // signal.
  emit Line(QString::fromStdString(text));
}

void TRunOutputer::EmitProgress(const TConvertStatus& s) {
  // The counts are copied into signal arguments, so the GUI never reads the status object the
  // worker keeps changing.
  emit Progress(s.SucceededRows, s.TotalRows, s.ErrorCount, s.ElapsedMs());
}

void TRunOutputer::HandleStart(TConvertStatus& s) {
  TLogConvertOutputer::HandleStart(s);
  EmitProgress(s);
}

void TRunOutputer::HandleProgress(TConvertStatus& s) {
  TLogConvertOutputer::HandleProgress(s);
  EmitProgress(s);
}

void TRunOutputer::HandleEnd(TConvertStatus& s) {
  // The final counts go out before the base's end handling, after the base in HandleStart and
  // HandleProgress.
  EmitProgress(s);
  TLogConvertOutputer::HandleEnd(s);
}

// ---- the controller (GUI thread)

void TExecuteUIPackage::BindControls(QWidget* owner) {
  Owner_ = owner;
  pbConvert = Find<QProgressBar>(owner, "pbConvert");
  lblMessage = Find<QLabel>(owner, "lblMessage");
  lblNotify = Find<QLabel>(owner, "lblNotify");
  lblPercent = Find<QLabel>(owner, "lblPercent");
  memOutput = Find<QPlainTextEdit>(owner, "memOutput");
  // The View button and the batch controls are optional, so these pointers can be null and are
  // checked before each use.
  btnView = Find<QPushButton>(owner, "btnView", false);
  pbBatch = Find<QProgressBar>(owner, "pbBatch", false);
  lblBatchMessage = Find<QLabel>(owner, "lblBatchMessage", false);
  lblBatchNotify = Find<QLabel>(owner, "lblBatchNotify", false);
  lblBatchPercent = Find<QLabel>(owner, "lblBatchPercent", false);
}

TConvertSessionExecuteController::TConvertSessionExecuteController() {
  Executor_.SetOutputer(&Outputer_);
  Executor_.GUIMode = true;
  // Queued connections deliver the worker's signals on the controller's thread, where the widgets
  // may be touched.
  connect(&Outputer_, &TRunOutputer::Line, this, &TConvertSessionExecuteController::ShowLine, Qt::QueuedConnection);
  connect(&Outputer_, &TRunOutputer::Progress, this, &TConvertSessionExecuteController::ShowProgress,
          Qt::QueuedConnection);
  connect(&BatchOutputer_, &TRunBatchOutputer::ItemCount, this, [this](int n) {
    BatchCount_ = n;
    BatchDone_ = 0;
    // The range has at least 1 as its maximum. A count of 0 would otherwise give 0..0, the
    // indeterminate busy bar.
    if (UI_.pbBatch) UI_.pbBatch->setRange(0, std::max(n, 1));
  }, Qt::QueuedConnection);
  connect(&BatchOutputer_, &TRunBatchOutputer::ItemSource, this, [this](const QString& name) {
    CurrentItem_ = name;
    if (UI_.lblBatchMessage) UI_.lblBatchMessage->setText(QStringLiteral("Converting table ") + name);
  }, Qt::QueuedConnection);
  connect(&BatchOutputer_, &TRunBatchOutputer::ItemStatus, this, [this](const QString& word) { CurrentStatus_ = word; },
          Qt::QueuedConnection);
  connect(&BatchOutputer_, &TRunBatchOutputer::ItemRecords, this, [this](qint64 n) {
    ++BatchDone_;
    if (UI_.pbBatch) UI_.pbBatch->setValue(BatchDone_);
    if (UI_.lblBatchNotify)
      UI_.lblBatchNotify->setText(QStringLiteral("%1 / %2 tables").arg(BatchDone_).arg(BatchCount_));
    if (UI_.lblBatchPercent && BatchCount_ > 0)
      UI_.lblBatchPercent->setText(QStringLiteral("%1%").arg(BatchDone_ * 100 / BatchCount_));
    // The name and status come from the signals for the current table, so ItemDone reports the
    // table whose record count just arrived.
    emit ItemDone(CurrentItem_, CurrentStatus_, n);
  }, Qt::QueuedConnection);
}

TConvertSessionExecuteController::~TConvertSessionExecuteController() {
  if (Worker_) {
    // The worker's lambda captures this, so the thread is stopped and joined before the executor
    // and outputers are destroyed.
    Executor_.Stop();
    Worker_->wait();
  }
}

void TConvertSessionExecuteController::CreateView() {
  UI_.BindControls(Package_ ? Package_->Owner() : nullptr);
  // Batch output is hooked up only on a page that has the batch bar.
  if (UI_.pbBatch) Executor_.SetBatchOutputer(&BatchOutputer_);
  MakeView();
}

bool TConvertSessionExecuteController::Execute() {
  if (Running_) return false;
  for (TDBObjectFactory* f : {SourceDBObjectFactory, DestDBObjectFactory}) {
    // Both sides are checked before anything is cleared. The first side found not connected is
    // reported in the output box, and the run does not start.
    if (!f || !f->GetLogon().CheckConnection()) {
      ShowLine(QStringLiteral("Not connected to the ") + (f == SourceDBObjectFactory ? "source" : "target") +
               " database; nothing was run.");
      LastResult_ = false;
      return false;
    }
  }
  UI_.memOutput->clear();
  UI_.pbConvert->setRange(0, 100);
  UI_.pbConvert->setValue(0);
  UI_.lblMessage->setText(QStringLiteral("Converting..."));
  UI_.lblNotify->clear();
  UI_.lblPercent->clear();
  Outputer_.OutputFileName = Session_ ? Session_->MiscOptions().LogFile : std::string();
  Executor_.SetSession(Session_);
  Running_ = true;
  Result_ = false;
  // Errors logged before this run are not its own.
  TExceptionStat::Clear();
  // Result_ is written only by the worker. RunFinished reads it after the thread has finished.
  Worker_.reset(QThread::create([this] { Result_ = Executor_.Execute(); }));
  Worker_->setObjectName(QStringLiteral("ConvertRun"));
  // Queued after every signal the run emitted, so the page shows them all
  // before it is told the run ended.
  connect(Worker_.get(), &QThread::finished, this, [this] { RunFinished(Result_); }, Qt::QueuedConnection);
  Worker_->start();
  return true;
}

void TConvertSessionExecuteController::Stop() {
  if (!Running_) return;
  Executor_.Stop();
  QGuiApplication::setApplicationDisplayName(QStringLiteral("VelmoraConvert Stop"));
}

bool TConvertSessionExecuteController::WaitForFinished(int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (Running_ && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return !Running_;
}

void TConvertSessionExecuteController::RunFinished(bool ok) {
  if (Worker_) {
    // RunFinished follows QThread::finished, so this wait returns at once and it is then safe to
    // delete the thread.
    Worker_->wait();
    Worker_.reset();
  }
  Running_ = false;
  LastResult_ = ok;
  UI_.pbConvert->setRange(0, 100);
  // The bar jumps to 100 only on a successful run that was not stopped. Otherwise it keeps the
  // last reported percent.
  if (!Executor_.WasStopped && ok) UI_.pbConvert->setValue(100);
  UI_.lblMessage->setText(Executor_.WasStopped ? QStringLiteral("Stopped") : QStringLiteral("Finished"));
  TExceptionStat::ReportErrors("Convert Has Exception.");
  emit Finished(ok);
}

void TConvertSessionExecuteController::ShowLine(const QString& text) { UI_.memOutput->appendPlainText(text); }

void TConvertSessionExecuteController::ShowProgress(qint64 done, qint64 total, qint64 failed, double elapsedMs) {
  // Rate is done rows per second. For example, 500 rows in 2000 ms gives 250 rows/s.
  double rate = elapsedMs > 0 ? done * 1000.0 / elapsedMs : 0;
  // A negative total, meaning not known, shows as "?".
  QString notify = QStringLiteral("%1 / %2 rows, %3 rows/s").arg(done).arg(total >= 0 ? QString::number(total) : QStringLiteral("?")).arg(qRound64(rate));
  if (failed > 0) notify += QStringLiteral(", %1 failed").arg(failed);
  if (total > 0) {
    qint64 all = done + failed;
    // Failed rows count towards the percent, which is capped at 100. For example, 500 done and 0
    // failed of 2000 gives 25.
    int percent = static_cast<int>(std::min<qint64>(100, all * 100 / total));
    UI_.pbConvert->setValue(percent);
    UI_.lblPercent->setText(QStringLiteral("%1%").arg(percent));
    if (rate > 0 && all > 0) {
      // The time left is the remaining rows divided by the per-second rate of done plus failed
      // rows. For example, 1500 left at 250 rows/s gives 6000 ms, passed to FormatElapsed.
      double left = (total - all) / (all * 1000.0 / elapsedMs) * 1000.0;
      notify += QStringLiteral(", %1 left").arg(QString::fromStdString(FormatElapsed(std::max(0.0, left))));
    }
  } else {
    // Without a positive total the percent label is not updated.
    UI_.pbConvert->setRange(0, 0);  // busy: the total is not known
  }
  UI_.lblNotify->setText(notify);
}

}  // namespace velmora
