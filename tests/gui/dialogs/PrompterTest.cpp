// The prompter seam: a test's recorder takes every question and gives the
// standard dialogs back when it goes.
#include <gtest/gtest.h>

#include "RecordingPrompter.h"

namespace velmora {

TEST(Prompter, RecorderAnswersAndRestoresTheStandardDialogs) {
  TPrompter* standard = &Prompter();
  {
    test::TRecordingPrompter rec;
    ASSERT_EQ(&Prompter(), &rec);
    rec.Answers = {TPrompter::TAnswer::No, TPrompter::TAnswer::Cancel};
    EXPECT_FALSE(Prompter().Question(nullptr, AppTitle(), "Drop table?"));
    EXPECT_EQ(Prompter().QuestionWithCancel(nullptr, AppTitle(), "Save changed session now?"),
              TPrompter::TAnswer::Cancel);
    EXPECT_TRUE(Prompter().Question(nullptr, AppTitle(), "again"));  // an empty queue says Yes
    EXPECT_EQ(Prompter().OpenFileName(nullptr, "Open", "", ""), QString());
    EXPECT_EQ(rec.Shown.size(), 4);
    EXPECT_EQ(rec.Shown.first(), "question: Velmora: Drop table?");
  }
  EXPECT_EQ(&Prompter(), standard);
}

}  // namespace velmora
