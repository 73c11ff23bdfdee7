#pragma once
//! The worker thread of one database side. Everything that can wait on that
//! side's database or network (connecting, the SSH tunnel, catalog reads,
//! statements, fetching rows) runs here, one call at a time: a connection
//! serves one call at a time, so a second caller waits its turn in the
//! queue. The GUI thread only posts work and shows the answer.
//!
//! Run() is called on the GUI thread; work runs on the worker's thread;
//! done runs back on the GUI thread, and only while the receiver lives.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <functional>

namespace velmora {

class TDBWorker : public QObject {
  Q_OBJECT
 public:
  explicit TDBWorker(QObject* parent = nullptr);
  //! Waits for the work already posted (a running statement should have
  //! been cancelled first).
  ~TDBWorker() override;

  //! Queues work. An exception escaping it becomes the error text handed to
  //! done (empty on success). done is skipped when receiver is gone by then.
  void Run(QObject* receiver, std::function<void()> work, std::function<void(const QString& error)> done);
  //! Calls queued or running.
  int Pending() const { return Pending_; }
  bool Busy() const { return Pending_ > 0; }
  //! Blocks until everything posted so far has run and its done was called
  //! (tests, the screenshot tour and shutdown; never from a slot that the
  //! worker's done calls).
  void WaitIdle();

 signals:
  //! Busy() changed (a call was queued on an idle worker, or the last ended).
  void BusyChanged(bool busy);

 private:
  QThreadPool Pool_;
  int Pending_ = 0;
  void Finished(QPointer<QObject> receiver, const std::function<void(const QString&)>& done, const QString& error);
};

//! The text of an exception for the user.
QString ErrorText(const std::exception& e);

}  // namespace velmora
