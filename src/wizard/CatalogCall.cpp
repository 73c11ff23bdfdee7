#include "wizard/CatalogCall.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>
#include <exception>

namespace velmora {

namespace {

QThreadPool& CatalogPool() {
  // One thread: reads on one connection queue behind each other.
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(1);
    p->setExpiryTimeout(-1);
    return p;
  }();
  return *pool;
}

}  // namespace

TCatalogBusy& TCatalogBusy::Instance() {
  static TCatalogBusy* busy = new TCatalogBusy;
  return *busy;
}

void TCatalogBusy::Enter() {
  if (Depth_++ == 0) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    emit BusyChanged(true);
  }
}

void TCatalogBusy::Leave() {
  if (--Depth_ == 0) {
    QApplication::restoreOverrideCursor();
    emit BusyChanged(false);
  }
}

void RunCatalogCall(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread() || !qobject_cast<QApplication*>(app)) {
    work();
    return;
  }
  TCatalogBusy& busy = TCatalogBusy::Instance();
  busy.Enter();
  QEventLoop loop;
  QObject receiver;  // lives on the GUI thread until the worker has reported
  bool finished = false;
  std::exception_ptr error;
  CatalogPool().start([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    QMetaObject::invokeMethod(
        &receiver,
        [&] {
          finished = true;
          loop.quit();
        },
        Qt::QueuedConnection);
  });
  // The queued report may come while a nested wait runs; the flag keeps it.
  while (!finished) loop.exec();
  busy.Leave();
  if (error) std::rethrow_exception(error);
}

}  // namespace velmora
