/*
 * Tests the run-script layer: the script text built around a quoted command line, its last-run
 * stamp, atomic file replacement, derived file names, the path checks in Validate and password
 * masking. One test writes a real script through TLogonBatchOptions and starts it with an empty
 * environment, with a recorder script as the program, to see every argument arrive unchanged and
 * the stamp written. ScriptAround restates the fixed wrapper, so each expected script is compared
 * whole rather than by pieces.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "base/Exception.h"
#include "batch/BatchOptions.h"
#include "batch/Process.h"
#include "batch/RunScript.h"
#include "session/DBTransferSessionObjectFactory.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;

namespace velmora {
namespace {

using test::ReadFile;
using test::WriteFile;

// Masking with 07777 keeps only the permission, setuid, setgid and sticky bits and drops the
// file-type bits, so the result compares directly with 0600 or 0700; a failed stat is a test
// failure and yields 0 from the zeroed struct.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A stand-in for the program: records its arguments, one per line, and
// ends with status 3 so that the script's exit status can be checked.
std::string MakeRecorder(const std::string& path, const std::string& argsFile) {
  // printf '%s\n' writes each argument on its own line even when it holds blanks; the args path
  // sits inside single quotes, so it must contain none, which is why it lives in Dir and not in
  // the odd folder. Exit 3 differs from both 0 and 1, so a passed-on status cannot be mistaken for
  // success or a generic failure.
  WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >'" + argsFile + "'\nexit 3\n");
  ::chmod(path.c_str(), 0700);
  return path;
}

class RunScriptTest : public ::testing::Test {
 protected:
  test::ScopedTempDir Dir;
};

// Every run script is the same text around its command line.
std::string ScriptAround(const std::string& commandLine) {
  // The status is saved straight after the command so the later printf and mv cannot overwrite it.
  // The stamp goes to a .tmp file and is renamed, so a reader sees either the old stamp or a
  // complete new one, and errors there are discarded so the script still exits with the program's
  // status.
  return "#!/bin/sh\n"
         "# velmora run script: runs a saved session without a window and leaves the end time and\n"
         "# exit status of the run in \"<this script>.last-run\".\n" +
         commandLine +
         "\n"
         "status=$?\n"
         "printf '%s %s\\n' \"$(date +%s)\" \"$status\" >\"$0.last-run.tmp\" 2>/dev/null &&\n"
         "  mv -f \"$0.last-run.tmp\" \"$0.last-run\" 2>/dev/null\n"
         "exit \"$status\"\n";
}

// Paths full of what a shell would interpret reach the program unchanged,
// and the run leaves its end time and the program's status beside the script.
TEST_F(RunScriptTest, ScriptRunsTheProgramWithPathsIntact) {
  // The folder name holds a single quote, $HOME, backquotes, a backslash, double quotes and a
  // star, each of which an unquoted shell word would act on.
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

  // Each word is wrapped in single quotes and each single quote inside it becomes '\'' (close,
  // escaped quote, reopen); for example "we'ird" is cut at the quote and rebuilt as "we'\''ird",
  // while $HOME, the backquotes and the star stay literal.
  const std::string quotedFolder = folder.substr(0, folder.find('\'')) + "'\\''ird $HOME `id` \\ \"dir\" *";
  // Only the final extension changes: "my session 100%.uld" gives "my session 100%.sh", with the
  // blanks and percent sign kept.
  EXPECT_EQ(o.BatchFile, folder + "/my session 100%.sh");
  EXPECT_EQ(ReadFile(o.BatchFile),
            ScriptAround("'" + quotedFolder + "/velmora'\\''s' 'session=" + quotedFolder +
                         "/my session 100%.uld' 'logfile=" + quotedFolder + "/my session 100%.log'"));
  EXPECT_EQ(ModeOf(o.BatchFile), 0700u);
  // The session file was chmod 0644 above, so 0600 here shows that WriteBatchFile narrows it.
  EXPECT_EQ(ModeOf(o.SessionFile), 0600u);
  EXPECT_TRUE(IsRunScript(o.BatchFile));
  // No stamp exists before the first run, so ReadRunStamp gives an empty optional.
  EXPECT_FALSE(ReadRunStamp(o.BatchFile));

  // Started as cron starts it: no environment, working folder /.
  long long before = static_cast<long long>(std::time(nullptr));
  // env -i clears the environment and cd / changes the working folder before exec, with the script
  // path passed as $0, so the script cannot lean on anything from the caller.
  TProcessResult r = RunProcess({"/usr/bin/env", "-i", "/bin/sh", "-c", "cd / && exec \"$0\"", o.BatchFile});
  EXPECT_EQ(r.ExitStatus, 3) << r.Errors;  // the program's status is the script's
  EXPECT_EQ(r.Errors, "");
  // The recorder's file shows both arguments in order and byte for byte, proving the quoting
  // reached the program intact.
  EXPECT_EQ(ReadFile(args), "session=" + o.SessionFile + "\nlogfile=" + o.LogFile + "\n");
  auto stamp = ReadRunStamp(o.BatchFile);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->ExitStatus, 3);
  EXPECT_GE(stamp->Time, before);
  EXPECT_LE(stamp->Time, static_cast<long long>(std::time(nullptr)));
  // The rename consumed the temporary stamp file, so none remains.
  EXPECT_FALSE(fs::exists(RunStampPath(o.BatchFile) + ".tmp"));
}

// ScriptText resolves relative paths against the current folder; MakePathsAbsolute does so on the
// fields themselves, also trimming blanks and folding "./x/.." away, so " ./x/../c.sh " becomes
// cwd + "/c.sh".
TEST_F(RunScriptTest, RelativePathsBecomeAbsolute) {
  TLogonBatchOptions o;
  o.Program = "/usr/bin/velmora";
  o.SessionFile = "rel/a.uld";
  o.LogFile = "b.log";
  std::string text = o.ScriptText();
  std::string cwd = fs::current_path().string();
  EXPECT_EQ(text, ScriptAround("'/usr/bin/velmora' 'session=" + cwd + "/rel/a.uld' 'logfile=" + cwd + "/b.log'"));
  o.BatchFile = " ./x/../c.sh ";
  o.MakePathsAbsolute();
  EXPECT_EQ(o.SessionFile, cwd + "/rel/a.uld");
  EXPECT_EQ(o.BatchFile, cwd + "/c.sh");
  TLogonBatchOptions self;
  self.SessionFile = "/s.uld";
  // With Program left empty, ProgramPath falls back to the running executable's path as
  // /proc/self/exe reads.
  EXPECT_EQ(self.ProgramPath(), fs::read_symlink("/proc/self/exe").string());
}

// A stamp is read only when it is what a run script writes; anything else
// reads as no stamp, so the task list says "unknown" rather than guess.
TEST_F(RunScriptTest, StampsAndRunScriptsAreRecognised) {
  const std::string script = Dir.File("run.sh");
  // Accepted: "seconds status" with or without a trailing newline. Rejected: empty, no status, a
  // non-numeric time, a third field, a negative status and 256, which is above the 0 to 255 range
  // of a shell exit status.
  const std::pair<std::string, bool> stamps[] = {
      {"1797255234 0\n", true},
      {"1797255234 143", true},
      {"", false},
      {"1797255234\n", false},
      {"x 0\n", false},
      {"1797255234 0 1\n", false},
      {"1797255234 -1\n", false},
      {"1797255234 256\n", false},
  };
  for (const auto& [text, ok] : stamps) {
    WriteFile(RunStampPath(script), text);
    EXPECT_EQ(ReadRunStamp(script).has_value(), ok) << text;
  }
  WriteFile(RunStampPath(script), "1797255234 143\n");
  // Both numbers are parsed whole: 143 comes back as 143, not as a truncated or shifted value.
  EXPECT_EQ(ReadRunStamp(script)->Time, 1797255234LL);
  EXPECT_EQ(ReadRunStamp(script)->ExitStatus, 143);

  WriteFile(script, RunScriptText("/usr/bin/velmora", {"session=/a.uld"}));
  EXPECT_TRUE(IsRunScript(script));
  // A plain shell script that runs the program does not count, since its text differs from
  // RunScriptText's.
  WriteFile(script, "#!/bin/sh\nexec velmora session=/a.uld\n");  // an older script, or anybody's
  EXPECT_FALSE(IsRunScript(script));
  // A missing file reads as false rather than throwing.
  EXPECT_FALSE(IsRunScript(Dir.File("missing.sh")));
}

// WriteFileAtomically replaces the content and sets the given mode; on failure it throws an
// Exception naming the path and the system error, and the directory listing below shows that no
// temporary file stays behind.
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
  // A directory at the target path also makes the write throw.
  EXPECT_THROW(WriteFileAtomically(Dir.File("dir.sh"), "x", 0700), Exception);
  // Nothing is left behind by the failed writes.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Dir.Path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // Only the directory and the replaced file remain, so neither failed write left a temporary
  // file.
  EXPECT_EQ(names, (std::vector<std::string>{"dir.sh", "run.sh"}));
}

// Only the last extension of the last path component is replaced: dots in folder names are
// ignored, a name without an extension gets ".log" appended, and a leading-dot name like ".hidden"
// counts as having no extension.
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

// The cases show Validate's order: blank session, log and batch names first, then clashes between
// the paths, then whether the session file exists, its extension, its [Load] section and finally
// the log file's folder. Error is empty exactly when Validate returns true.
TEST_F(RunScriptTest, ValidationRefusesEmptyAndClashingPaths) {
  const std::string session = Dir.File("s.uld");
  WriteFile(session, "[Load]\nConvertType=TableToTable\n");
  const std::string text = Dir.File("notes.txt"), other = Dir.File("other.uld"), noExt = Dir.File("session");
  WriteFile(text, "[Load]\nConvertType=TableToTable\n");
  WriteFile(noExt, "[Load]\nConvertType=TableToTable\n");
  // A file holding only a newline is what the save dialog's name check creates, so it must be
  // refused for lacking a [Load] section.
  WriteFile(other, "\n");  // what the save dialog's name check leaves
  TDBTransferSessionObjectFactory factory;
  fs::create_directory(Dir.File("sub"));
  // The link makes a batch path that reaches the session file through a symlink; its case expects
  // the session clash, so paths are compared after resolving links and "..".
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
      {text, Dir.File("s.log"), Dir.File("s.sh"),
       "The file \"" + text + "\" is not a session file: \".txt\" is no session file's extension."},
      {noExt, Dir.File("s.log"), Dir.File("s.sh"),
       "The file \"" + noExt + "\" is not a session file: it has no extension."},
      {other, Dir.File("s.log"), Dir.File("s.sh"),
       "The file \"" + other + "\" is not a session file: it holds no [Load] section."},
      {session, Dir.File("nodir/s.log"), Dir.File("s.sh"),
       "The folder of the log file does not exist: \"" + Dir.File("nodir") + "\"."},
      {session, Dir.File("s.log"), Dir.File("s.sh"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    TLogonBatchOptions o;
    o.SessionFile = c.Session, o.LogFile = c.Log, o.BatchFile = c.Script;
    o.SessionFactory = &factory;
    EXPECT_EQ(o.Validate(), c.Error.empty());
    EXPECT_EQ(o.Error, c.Error);
  }
}

// Every key ending in "password", in any case, has its value replaced by exactly six asterisks, so
// the length never shows. The value ends at the quote followed by the next key or at the end: in
// "a"b " the inner quote is inside it. Empty and unterminated values are masked too, and
// "password=" inside another key's value stays untouched.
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
