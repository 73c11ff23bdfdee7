/*
 * Tests the INI reader and writer TMyIniFile on files written to a temporary folder. Reads follow
 * fixed rules: names ignore case, the first of duplicate sections or keys wins, blanks around
 * names and values are dropped, and one pair of matching quotes is removed. Writes reach the disk
 * at once, rewriting only the affected lines and keeping every other byte, unless BeginUpdate and
 * EndUpdate bracket them; then the file is written once, at the outermost EndUpdate. Invalid names
 * and values containing line breaks are refused before anything changes, and a failed write leaves
 * both file and object as they were.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/Exception.h"
#include "base/MyIniFile.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

// One read case: the file text, the section and key asked for, and the expected value. The name
// also becomes the gtest case name.
struct ReadCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* expected;
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

// Each case gets a fresh file and reads with the default "<default>", so a missing entry shows as
// that marker while an empty value shows as an empty string.
TEST_P(IniRead, ReadsAsThePlatformReaderDoes) {
  const ReadCase& c = GetParam();
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("a.ini"), c.file);
  TMyIniFile ini(dir.File("a.ini"));
  EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected);
}

// Worked rules: "Key =  a b \t" yields "a b". ""x"" loses only its outer pair, giving "x" in
// quotes. In duplicate_section_first_wins the key sits only in the second [Load], and only the
// first [Load] is searched, so the default comes back. A key before any section header belongs to
// no section. A leading UTF-8 byte order mark and CRLF line ends are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(ReadCase{"plain", "[Load]\nKey=value\n", "Load", "Key", "value"},
                      ReadCase{"blanks_dropped", "[Load]\nKey =  a b \t\n", "Load", "Key", "a b"},
                      ReadCase{"double_quotes", "[Load]\nKey=\" a \"\n", "Load", "Key", " a "},
                      ReadCase{"single_quotes", "[Load]\nKey='x'\n", "Load", "Key", "x"},
                      ReadCase{"one_pair_only", "[Load]\nKey=\"\"x\"\"\n", "Load", "Key", "\"x\""},
                      ReadCase{"unmatched_quotes_kept", "[Load]\nKey=\"x'\n", "Load", "Key", "\"x'"},
                      ReadCase{"lone_quote_kept", "[Load]\nKey=\"\n", "Load", "Key", "\""},
                      ReadCase{"missing_key", "[Load]\nOther=1\n", "Load", "Key", "<default>"},
                      ReadCase{"missing_section", "[Load]\nKey=1\n", "Other", "Key", "<default>"},
                      ReadCase{"empty_value_is_not_missing", "[Load]\nKey=\n", "Load", "Key", ""},
                      ReadCase{"names_ignore_case", "[load]\nKEY=v\n", "LOAD", "key", "v"},
                      ReadCase{"section_blanks", "  [ Load ]  \n  Key=v\n", "Load", "Key", "v"},
                      ReadCase{"duplicate_key_first_wins", "[Load]\nKey=1\nKey=2\n", "Load", "Key", "1"},
                      ReadCase{"duplicate_section_first_wins", "[Load]\nA=1\n[Load]\nKey=2\n", "Load", "Key",
                               "<default>"},
                      ReadCase{"comment_line", "[Load]\n;Key=1\nKey=2\n", "Load", "Key", "2"},
                      ReadCase{"key_outside_section", "Key=0\n[Load]\nKey=1\n", "Load", "Key", "1"},
                      ReadCase{"key_of_next_section", "[A]\n[Load]\nKey=1\n", "A", "Key", "<default>"},
                      ReadCase{"equals_in_value", "[Load]\nKey=a=b\n", "Load", "Key", "a=b"},
                      ReadCase{"crlf", "[Load]\r\nKey=v\r\nB=w\r\n", "Load", "Key", "v"},
                      ReadCase{"bom", "\xEF\xBB\xBF[Load]\nKey=v\n", "Load", "Key", "v"},
                      ReadCase{"no_final_line_end", "[Load]\nKey=v", "Load", "Key", "v"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// ReadInteger accepts decimal, signed and 0x hex text. Trailing junk, an empty value, a number
// beyond the integer range and a missing key all give the default. ReadBool reads the value as an
// integer, so 0 is false and any other number, here 31, is true. Text such as "true" gives the
// default.
TEST(MyIniFile, ReadsIntegersAndBooleans) {
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("a.ini"),
                  "[S]\nDec=42\nNeg=-7\nHex=0x1F\nBad=12a\nEmpty=\nBig=99999999999999999999\nT=1\nF=0\nYes=true\n");
  TMyIniFile ini(dir.File("a.ini"));
  EXPECT_EQ(ini.ReadInteger("S", "Dec", 5), 42);
  EXPECT_EQ(ini.ReadInteger("S", "Neg", 5), -7);
  EXPECT_EQ(ini.ReadInteger("S", "Hex", 5), 31);
  EXPECT_EQ(ini.ReadInteger("S", "Bad", 5), 5);
  EXPECT_EQ(ini.ReadInteger("S", "Empty", 5), 5);
  EXPECT_EQ(ini.ReadInteger("S", "Big", 5), 5);
  EXPECT_EQ(ini.ReadInteger("S", "Missing", 5), 5);
  EXPECT_TRUE(ini.ReadBool("S", "T", false));
  EXPECT_FALSE(ini.ReadBool("S", "F", true));
  EXPECT_TRUE(ini.ReadBool("S", "Hex", false));
  EXPECT_TRUE(ini.ReadBool("S", "Yes", true));  // not a number: the default
  EXPECT_FALSE(ini.ReadBool("S", "Yes", false));
}

// A 2^20-byte value with distinct first and last bytes shows that nothing cuts or drops its ends,
// and that the key after it still parses.
TEST(MyIniFile, ReadsAMegabyteValueWhole) {
  test::ScopedTempDir dir;
  std::string big(1 << 20, 'x');
  big[0] = 'a';
  big.back() = 'z';
  test::WriteFile(dir.File("a.ini"), "[Load]\nFieldsMaps=" + big + "\nAfter=1\n");
  TMyIniFile ini(dir.File("a.ini"));
  EXPECT_EQ(ini.ReadString("Load", "FieldsMaps"), big);
  EXPECT_EQ(ini.ReadInteger("Load", "After"), 1);
  // And it writes back whole.
  ini.WriteString("Load", "Other", big);
  // A new object rereads the file, so this checks the disk and not the writer's cached copy.
  EXPECT_EQ(TMyIniFile(dir.File("a.ini")).ReadString("Load", "Other"), big);
}

TEST(MyIniFile, ListsSectionsAndKeysInFileOrder) {
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("a.ini"), "[Load]\nB=1\nA=2\nb=3\n; c=4\n[SourceDB]\n[load]\nC=5\n");
  TMyIniFile ini(dir.File("a.ini"));
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Load", "SourceDB"}));
  EXPECT_EQ(ini.ReadSection("LOAD"), (std::vector<std::string>{"B", "A"}));
  EXPECT_TRUE(ini.SectionExists("sourcedb"));
  EXPECT_FALSE(ini.SectionExists("TargetDB"));
  EXPECT_EQ(ReadSections(dir.File("a.ini")), ini.ReadSections());
  EXPECT_TRUE(ReadSections(dir.File("missing.ini")).empty());
}

// Each value is one the reader would otherwise alter: blanks at the ends, quotes of either kind,
// lone or unmatched quotes, a value starting with ; or [, an = sign, and multi-byte UTF-8. Each
// value must be stored so that ReadString returns the exact text.
TEST(MyIniFile, ValuesRoundTrip) {
  test::ScopedTempDir dir;
  const std::vector<std::string> values = {"",          "plain",   " lead", "trail ", "\tboth\t", "\"quoted\"",
                                           "'single'",  "\"",      "'",     "\"x'",   "a=b",      ";semi",
                                           "[bracket]", "ütf-8 ✓", "\"\"",  "  \"  "};
  {
    // The inner scope ends the writing object before a separate object reads the file back.
    TMyIniFile ini(dir.File("a.ini"));
    for (std::size_t i = 0; i < values.size(); ++i) ini.WriteString("S", "K" + std::to_string(i), values[i]);
  }
  TMyIniFile back(dir.File("a.ini"));
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(back.ReadString("S", "K" + std::to_string(i), "<missing>"), values[i]) << "value #" << i;
  }
}

// Section and key match ignoring case. The rewritten line takes the key as spelled in the call and
// drops the old blanks. Comments, CRLF ends, the line without = and the last line without a line
// end all stay byte for byte.
TEST(MyIniFile, WritesThroughAndKeepsOtherLinesByteForByte) {
  test::ScopedTempDir dir;
  const std::string original =
      "; a comment\r\n[Load]\r\nKey = old  \r\n  Odd line without equals\r\n\r\n[Other]\r\nX=1\r\n[Tail]\r\nY=2";
  test::WriteFile(dir.File("a.ini"), original);
  TMyIniFile ini(dir.File("a.ini"));
  ini.WriteString("load", "key", "new");
  EXPECT_EQ(test::ReadFile(dir.File("a.ini")),
            "; a comment\r\n[Load]\r\nkey=new\r\n  Odd line without equals\r\n\r\n[Other]\r\nX=1\r\n[Tail]\r\nY=2");
  ini.WriteString("Load", "Added", "a");  // after the section's last line, before the blank one
  ini.WriteString("Tail", "Z", "3");      // the last line gains a line end first
  ini.WriteInteger("New", "N", -12);      // a new section at the end
  ini.WriteBool("New", "B", true);
  // New lines copy the file's CRLF ending, and a new section is preceded by a blank line.
  // WriteBool(true) is stored as 1.
  EXPECT_EQ(test::ReadFile(dir.File("a.ini")),
            "; a comment\r\n[Load]\r\nkey=new\r\n  Odd line without equals\r\nAdded=a\r\n\r\n[Other]\r\nX=1\r\n"
            "[Tail]\r\nY=2\r\nZ=3\r\n\r\n[New]\r\nN=-12\r\nB=1\r\n");
}

// The byte order mark survives a rewrite. A missing file reads as all defaults, and the first
// write creates it with LF line ends.
TEST(MyIniFile, KeepsAByteOrderMarkAndCreatesMissingFiles) {
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("bom.ini"), "\xEF\xBB\xBF[A]\nK=1\n");
  TMyIniFile(dir.File("bom.ini")).WriteString("A", "K", "2");
  EXPECT_EQ(test::ReadFile(dir.File("bom.ini")), "\xEF\xBB\xBF[A]\nK=2\n");

  TMyIniFile fresh(dir.File("new.ini"));
  EXPECT_EQ(fresh.ReadString("A", "K", "d"), "d");
  fresh.WriteString("A", "K", "v");
  EXPECT_EQ(test::ReadFile(dir.File("new.ini")), "[A]\nK=v\n");
}

// Both objects loaded the file before either wrote, so the second object's write must take in the
// key the first one added.
TEST(MyIniFile, AWriteDoesNotLoseWhatAnotherObjectWrote) {
  test::ScopedTempDir dir;
  TMyIniFile first(dir.File("a.ini"));
  TMyIniFile second(dir.File("a.ini"));
  first.WriteString("S", "A", "1");
  second.WriteString("S", "B", "2");
  TMyIniFile check(dir.File("a.ini"));
  EXPECT_EQ(check.ReadString("S", "A"), "1");
  EXPECT_EQ(check.ReadString("S", "B"), "2");
}

// Values with LF, CR or CRLF throw EInputError. The message names the file path, the section in
// brackets, the key in quotes, and says "line break".
TEST(MyIniFile, RefusesLineBreaksAndNamesTheFileSectionAndKey) {
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("a.ini"), "[Load]\nKey=kept\n");
  TMyIniFile ini(dir.File("a.ini"));
  for (const char* bad : {"two\nlines", "cr\ronly", "crlf\r\n"}) {
    try {
      ini.WriteString("Load", "Key", bad);
      FAIL() << "no error for " << bad;
    } catch (const EInputError& e) {
      std::string m = e.what();
      EXPECT_NE(m.find(dir.File("a.ini")), std::string::npos) << m;
      EXPECT_NE(m.find("[Load]"), std::string::npos) << m;
      EXPECT_NE(m.find("\"Key\""), std::string::npos) << m;
      EXPECT_NE(m.find("line break"), std::string::npos) << m;
    }
  }
  // Keys with = or a line break, empty keys and section names containing ] are refused as well.
  // Afterwards both the file and the cached value still hold "kept".
  EXPECT_THROW(ini.WriteString("Load", "a=b", "x"), EInputError);
  EXPECT_THROW(ini.WriteString("Load", "", "x"), EInputError);
  EXPECT_THROW(ini.WriteString("Lo]ad", "k", "x"), EInputError);
  EXPECT_THROW(ini.WriteString("Load", "k\n", "x"), EInputError);
  EXPECT_EQ(test::ReadFile(dir.File("a.ini")), "[Load]\nKey=kept\n");
  EXPECT_EQ(ini.ReadString("Load", "Key"), "kept");
}

// BeginUpdate nests: the inner EndUpdate writes nothing, yet reads already see the pending change.
// The outer EndUpdate writes all three changes at once, with Old removed.
TEST(MyIniFile, AnUpdateWritesTheFileOnceAtItsEnd) {
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("a.ini"), "[Load]\nOld=1\n");
  TMyIniFile ini(dir.File("a.ini"));
  ini.BeginUpdate();
  ini.WriteString("Load", "A", "1");
  ini.BeginUpdate();
  ini.WriteInteger("Load", "B", 2);
  ini.DeleteKey("Load", "Old");
  ini.EndUpdate();
  EXPECT_EQ(test::ReadFile(dir.File("a.ini")), "[Load]\nOld=1\n");  // not yet
  EXPECT_EQ(ini.ReadString("Load", "A"), "1");
  ini.EndUpdate();
  EXPECT_EQ(test::ReadFile(dir.File("a.ini")), "[Load]\nA=1\nB=2\n");
}

// DeleteKey removes every matching key in the first matching section, here both K lines of [A].
// EraseSection removes both [A] and [a] together with their lines. Missing names change nothing.
TEST(MyIniFile, EraseSectionAndDeleteKey) {
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("a.ini"), "[A]\nK=1\nL=2\nK=3\n[B]\nK=4\n[a]\nM=5\n");
  TMyIniFile ini(dir.File("a.ini"));
  ini.DeleteKey("a", "k");
  EXPECT_EQ(test::ReadFile(dir.File("a.ini")), "[A]\nL=2\n[B]\nK=4\n[a]\nM=5\n");
  ini.EraseSection("A");
  EXPECT_EQ(test::ReadFile(dir.File("a.ini")), "[B]\nK=4\n");
  ini.DeleteKey("B", "missing");
  ini.EraseSection("missing");
  EXPECT_EQ(test::ReadFile(dir.File("a.ini")), "[B]\nK=4\n");
}

// The folder is removed after the file is loaded, so the write fails. The error begins with Cannot
// write and the quoted path, the cached value stays 1, and the folder is not recreated.
TEST(MyIniFile, AFailedWriteLeavesTheObjectAsItWas) {
  test::ScopedTempDir dir;
  std::string sub = dir.File("gone");
  ::mkdir(sub.c_str(), 0755);
  test::WriteFile(sub + "/a.ini", "[S]\nK=1\n");
  TMyIniFile ini(sub + "/a.ini");
  std::filesystem::remove_all(sub);  // the folder vanishes: nothing can be written
  try {
    ini.WriteString("S", "K", "2");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot write \"" + sub + "/a.ini\": ", 0), 0u) << e.what();
  }
  EXPECT_EQ(ini.ReadString("S", "K"), "1");
  EXPECT_FALSE(std::filesystem::exists(sub));
}

// A rewrite keeps the 0600 mode of an existing file. For a new file, SetFileMode sets the mode it
// is created with.
TEST(MyIniFile, ARewriteNeverWidensTheFileMode) {
  test::ScopedTempDir dir;
  test::WriteFile(dir.File("secret.ini"), "[S]\nK=1\n");
  ::chmod(dir.File("secret.ini").c_str(), 0600);
  TMyIniFile(dir.File("secret.ini")).WriteString("S", "K", "2");
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("secret.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  TMyIniFile fresh(dir.File("fresh.ini"));
  fresh.SetFileMode(0600);
  fresh.WriteString("S", "K", "v");
  ASSERT_EQ(::stat(dir.File("fresh.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(MyIniFile, AReadOnlyFileIsNotReplaced) {
  test::ScopedTempDir dir;
  // The folder is writable by anyone, so only the file's own mode stops a rewrite.
  ::chmod(dir.Path().c_str(), 0777);
  test::WriteFile(dir.File("ro.ini"), "[S]\nK=1\n");
  ::chmod(dir.File("ro.ini").c_str(), 0444);
  // Root may write any file: try as an ordinary user in a child process.
  pid_t pid = ::fork();
  // In the child, a process with effective user id 0 first switches to group and user 65534. Exit
  // 3 means the switch failed, 0 means the write threw, and 1 means the write went through.
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    try {
      TMyIniFile(dir.File("ro.ini")).WriteString("S", "K", "2");
    } catch (const Exception&) {
      ::_exit(0);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot become an ordinary user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the read-only file was written";
  EXPECT_EQ(test::ReadFile(dir.File("ro.ini")), "[S]\nK=1\n");
}

TEST(MyIniFile, AnUnreadableFileIsAnError) {
  test::ScopedTempDir dir;
  // Opening a folder as the file throws Exception already in the constructor.
  EXPECT_THROW(TMyIniFile{dir.Path()}, Exception);  // a folder
}

}  // namespace
}  // namespace velmora
