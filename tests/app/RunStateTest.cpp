// The run state file read back as it was written: names holding the field
// and line separators, and records a killed process left half written.

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "session/RunState.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

TEST(RunState, NamesWithSeparatorsAndBrokenRecordsReadBackSafely) {
  test::ScopedTempDir dir;
  const std::string file = dir.File("run.log.state");
  const std::string session = dir.File("a\tb.ula");
  const std::string odd = "we\\ird\ttab\nline\rend";
  {
    TRunState state;
    state.Start(file);
    state.RecordCreated(session, odd, "T\t1");
    state.RecordStarted(session, odd, "T\t1");
    state.RecordDone(session, odd, "T\t1", 42, 3);
    state.RecordStarted(session, "plain", "plain");
  }
  // A count that is no number, and a last line the kill cut short.
  std::string text = test::ReadFile(file);
  test::WriteFile(file, text + "done\t" + session + "\tplain\tplain\tx\t0\ndone\t" + session + "\tplain\tplain\t5");

  TRunState state;
  ASSERT_TRUE(state.Load(file));
  const TRunState::TItem* item = state.Find(session, odd);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->Created && item->Started && item->Done);
  EXPECT_EQ(item->Rows, 42);
  EXPECT_EQ(item->Rejected, 3);
  EXPECT_EQ(item->Target, "T\t1");
  const TRunState::TItem* plain = state.Find(session, "plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->Started);
  EXPECT_FALSE(plain->Done);
  EXPECT_EQ(state.Find(session, "we"), nullptr);
  EXPECT_FALSE(state.IsComplete(session));

  EXPECT_FALSE(TRunState().Load(dir.File("none.state")));
  test::WriteFile(dir.File("other.state"), "[Load]\n");
  EXPECT_THROW(TRunState().Load(dir.File("other.state")), Exception);
}

}  // namespace
}  // namespace velmora
