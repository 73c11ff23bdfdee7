// The main of the window side's test executables: one QApplication for the
// whole run, on Qt's offscreen platform unless another is chosen, so that no
// test needs a display and none shows a window to a person.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "batch/CronTaskScheduler.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // No test may read or change the user's crontab: a window that lists
  // scheduled tasks without a stand-in gets a crontab command that fails.
  velmora::TCronTaskScheduler::SetDefaultCrontabCommand("/nonexistent/velmora-test-crontab");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
