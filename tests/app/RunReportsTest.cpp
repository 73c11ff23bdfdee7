// What a run says and leaves behind when something around the copy goes
// wrong: a documents folder that cannot be made matters only once a row is
// rejected; a quoted session path means the same file to every part of the
// run; a run that failed before anything could be resumed does not offer a
// resume, and a bad-record file leaves no empty copy beside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ExeRunSupport.h"
#include "app/ExitStatus.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class RunReports : public test::ExeFixture {
 protected:
  std::string Source = Dir.File("source.sqlite");
  std::string Target = Dir.File("target.sqlite");
  std::string StateFile = LogFile + ".state";

  void SetUp() override {
    ExeFixture::SetUp();
    // Good holds no bad value; Bad's second row is no number, which its
    // created bigint column refuses.
    Sqlite(Source,
           "create table Good (id integer primary key, n int);"
           "insert into Good values (1, 10), (2, 20);"
           "create table Bad (id integer primary key, n int);"
           "insert into Bad values (1, 1), (2, 'abc'), (3, 3);");
    test::WriteFile(Target, "");
  }
  static std::string Tables(const std::string& tables) {
    return "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=main\n"
           "SelectedItems=" +
           tables + "\nDestSchema=main\nLoadType=Append\nErrorsToAllow=50\n";
  }
  std::string Sections() const { return SqliteSection("SourceDB", Source) + SqliteSection("TargetDB", Target); }
};

// Without a documents folder to put it in, a table with no rejected row
// copies as ever; only the table whose rejected row cannot be kept fails
// the run.
TEST_F(RunReports, DocumentsFolderIsMadeAtTheFirstRejectedRow) {
  test::WriteFile(Home + "/Documents", "a file where the folder would go");
  test::WriteFile(Dir.File("good.ula"), Tables("Good") + Sections());
  test::ExeRun r = Velmora({"session=" + Dir.File("good.ula"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(Sqlite(Target, "select group_concat(n, ',') from Good"), "10,20");

  fs::remove(LogFile);
  test::WriteFile(Dir.File("bad.ula"), Tables("Bad") + Sections());
  r = Velmora({"session=" + Dir.File("bad.ula"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitFailed) << r.Err << r.Log;
  EXPECT_THAT(r.Log, HasSubstr("Bad: the bad-record file"));
  EXPECT_THAT(r.Log, HasSubstr("1 rejected rows are not kept in it"));
  EXPECT_THAT(r.Err, HasSubstr("rejected rows could not be kept in the bad-record file"));
  EXPECT_EQ(Sqlite(Target, "select group_concat(n, ',') from Bad"), "1,3");
}

// session="..." with its quotes still on (as no shell took them off): the
// kinds come from that file's sections, as the rows do.
TEST_F(RunReports, QuotedSessionPathFindsItsKinds) {
  fs::create_directories(Dir.File("my runs"));
  const std::string session = Dir.File("my runs/a b.ula");
  test::WriteFile(session, Tables("Good") + Sections());
  test::ExeRun r = Velmora({"session=\"" + session + "\"", "logfile=\"" + LogFile + "\""});
  EXPECT_EQ(r.Status, kExitOk) << r.Err << r.Log;
  EXPECT_EQ(Sqlite(Target, "select group_concat(n, ',') from Good"), "10,20");
}

// A run that failed before any item began has nothing to resume: no offer
// to, and no state file left.
TEST_F(RunReports, NothingToResumeIsNotOfferedAsAResume) {
  test::WriteFile(Dir.File("wrong.txt"), Tables("Good") + Sections());
  test::WriteFile(Dir.File("unreadable.ula"), "[Load]\nConvertType=NoSuchType\n" + Sections());
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"invalid session file", {"session=" + Dir.File("wrong.txt")}, "invalid session file: "},
      // No file to log on from: the logon fails before any session runs.
      {"missing session file", {"session=" + Dir.File("none.ula")}, "Can not logon Source DB"},
      {"unreadable session", {"session=" + Dir.File("unreadable.ula")}, "Can not load session file"},
      {"missing workspace", {"workspace=" + Dir.File("none.txt"), "session=" + Dir.File("wrong.txt")},
       "workspace file: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(LogFile);
    std::vector<std::string> args = c.args;
    args.push_back("logfile=" + LogFile);
    test::ExeRun r = Velmora(args);
    EXPECT_EQ(r.Status, kExitFailed) << r.Err << r.Log;
    EXPECT_THAT(r.Err + r.Log, HasSubstr(c.message));
    EXPECT_THAT(r.Err + r.Log, Not(HasSubstr("resume=1")));
    EXPECT_FALSE(fs::exists(StateFile));
  }
}

// The first run with a rejected row leaves its bad-record file and no
// empty ".bak" beside it; the next one keeps the first one's rows there.
TEST_F(RunReports, BadRecordFileLeavesNoEmptyCopy) {
  test::WriteFile(Dir.File("bad.ula"), Tables("Bad") + Sections());
  test::ExeRun r = Velmora({"session=" + Dir.File("bad.ula"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitRowsRejected) << r.Err << r.Log;
  EXPECT_THAT(test::ReadFile(BadFile("Bad")), HasSubstr("\"2\",\"abc\""));
  EXPECT_FALSE(fs::exists(BadFile("Bad") + ".bak"));

  Sqlite(Target, "drop table Bad");
  r = Velmora({"session=" + Dir.File("bad.ula"), "logfile=" + LogFile});
  EXPECT_EQ(r.Status, kExitRowsRejected) << r.Err << r.Log;
  EXPECT_THAT(test::ReadFile(BadFile("Bad") + ".bak"), HasSubstr("\"2\",\"abc\""));
}

}  // namespace
}  // namespace velmora
