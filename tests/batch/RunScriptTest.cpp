#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "base/Exception.h"
#include "batch/BatchOptions.h"
#include "batch/Process.h"
#include "batch/RunScript.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::ReadFile;
using test::WriteFile;

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A stand-in for the program: records its arguments, one per line, and
// ends with status 3 so that the script's exit status can be checked.
std::string MakeRecorder(const std::string& path, const std::string& argsFile) {
  WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >'" + argsFile + "'\nexit 3\n");
  ::chmod(path.c_str(), 0700);
  return path;
}

class RunScriptTest : public ::testing::Test {
 protected:
  test::ScopedTempDir Dir;
};

// Paths full of what a shell would interpret reach the program unchanged.
TEST_F(RunScriptTest, ScriptRunsTheProgramWithPathsIntact) {
  const std::string folder = Dir.File("we'ird $HOME `id` \\ \"dir\" *");
  fs::create_directories(folder);
  const std::string args = Dir.File("args.txt");
  TLogonBatchOptions o;
  o.Program = MakeRecorder(folder + "/velmora's", args);
  o.SetSessionFileAndDerive(folder + "/my session 100%.uld");
  WriteFile(o.SessionFile, "[Load]\nConvertType=TableToTable\n");
  ::chmod(o.SessionFile.c_str(), 0644);
  ASSERT_TRUE(o.Validate()) << o.Error;
  o.WriteBatchFile();

  EXPECT_EQ(o.BatchFile, folder + "/my session 100%.sh");
  EXPECT_EQ(ReadFile(o.BatchFile), "#!/bin/sh\nexec '" + folder.substr(0, folder.find('\'')) +
                                       "'\\''ird $HOME `id` \\ \"dir\" */velmora'\\''s' 'session=" +
                                       folder.substr(0, folder.find('\'')) + "'\\''ird $HOME `id` \\ \"dir\" */my " +
                                       "session 100%.uld' 'logfile=" + folder.substr(0, folder.find('\'')) +
                                       "'\\''ird $HOME `id` \\ \"dir\" */my session 100%.log'\n");
  EXPECT_EQ(ModeOf(o.BatchFile), 0700u);
  EXPECT_EQ(ModeOf(o.SessionFile), 0600u);

  TProcessResult r = RunProcess({o.BatchFile});
  EXPECT_EQ(r.ExitStatus, 3) << r.Errors;  // exec: the program's status is the script's
  EXPECT_EQ(ReadFile(args), "session=" + o.SessionFile + "\nlogfile=" + o.LogFile + "\n");
}

TEST_F(RunScriptTest, RelativePathsBecomeAbsolute) {
  TLogonBatchOptions o;
  o.Program = "/usr/bin/velmora";
  o.SessionFile = "rel/a.uld";
  o.LogFile = "b.log";
  std::string text = o.ScriptText();
  std::string cwd = fs::current_path().string();
  EXPECT_EQ(text, "#!/bin/sh\nexec '/usr/bin/velmora' 'session=" + cwd + "/rel/a.uld' 'logfile=" + cwd + "/b.log'\n");
  TLogonBatchOptions self;
  self.SessionFile = "/s.uld";
  EXPECT_EQ(self.ProgramPath(), fs::read_symlink("/proc/self/exe").string());
}

TEST_F(RunScriptTest, ReplacesTheFileAtomicallyOrLeavesItAlone) {
  const std::string path = Dir.File("run.sh");
  WriteFile(path, "old");
  WriteFileAtomically(path, "new", 0700);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(ModeOf(path), 0700u);

  const std::string missing = Dir.File("no/such/folder/run.sh");
  try {
    WriteFileAtomically(missing, "x", 0700);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write \"" + missing + "\": No such file or directory");
  }
  fs::create_directory(Dir.File("dir.sh"));
  EXPECT_THROW(WriteFileAtomically(Dir.File("dir.sh"), "x", 0700), Exception);
  // Nothing is left behind by the failed writes.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Dir.Path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dir.sh", "run.sh"}));
}

