/*
 * Exercises the logger and its appenders: name lookup, per-appender level filters, duplicate
 * registration, the size cap of the memory appender and the line layout of the file appender. A
 * TLogger hands each formatted line to every registered appender whose level admits it. Appenders
 * are registered by address, so each test keeps them on its own stack for as long as the logger
 * uses them.
 */
#include "base/Log.h"

#include <gtest/gtest.h>

#include "support/TestEnv.h"

namespace velmora {
namespace {

// GetLogger matches names ignoring case, so "GLOBAL" yields the very object the default logger
// returns.
TEST(Log, LoggerNamesIgnoreCase) { EXPECT_EQ(&TLog::GetLogger("GLOBAL"), &TLog::Logger()); }

TEST(Log, AppenderLevelsFilterLines) {
  TLogger logger("levels");
  // The info appender takes both lines and the error appender only the error line, so an
  // appender's level acts as a minimum.
  TMemoryLogAppender info(llInfo), error(llError);
  logger.AddAppender(&info);
  logger.AddAppender(&error);
  logger.Info("one");
  logger.Error("two");
  ASSERT_EQ(info.Lines().size(), 2u);
  ASSERT_EQ(error.Lines().size(), 1u);
  EXPECT_NE(error.Lines()[0].find("\t[error]\ttwo"), std::string::npos);
  // A level number outside the named ones, here 7, is still formatted with the debug tag.
  EXPECT_EQ(TLogger::FormatLine(7, "x"), "[debug]\tx");
}

TEST(Log, AppenderAddedTwiceGetsLinesTwice) {
  TLogger logger("twice");
  TMemoryLogAppender mem;
  logger.AddAppender(&mem);
  // The second AddAppender registers the same appender again, so each line arrives twice. A single
  // RemoveAppender call takes out both entries, and "y" is not added.
  logger.AddAppender(&mem);
  logger.Debug("x");
  EXPECT_EQ(mem.Lines().size(), 2u);
  logger.RemoveAppender(&mem);
  logger.Debug("y");
  EXPECT_EQ(mem.Lines().size(), 2u);
}

TEST(Log, MemoryLogIsCutOnThe1001stAppend) {
  // The cap is 1024 bytes, but the size is checked only on the 1001st append. After 1000 lines of
  // 70 bytes the text holds at least 70000 bytes. The check then keeps exactly 1024 bytes,
  // starting with a run of dots.
  TMemoryLogAppender mem(llDebug, 1024);
  std::string text(70, 'x');
  for (int i = 0; i < 1000; ++i) mem.Append(text);
  EXPECT_GT(mem.GetText().size(), 1024u);  // between checks it grows
  mem.Append(text);                         // the 1001st append runs the check
  std::string cut = mem.GetText();
  EXPECT_EQ(cut.size(), 1024u);
  EXPECT_EQ(cut.substr(0, 6), "......");
}

TEST(Log, FileAppenderAppendsLinesInTheFixedFormat) {
  test::ScopedTempDir dir;
  TFileLogAppender file(dir.File("a.log"));
  TLogger logger("file");
  logger.AddAppender(&file);
  logger.Info("first");
  logger.Error("second");
  std::string text = test::ReadFile(dir.File("a.log"));
  // "[yyyy-mm-dd hh:mm:ss:zzz] [info]\tfirst\r\n"
  ASSERT_EQ(text.size(), 2 * 26 + std::string("[info]\tfirst\r\n[error]\tsecond\r\n").size());
  // Bytes 0 to 25 are the bracketed 23-character stamp and the blank after it, so the level tag
  // begins at byte 26.
  EXPECT_EQ(text[0], '[');
  EXPECT_EQ(text.substr(24, 2), "] ");
  EXPECT_EQ(text.substr(26, 14), "[info]\tfirst\r\n");
}

TEST(Log, FileAppenderNeverThrowsOnAnUnusablePath) {
  // The folder does not exist. CheckWritable returns a non-empty message, and repeated Append
  // calls keep the failure in LastError instead of throwing.
  TFileLogAppender file("/nonexistent-folder/x/a.log");
  EXPECT_FALSE(file.CheckWritable().empty());
  EXPECT_NO_THROW(file.Append("line"));
  EXPECT_NO_THROW(file.Append("line"));
  EXPECT_NE(file.LastError().find("Cannot write log file"), std::string::npos);
  // A default-constructed appender has no file and silently drops its lines.
  TFileLogAppender none;
  EXPECT_NO_THROW(none.Append("discarded"));
}

}  // namespace
}  // namespace velmora
