// The main of the window side's test executables: one QApplication for the
// whole run, on Qt's offscreen platform unless another is chosen, so that no
// test needs a display and none shows a window to a person.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // No test may read or change the user's crontab: a window that lists
  // scheduled tasks without a stand-in gets a crontab command that fails.
  setenv("VELMORA_CRONTAB", "/nonexistent/velmora-test-crontab", 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
