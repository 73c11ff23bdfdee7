#include "dbaccess/dialogs/DBWorker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <exception>

namespace velmora {

TDBWorker::TDBWorker(QObject* parent) : QObject(parent) {
  // One thread: the side's connection is used by one call at a time, in the
  // order the calls were posted.
  Pool_.setMaxThreadCount(1);
  Pool_.setExpiryTimeout(-1);
}

TDBWorker::~TDBWorker() { Pool_.waitForDone(); }

QString ErrorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

void TDBWorker::Run(QObject* receiver, std::function<void()> work, std::function<void(const QString&)> done) {
  QPointer<QObject> guard(receiver);
  if (Pending_++ == 0) emit BusyChanged(true);
  Pool_.start([this, guard, work = std::move(work), done = std::move(done)]() {
    QString error;
    try {
      work();
    } catch (const std::exception& e) {
      error = ErrorText(e);
      if (error.isEmpty()) error = QStringLiteral("Unknown error");
    } catch (...) {
      error = QStringLiteral("Unknown error");
    }
    // Back to the GUI thread through this object, which outlives the pool's
    // work (its destructor waits); the receiver is checked there.
    QMetaObject::invokeMethod(
        this, [this, guard, done, error]() { Finished(guard, done, error); }, Qt::QueuedConnection);
  });
}

void TDBWorker::Finished(QPointer<QObject> receiver, const std::function<void(const QString&)>& done,
                         const QString& error) {
  if (receiver && done) done(error);
  if (--Pending_ == 0) emit BusyChanged(false);
}

void TDBWorker::WaitIdle() {
  while (Pending_ > 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (Pending_ > 0) QThread::msleep(2);
  }
}

}  // namespace velmora
