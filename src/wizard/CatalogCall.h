#pragma once
//! Catalog reads of the wizard (schema and table lists, columns, the
//! preview rows) run on a worker thread, never on the GUI thread: the
//! caller's code stays in order (read, then fill the controls), but while
//! the read runs the GUI thread goes on handling events (paints, the close
//! box, Cancel) and the wizard shows its busy state. The worker reports the
//! end through a queued call; an exception it threw is rethrown to the
//! caller on the GUI thread.
//!
//! All reads go through one worker thread, one at a time: a connection
//! serves one call at a time, so a second read waits its turn.

#include <QObject>
#include <functional>

namespace velmora {

//! Runs work on the catalog worker and returns when it has ended (handling
//! the GUI thread's events meanwhile). Off the GUI thread, or without an
//! application object, work runs in place.
void RunCatalogCall(const std::function<void()>& work);

//! Says when catalog work starts and ends (GUI thread).
class TCatalogBusy : public QObject {
  Q_OBJECT
 public:
  static TCatalogBusy& Instance();
  //! A read is running.
  bool Busy() const { return Depth_ > 0; }

 signals:
  void BusyChanged(bool busy);

 private:
  friend void RunCatalogCall(const std::function<void()>& work);
  void Enter();
  void Leave();
  int Depth_ = 0;
};

}  // namespace velmora
