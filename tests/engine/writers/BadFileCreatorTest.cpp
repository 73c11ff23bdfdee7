/*
 * Tests the writer of rejected rows, which writes rows as a CSV file at the path the memory reader
 * gives. It checks the output of two kinds of row: the reader's current row and a row from a row
 * block. It also checks that an empty run deletes the file, that a repeat run keeps a backup, that
 * an unwritable folder is logged rather than thrown, and how base names are formed. Each test
 * calls things in this order: open the reader, SetReader, StartCreate, write rows, then EndCreate.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/Log.h"
#include "engine/MemoryReader.h"
#include "engine/writers/BadFileCreator.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

using test::Bytes;
using test::Null;
using test::Text;

// Every file written with rows starts with this UTF-8 byte order mark.
const std::string kBom = "\xEF\xBB\xBF";

TEST(BadFileCreator, WritesRejectedRowsExactly) {
  test::ScopedTempDir dir;
  test::TMemoryReader reader({"ID", "NAME", "PIC"},
                             {{Text("1"), Text("say \"hi\"\r\nnow"), Bytes(std::string("\x00\xFF", 2))},
                              {Text("2"), Null(), Text("")},
                              {Text("3"), Text("Grüße 😀"), Null()}},
                             dir.File("orders_bad.csv"));
  TBadFileCreator bad;
  reader.Open();
  bad.SetReader(&reader);
  bad.StartCreate();
  // WriteRow takes the reader's current row; the third row goes through a row block and
  // WriteValues instead, and must come out quoted the same way.
  bad.WriteRow();
  reader.Next();
  bad.WriteRow();
  reader.Next();
  TRowBlock block(3);
  int r = block.AddRow();
  for (int i = 0; i < 3; ++i) block.Set(r, i, reader.GetValue(i));
  bad.WriteValues(block, r);
  bad.EndCreate();
  ASSERT_TRUE(bad.HasRows());
  // Each non-null value is quoted with inner quotes doubled, the CR LF inside a value becomes a
  // space, bytes appear as hex, NULL is nothing between commas while empty text is "", and each
  // row ends in CR LF.
  EXPECT_EQ(test::ReadFile(dir.File("orders_bad.csv")), kBom +
                                                            "\"1\",\"say \"\"hi\"\" now\",\"00FF\"\r\n"
                                                            "\"2\",,\"\"\r\n"
                                                            "\"3\",\"Grüße 😀\",\r\n");
}

TEST(BadFileCreator, NoRejectedRowMeansNoFileAndTheOldOneGoes) {
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("t_bad.csv"), "old");
  test::TMemoryReader reader({"A"}, {{Text("x")}}, dir.File("t_bad.csv"));
  TBadFileCreator bad;
  reader.Open();
  bad.SetReader(&reader);
  bad.StartCreate();
  bad.EndCreate();
  EXPECT_FALSE(bad.HasRows());
  // EndCreate with no row written deletes the file an earlier run left behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("t_bad.csv")));
}

TEST(BadFileCreator, PreviousRunsRowsAreKeptAsBak) {
  test::ScopedTempDir dir;
  test::TMemoryReader reader({"A"}, {{Text("first")}, {Text("second")}}, dir.File("t_bad.csv"));
  reader.Open();
  // The same path is written twice: the second run's rows replace the file, and the first run's
  // file is kept with .bak appended.
  for (int run = 0; run < 2; ++run) {
    TBadFileCreator bad;
    bad.SetReader(&reader);
    bad.StartCreate();
    bad.WriteRow();
    bad.EndCreate();
    reader.Next();
  }
  EXPECT_EQ(test::ReadFile(dir.File("t_bad.csv")), kBom + "\"second\"\r\n");
  EXPECT_EQ(test::ReadFile(dir.File("t_bad.csv.bak")), kBom + "\"first\"\r\n");
}

TEST(BadFileCreator, UnwritableFolderIsLoggedAndNeverThrows) {
  test::ScopedTempDir dir;
  // A documents folder that is a file: neither the path nor the fallback works.
  test::WriteFile(dir.File("Documents"), "");
  // HOME is saved so it can be restored afterwards; both home variables point into the temporary
  // folder, where "Documents" is a plain file.
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", dir.Path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", dir.File("cfg").c_str(), 1);
  TMemoryLogAppender log;
  TLog::Logger().AddAppender(&log);
  test::TMemoryReader reader({"A"}, {{Text("x")}}, dir.File("Documents/sub/t_bad.csv"));
  reader.Open();
  TBadFileCreator bad;
  bad.SetReader(&reader);
  bad.StartCreate();
  // The failure to create the file surfaces only in the log; no row is counted, so HasRows stays
  // false.
  EXPECT_NO_THROW(bad.WriteRow());
  EXPECT_NO_THROW(bad.EndCreate());
  TLog::Logger().RemoveAppender(&log);
  setenv("HOME", oldHome.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_FALSE(bad.HasRows());
  EXPECT_NE(log.GetText().find("Create bad file error: "), std::string::npos) << log.GetText();
}

TEST(BadFileBaseName, StaysOneFileInsideTheFolder) {
  struct Case {
    std::string table, sql, expected;
  } cases[] = {
      {"ORDERS", "", "orders_bad.csv"},
      {"../../etc/passwd", "", "_._.._etc_passwd_bad.csv"},
      {"a\\b", "", "a_b_bad.csv"},
      {"..", "", "_._bad.csv"},
      {"line\nbreak", "", "line_break_bad.csv"},
  };
  // Names are lowercased and separators, dots and line breaks are replaced, so "../../etc/passwd"
  // becomes "_._.._etc_passwd_bad.csv" and cannot leave the folder.
  for (const auto& c : cases) EXPECT_EQ(BadFileBaseName(c.table, c.sql), c.expected) << c.table;
  std::string longName(300, 'x');
  // A 300-character name is shortened to at most 251 characters, four under 255.
  EXPECT_LE(BadFileBaseName(longName).size(), 255u - 4);
}

TEST(BadFileBaseName, QuerySourcesGetNamesOfTheirOwn) {
  std::string a = BadFileBaseName("", "select * from a");
  std::string b = BadFileBaseName("", "select * from b");
  EXPECT_EQ(a.rfind("query_", 0), 0u) << a;
  // A query source gets "query_" plus eight characters taken from its SQL: the same text gives the
  // same name, and the two texts here give different names.
  EXPECT_EQ(a.size(), std::string("query_12345678_bad.csv").size());
  EXPECT_NE(a, b);
  EXPECT_EQ(a, BadFileBaseName("", "select * from a"));
}

}  // namespace
}  // namespace velmora
