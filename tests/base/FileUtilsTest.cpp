#include <gtest/gtest.h>

#include "base/Exception.h"
#include "base/FileUtils.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

TEST(FileUtils, FileBaseNameDropsOnlyTheLastExtension) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"/a/b/session.uld", "session"},
      {"a.txt.bak.txt", "a.txt.bak"},
      {"report.txt.txt", "report.txt"},
      {"/x/NOEXT", "NOEXT"},
      {"/x/.profile", ".profile"},
      {"velmora.EXE", "velmora"},
      {"/x.d/name", "name"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileBaseName(c.path), c.expected) << c.path;
}

TEST(FileUtils, LinesAreWrittenAppendedAndReadBack) {
  test::ScopedTempDir dir;
  std::string f = dir.File("bad.csv");
  EXPECT_EQ(TryCreateFile(f), "");
  EXPECT_EQ(test::ReadFile(f), "\r\n");
  AppendLine(f, "one");
  AppendLine(f, "two");
  EXPECT_EQ(test::ReadFile(f), "\r\none\r\ntwo\r\n");
  WriteOneLine(f, "only");
  EXPECT_EQ(ReadAllText(f), "only\r\n");
  EXPECT_EQ(TryCreateFile(f), "");  // an existing file is emptied
  EXPECT_EQ(test::ReadFile(f), "\r\n");

  test::WriteFile(f, "unix\nlines\nno end");
  EXPECT_EQ(ReadAllText(f), "unix\r\nlines\r\nno end\r\n");
  test::WriteFile(f, "");
  EXPECT_EQ(ReadAllText(f), "");
}

TEST(FileUtils, FailuresNameTheFile) {
  test::ScopedTempDir dir;
  std::string bad = dir.File("missing/x.txt");
  EXPECT_EQ(TryCreateFile(bad).rfind("Cannot create \"" + bad + "\": ", 0), 0u);
  try {
    AppendLine(bad, "x");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot write \"" + bad + "\": ", 0), 0u) << e.what();
  }
  EXPECT_THROW(WriteOneLine(bad, "x"), Exception);
  try {
    ReadAllText(bad);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot read \"" + bad + "\": ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace velmora