TEST(RunScriptPaths, DerivedNamesReplaceOnlyTheFinalExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"/data/x.uld.d/s.uld", "/data/x.uld.d/s.log"},
      {"/data/x.uld.d/s", "/data/x.uld.d/s.log"},
      {"/a.b/c.d.uld", "/a.b/c.d.log"},
      {"/home/u/.hidden", "/home/u/.hidden.log"},
      {"plain.uld", "plain.log"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ReplaceFinalExtension(in, "log"), out) << in;
  TLogonBatchOptions o;
  o.SetSessionFileAndDerive("/data/x.uld.d/s.uld");
  EXPECT_EQ(o.LogFile, "/data/x.uld.d/s.log");
  EXPECT_EQ(o.BatchFile, "/data/x.uld.d/s.sh");
}

TEST_F(RunScriptTest, ValidationRefusesEmptyAndClashingPaths) {
  const std::string session = Dir.File("s.uld");
  WriteFile(session, "[Load]\n");
  fs::create_directory(Dir.File("sub"));
  fs::create_symlink(session, Dir.File("link.uld"));
  struct Case {
    std::string Session, Log, Script, Error;
  };
  const Case cases[] = {
      {"", "l.log", "b.sh", "Please enter sessoin file name."},
      {"  ", "l.log", "b.sh", "Please enter sessoin file name."},
      {session, "", "b.sh", "Please enter log file name."},
      {session, Dir.File("s.log"), " ", "Please enter batch file name."},
      {session, session, Dir.File("s.sh"), "The log file must not be the session file: \"" + session + "\"."},
      {session, Dir.File("s.log"), Dir.File("sub/../s.uld"),
       "The batch file must not be the session file: \"" + Dir.File("sub/../s.uld") + "\"."},
      {session, Dir.File("s.log"), Dir.File("link.uld"),
       "The batch file must not be the session file: \"" + Dir.File("link.uld") + "\"."},
      {session, Dir.File("s.log"), Dir.File("./s.log"),
       "The batch file must not be the log file: \"" + Dir.File("./s.log") + "\"."},
      {Dir.File("gone.uld"), Dir.File("s.log"), Dir.File("s.sh"),
       "The session file \"" + Dir.File("gone.uld") + "\" does not exist."},
      {session, Dir.File("nodir/s.log"), Dir.File("s.sh"),
       "The folder of the log file does not exist: \"" + Dir.File("nodir") + "\"."},
      {session, Dir.File("s.log"), Dir.File("s.sh"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    TLogonBatchOptions o;
    o.SessionFile = c.Session, o.LogFile = c.Log, o.BatchFile = c.Script;
    EXPECT_EQ(o.Validate(), c.Error.empty());
    EXPECT_EQ(o.Error, c.Error);
  }
}

TEST(MaskPasswords, HidesEveryPasswordValueWhole) {
  const std::pair<std::string, std::string> cases[] = {
      {" db2_username=\"joe\" db2_password=\"secret\" db2_server=\"S\"",
       " db2_username=\"joe\" db2_password=\"******\" db2_server=\"S\""},
      {" pg_password=\"a\"b \" pg_port=\"5432\"", " pg_password=\"******\" pg_port=\"5432\""},
      {" mssql_password=\"ends here\"", " mssql_password=\"******\""},
      {" MSSQL_PASSWORD=\"x\" ssh_password=\"y\"", " MSSQL_PASSWORD=\"******\" ssh_password=\"******\""},
      {" pg_password=\"\" pg_port=\"1\"", " pg_password=\"******\" pg_port=\"1\""},
      {" pg_password=\"unterminated", " pg_password=\"******"},
      {" sqlite_database=\"/d/password=x.db\"", " sqlite_database=\"/d/password=x.db\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(MaskPasswords(in), out) << in;
}

}  // namespace
}  // namespace velmora
