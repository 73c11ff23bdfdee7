#pragma once
// Plays the person at every modal dialog of the save/run-script/schedule
// windows: each dialog shown goes to the next step the test queued, which
// fills it in and presses its buttons; nothing waits for a person. A dialog
// with no step left is a test failure and is cancelled.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <deque>
#include <functional>

#include "wizard/WizardSupport.h"

namespace velmora::test {

// Runs the event loop until pred holds or ms milliseconds have passed;
// returns whether it holds.
template <class P>
bool WaitFor(P pred, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!pred()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

class TModalDriver {
 public:
  using TStep = std::function<int(QDialog&)>;

  TModalDriver() {
    Before_ = SetModalRunner([this](QDialog& d) {
      Shown << d.objectName();
      if (Steps.empty()) {
        ADD_FAILURE() << "no step for the dialog " << d.objectName().toStdString();
        return static_cast<int>(QDialog::Rejected);
      }
      TStep step = std::move(Steps.front());
      Steps.pop_front();
      return step(d);
    });
  }
  ~TModalDriver() { SetModalRunner(std::move(Before_)); }
  TModalDriver(const TModalDriver&) = delete;
  TModalDriver& operator=(const TModalDriver&) = delete;

  // The steps, in the order the dialogs are expected.
  std::deque<TStep> Steps;
  // objectName of every dialog shown, in order.
  QStringList Shown;

  // A step for a dialog of type D: runs play on it and returns its result.
  template <class D>
  static TStep On(std::function<void(D&)> play) {
    return [play = std::move(play)](QDialog& d) {
      auto* dialog = qobject_cast<D*>(&d);
      if (!dialog) {
        ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
        return static_cast<int>(QDialog::Rejected);
      }
      play(*dialog);
      return dialog->result();
    };
  }

 private:
  TModalRunner Before_;
};

}  // namespace velmora::test
