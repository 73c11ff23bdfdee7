// Catalog reads run on a worker while the GUI thread keeps serving events,
// with the wizard's busy state shown and a close asked for meanwhile done
// once the read has ended.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "wizard/CatalogCall.h"
#include "wizard/WizardDialog.h"

namespace velmora {
namespace {

// Waits (off the GUI thread) until flag is set, at most ten seconds.
bool WaitFor(const std::atomic<bool>& flag) {
  for (int i = 0; i < 1000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return flag;
}

TEST(CatalogCall, RunsOffTheGuiThreadWhileTheWindowServesEventsAndShowsItIsBusy) {
  TWizardDialog dialog;
  dialog.show();
  std::atomic<bool> timerFired{false};
  bool busyShown = false;
  bool pageDisabled = false;
  bool cancelEnabled = false;
  // Only a GUI thread that goes on serving events fires this timer, which
  // the read waits for.
  QTimer::singleShot(20, &dialog, [&] {
    busyShown = dialog.lblBusy->isVisible() && dialog.pbBusy->isVisible();
    pageDisabled = !dialog.stkPages->isEnabled() && !dialog.btnNext->isEnabled();
    cancelEnabled = dialog.btnCancel->isEnabled();
    timerFired = true;
  });
  std::thread::id worker;
  bool sawTimer = false;
  RunCatalogCall([&] {
    worker = std::this_thread::get_id();
    sawTimer = WaitFor(timerFired);
  });
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_TRUE(sawTimer);
  EXPECT_TRUE(busyShown);
  EXPECT_TRUE(pageDisabled);
  EXPECT_TRUE(cancelEnabled);
  EXPECT_FALSE(TCatalogBusy::Instance().Busy());
  EXPECT_FALSE(dialog.lblBusy->isVisible());
  EXPECT_TRUE(dialog.stkPages->isEnabled());
  EXPECT_TRUE(dialog.btnNext->isEnabled());
}

TEST(CatalogCall, AnErrorOfTheReadReachesTheCallerAndEndsTheBusyState) {
  try {
    RunCatalogCall([] { throw std::runtime_error("relation \"gone\" does not exist"); });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "relation \"gone\" does not exist");
  }
  EXPECT_FALSE(TCatalogBusy::Instance().Busy());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(CatalogCall, ACancelDuringTheReadClosesTheWizardOnceTheReadHasEnded) {
  TWizardDialog dialog;
  int asked = 0;
  dialog.CanClose = [&] {
    ++asked;
    return true;
  };
  dialog.show();
  std::atomic<bool> cancelled{false};
  bool openDuringRead = false;
  QTimer::singleShot(20, &dialog, [&] {
    dialog.btnCancel->click();
    dialog.close();
    openDuringRead = dialog.isVisible();
    cancelled = true;
  });
  RunCatalogCall([&] { WaitFor(cancelled); });
  EXPECT_TRUE(openDuringRead);
  EXPECT_TRUE(dialog.isVisible());  // the caller shows its answer first
  QApplication::processEvents();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace velmora
