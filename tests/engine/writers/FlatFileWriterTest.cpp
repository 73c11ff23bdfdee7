/*
 * Checks the text writer end to end against the files it leaves on disk: each encoding with its
 * byte order mark, refusal of an unknown encoding, the .bak copy kept of an existing file, date
 * placeholders in file names, and header, delimiter and quoting rules. WriteOneRow drives one
 * writer through its whole call order and returns what the file then holds.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "engine/writers/TxtWriter.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

// Every call writes to the path it is given, so repeated calls on one path exercise the backup of
// the previous file.
std::string WriteOneRow(const std::string& file, const std::string& encoding, const std::string& value) {
  TTxtWriter w;
  w.SetFileName(file);
  w.SetEncoding(encoding);
  w.SetFieldNames({"A"});
  w.BeforeWork();
  w.BeginRecord();
  w.SetValue(0, value);
  w.Write();
  w.AfterWork();
  return test::ReadFile(file);
}

TEST(FlatFileWriter, EncodingsAndByteOrderMarks) {
  test::ScopedTempDir dir;
  const std::string v = "é😀";  // a two-byte and a four-byte (surrogate pair) character
  struct Case {
    std::string encoding, expected;
  } cases[] = {
      {"UTF-8", "\"é😀\"\r\n"},
      {"ANSI", "\"é😀\"\r\n"},
      {"UTF-8 + BOM", "\xEF\xBB\xBF\"é😀\"\r\n"},
      {"Unicode", std::string("\xFF\xFE\"\0\xE9\0\x3D\xD8\x00\xDE\"\0\r\0\n\0", 16)},
      {"Unicode Big Endian", std::string("\xFE\xFF\0\"\0\xE9\xD8\x3D\xDE\x00\0\"\0\r\0\n", 16)},
  };
  // All five cases reuse f.txt, so each run also replaces the file the previous case left.
  for (const auto& c : cases) EXPECT_EQ(WriteOneRow(dir.File("f.txt"), c.encoding, v), c.expected) << c.encoding;
}

TEST(FlatFileWriter, UnknownEncodingIsRefused) {
  TTxtWriter w;
  try {
    w.SetEncoding("EBCDIC");
    FAIL();
  } catch (const EInputError& e) {
    EXPECT_STREQ(e.what(), "Unknown file encoding: EBCDIC");
  }
}

TEST(FlatFileWriter, ExistingFileIsKeptAsBakReplacingAnOlderOne) {
  test::ScopedTempDir dir;
  std::string f = dir.File("sub/out.txt");
  WriteOneRow(f, "UTF-8", "one");
  WriteOneRow(f, "UTF-8", "two");
  // The third write moves the file holding "two" over the .bak the second write left, which held
  // "one".
  WriteOneRow(f, "UTF-8", "three");
  EXPECT_EQ(test::ReadFile(f), "\"three\"\r\n");
  EXPECT_EQ(test::ReadFile(f + ".bak"), "\"two\"\r\n");
}

TEST(FlatFileWriter, DatePlaceholdersInAnyCase) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  // tm_mon counts from zero, so month 2 gives 03 for #mm#; placeholder letters match in any case.
  EXPECT_EQ(ReplaceDatePlaceholders("/x/out_#YYYY##mm##Dd#_#hh#-#MI#-#ss#_#yyyy#.sql", t),
            "/x/out_20260307_09-05-03_2026.sql");
  EXPECT_EQ(ReplaceDatePlaceholders("plain#name.sql", t), "plain#name.sql");
}

TEST(TxtWriter, HeaderDelimiterAndUnquotedNumbers) {
  test::ScopedTempDir dir;
  TTxtWriter w;
  w.SetFileName(dir.File("t.csv"));
  w.SetDelimiter(";");
  w.SetWriteHeader(true);
  w.InitBySource("T", {"N", "S"}, {{"N", ftInteger}, {"S", ftString}});
  w.SetQuoteAll(false);
  w.BeforeWork();
  w.BeginRecord();
  w.SetValue(0, "42");
  w.SetValue(1, "a\"b");
  w.Write();
  w.AfterWork();
  // N is declared ftInteger, so with QuoteAll off it is written bare, while the string stays
  // quoted with its inner quote doubled; header names are quoted as well.
  EXPECT_EQ(test::ReadFile(dir.File("t.csv")), "\"N\";\"S\"\r\n42;\"a\"\"b\"\r\n");
}

}  // namespace
}  // namespace velmora
