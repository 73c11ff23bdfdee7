/*
 * Checks that logging and error reporting contain failures, and that the exception statistic
 * reports only after an error-level line. A throwing appender registered before another must not
 * stop the line from reaching the second one. TExceptionStat notes error lines between Start and
 * Stop. ReportErrors passes its text to the installed report handler only when an error was noted,
 * and then clears the flag. Each test puts back the report handler it replaced.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/ErrorReport.h"
#include "base/Log.h"

namespace velmora {
namespace {

// Its Append always throws, so the logger must absorb the failure for this appender alone.
class ThrowingAppender : public TLogAppender {
 public:
  void Append(const std::string&) override { throw std::runtime_error("disk full"); }
};

TEST(LogNeverThrows, AThrowingAppenderLosesOnlyItsLine) {
  TLogger logger("throwing");
  ThrowingAppender bad;
  TMemoryLogAppender after;
  logger.AddAppender(&bad);
  logger.AddAppender(&after);
  EXPECT_NO_THROW(logger.Error("still logged"));
  ASSERT_EQ(after.Lines().size(), 1u);
  EXPECT_NE(after.Lines()[0].find("still logged"), std::string::npos);
}

TEST(ExceptionStat, ReportErrorsShowsTheReportOnlyAfterErrors) {
  std::vector<std::string> shown;
  // The lambda records each report instead of showing it. The previous handler is restored at the
  // end so later tests see the normal one.
  TErrorReportHandler old = SetErrorReportHandler([&](const std::string& m) { shown.push_back(m); });
  TExceptionStat::Start();
  TExceptionStat::ReportErrors("Convert Has Exception.");
  EXPECT_TRUE(shown.empty());
  TLog::Logger().Info("not an error");
  EXPECT_FALSE(TExceptionStat::HasErrors());
  TLog::Logger().Error("row 3 failed");
  EXPECT_TRUE(TExceptionStat::HasErrors());
  TExceptionStat::ReportErrors("Convert Has Exception.");
  EXPECT_EQ(shown, std::vector<std::string>{"Convert Has Exception."});
  EXPECT_FALSE(TExceptionStat::HasErrors());  // cleared after the report
  TExceptionStat::Stop();
  // After Stop, error lines no longer set the flag.
  TLog::Logger().Error("after stop");
  EXPECT_FALSE(TExceptionStat::HasErrors());
  SetErrorReportHandler(old);
}

TEST(ErrorReport, AThrowingHandlerFallsBackToStandardError) {
  TErrorReportHandler old = SetErrorReportHandler([](const std::string&) { throw std::runtime_error("no display"); });
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(ShowErrorReport("the message"));
  // When the handler throws, ShowErrorReport writes the message to standard error behind a fixed
  // prefix and does not rethrow.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("velmora: the message"), std::string::npos);
  SetErrorReportHandler(old);
}

}  // namespace
}  // namespace velmora
