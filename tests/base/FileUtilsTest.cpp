/*
 * Checks the file helpers: base names, CRLF line files, raw byte writes that report errno, and
 * error texts that name the file. Line files always end each line with CRLF, and ReadAllText
 * returns LF text converted to that form.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "base/Exception.h"
#include "base/FileUtils.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

// Only the part after the last dot of the last path element is dropped. A leading dot does not
// count, and a dot in a folder name is ignored.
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
  // An empty string means success; the new file holds a single CRLF.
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
  // LF endings become CRLF, and a last line without an ending gets one.
  EXPECT_EQ(ReadAllText(f), "unix\r\nlines\r\nno end\r\n");
  test::WriteFile(f, "");
  EXPECT_EQ(ReadAllText(f), "");
}

// Every byte arrives, NULs included, through a pipe whose reader takes
// little at a time; a failure comes back as its errno, never as success.
TEST(FileUtils, WriteAllBytesWritesEveryByteOrSaysWhy) {
  // One MiB is more than a pipe holds, so WriteAllBytes must loop over partial writes. The i*7
  // pattern puts a NUL at every 256th byte.
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string received;
  // The reader runs alongside the write; without it the write would block once the pipe is full.
  std::thread reader([&] {
    char buf[1000];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) received.append(buf, static_cast<std::size_t>(n));
  });
  EXPECT_EQ(WriteAllBytes(fds[1], bytes), 0);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_TRUE(received == bytes) << received.size() << " of " << bytes.size() << " bytes";
  EXPECT_EQ(WriteAllBytes(-1, "x"), EBADF);

  test::ScopedTempDir dir;
  std::string f = dir.File("state");
  EXPECT_EQ(WriteBytesToFile(f, O_CREAT | O_TRUNC, "ab", true), 0);
  EXPECT_EQ(WriteBytesToFile(f, O_CREAT | O_APPEND, "c"), 0);
  EXPECT_EQ(test::ReadFile(f), "abc");
  // A missing folder is not created; the open's errno comes back.
  EXPECT_EQ(WriteBytesToFile(dir.File("missing/x"), O_CREAT, "x"), ENOENT);
}

TEST(FileUtils, FailuresNameTheFile) {
  test::ScopedTempDir dir;
  std::string bad = dir.File("missing/x.txt");
  // rfind at 0 is a prefix test; the system's reason follows the colon.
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
