// Where a password must never appear: the process list, a run script, the
// crontab, the log and the program's output, the temporary folder, and files
// other users can read (session files and the settings store that hold
// enciphered passwords are the owner's alone). One table of the places, each
// filled by the real program or the real batch layer with a password that
// PostgreSQL really checks.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ExeRunSupport.h"
#include "app/ExitStatus.h"
#include "base/SettingsStore.h"
#include "batch/BatchOptions.h"
#include "batch/CronTaskScheduler.h"
#include "dbaccess/kinds/PostgresDBLogonOption.h"

extern char** environ;

namespace fs = std::filesystem;

namespace velmora {
namespace {

using ::testing::HasSubstr;

const std::string kSecret = "Zq7-S3cr3t-w0rd";

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// Every file under a folder, named and with its content.
std::string FilesUnder(const std::string& folder) {
  std::string all;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    all += it->path().string() + "\n" + test::ReadFile(it->path().string()) + "\n";
  }
  return all;
}

class Secrets : public test::ExeFixture {
 protected:
  std::string Role = "velmora_secret_" + std::to_string(::getpid());
  std::string Tmp = Dir.File("tmp");
  std::string Sessions = Dir.File("sessions");  // written by the test, with the password

  void SetUp() override {
    ExeFixture::SetUp();
    fs::create_directories(Tmp);
    fs::create_directories(Sessions);
  }
  void TearDown() override {
    if (test::PgAvailable()) Psql("drop role if exists " + Role);
  }
  std::vector<std::string> DestArgs() const {
    return {"source_kind=Sqlite",    "source_database=" + test::SourceDir() + "/examples/sample.sqlite",
            "dest_kind=Postgres",    "dest_server=" + Pg.host,
            "dest_port=" + Pg.port,  "dest_database=" + Pg.database,
            "dest_username=" + Role, "logfile=" + LogFile};
  }
  std::vector<std::string> RunEnv(std::vector<std::string> extra = {}) const {
    extra.insert(extra.begin(), "TMPDIR=" + Tmp);
    return extra;
  }

  // Starts the program without waiting; its output goes to /dev/null.
  pid_t Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = EnvPrefix(RunEnv());
    argv.push_back(test::VelmoraExe());
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> p;
    for (auto& a : argv) p.push_back(a.data());
    p.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, p[0], &files, nullptr, p.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    EXPECT_EQ(rc, 0);
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

TEST_F(Secrets, NoPasswordInAnyPlaceTheProgramLeaves) {
  VELMORA_REQUIRE_PG();
  ASSERT_EQ(Psql("create role " + Role + " login password " + test::L(kSecret)).ExitStatus, 0);

  // A run with the password as an argument, caught while its script sleeps
  // on the server: the argument is there, its value no longer.
  test::WriteFile(Dir.File("sleep.sql"), "select pg_sleep(2);\n");
  std::vector<std::string> args = DestArgs();
  args.push_back("dest_password=" + kSecret);
  args.push_back("dest_sql=" + Dir.File("sleep.sql"));
  pid_t pid = Start(args);
  const std::string proc = "/proc/" + std::to_string(pid);
  std::string cmdline;
  for (int i = 0; i < 200 && cmdline.empty(); ++i) {
    if (fs::exists(LogFile) && test::ReadFile(LogFile).find("start execute sql.") != std::string::npos)
      cmdline = test::ReadFile(proc + "/cmdline");
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const unsigned environMode = ModeOf(proc + "/environ");
  ASSERT_EQ(Wait(pid), kExitOk) << test::ReadFile(LogFile);
  ASSERT_THAT(cmdline, HasSubstr("dest_password=")) << "the run was not caught running";

  // The password from the environment and from a session file's section;
  // and wrong passwords, whose failures are reported, from all three.
  std::string out;
  auto run = [&](std::vector<std::string> extraArgs, std::vector<std::string> env, int status) {
    std::vector<std::string> a = DestArgs();
    a.insert(a.end(), extraArgs.begin(), extraArgs.end());
    test::ExeRun r = Velmora(a, RunEnv(env));
    EXPECT_EQ(r.Status, status) << ::testing::PrintToString(extraArgs) << r.Err;
    out += r.Out + r.Err;
  };
  test::WriteFile(Dir.File("t.sql"), "select 1;\n");
  run({"dest_sql=" + Dir.File("t.sql")}, {"VELMORA_DEST_PASSWORD=" + kSecret}, kExitOk);
  run({"dest_password=" + kSecret + "x", "dest_sql=" + Dir.File("t.sql")}, {}, kExitFailed);
  run({"dest_sql=" + Dir.File("t.sql")}, {"VELMORA_DEST_PASSWORD=" + kSecret + "x"}, kExitFailed);
  const std::string session = Sessions + "/wrong.ula";
  test::WriteFile(session,
                  "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema="
                  "main\nSelectedItems=DEPARTMENT\nDestSchema=public\n" +
                      SqliteSection("SourceDB", test::SourceDir() + "/examples/sample.sqlite") +
                      "[TargetDB]\nDBType=PostgreSQL\nServer=" + Pg.host + "\nPort=" + Pg.port +
                      "\nDatabase=" + Pg.database + "\nUsername=" + Role + "\nPassword=" + kSecret + "x\n");
  {
    test::ExeRun r = Velmora({"session=" + session, "logfile=" + LogFile}, RunEnv());
    EXPECT_EQ(r.Status, kExitFailed) << r.Err;
    out += r.Out + r.Err;
  }

  // A run script and its crontab entry for a session whose logon keeps the
  // password (and an SSH password) in the session file.
  TPostgresDBLogonOption logon;
  logon.Server = Pg.host;
  logon.Port = Pg.port;
  logon.Database = Pg.database;
  logon.Username = Role;
  logon.Password = kSecret;
  logon.SavePassword = true;
  logon.UseSSH = true;
  logon.SSHOption = {"127.0.0.1", 22, "tunnel", true, kSecret, false};
  TLogonBatchOptions batch;
  batch.Program = test::VelmoraExe();
  batch.DestLogon = &logon;
  batch.SavePasswords = true;
  batch.SetSessionFileAndDerive(Dir.File("batch/copy.ula"));
  fs::create_directories(Dir.File("batch"));
  test::WriteFile(batch.SessionFile, "[Load]\nConvertType=TableSetToTableSet\n");
  ::chmod(batch.SessionFile.c_str(), 0644);
  ASSERT_TRUE(batch.Validate()) << batch.Error;
  batch.WriteBatchFile();
  const std::string tab = Dir.File("crontab.txt"), crontab = Dir.File("crontab");
  test::WriteFile(crontab, "#!/bin/sh\ncase \"$1\" in -l) cat '" + tab + "' 2>/dev/null || true ;; -) cat >'" + tab +
                               "' ;; esac\n");
  fs::permissions(crontab, fs::perms::owner_all);
  TScheduledTask task;
  task.Name = "secret copy";
  task.Trigger = TTaskTrigger::Daily(2, 30);
  task.Command = {batch.BatchFile};
  TCronTaskScheduler(crontab).Create(task);

  // A remembered logon with its password in the settings store.
  const char* oldStore = std::getenv("VELMORA_SETTINGS_FILE");
  const std::string savedStore = oldStore ? oldStore : "";
  ::setenv("VELMORA_SETTINGS_FILE", Dir.File("config/settings.ini").c_str(), 1);
  logon.SaveToRegistry("secret logon");
  const std::string store = SettingsStoreFile();
  if (oldStore)
    ::setenv("VELMORA_SETTINGS_FILE", savedStore.c_str(), 1);
  else
    ::unsetenv("VELMORA_SETTINGS_FILE");

  struct Place {
    std::string What, Content;
    unsigned Mode;  // the file's mode must give nothing to group and others; 0: no file
  } places[] = {
      {"the process list of a running conversion", cmdline, 0},
      {"the running process's environment", "", environMode},
      {"the log", test::ReadFile(LogFile), 0},
      {"standard output and error", out, 0},
      {"the program's files under its home", FilesUnder(Home), 0},
      {"the temporary folder", FilesUnder(Tmp), 0},
      {"the run script", test::ReadFile(batch.BatchFile), 0},
      {"the crontab", test::ReadFile(tab), 0},
      {"the session file with logon sections", test::ReadFile(batch.SessionFile), ModeOf(batch.SessionFile)},
      {"the settings store", test::ReadFile(store), ModeOf(store)},
  };
  for (const Place& p : places) {
    EXPECT_EQ(p.Content.find(kSecret), std::string::npos) << "the password shows in " << p.What;
    if (p.Mode) {
      EXPECT_EQ(p.Mode & 077, 0u) << p.What << " is open to others: " << std::oct << p.Mode;
    }
  }
  // Nothing is left behind in the temporary folder, and the scripts run the
  // session without naming a password.
  EXPECT_TRUE(fs::is_empty(Tmp)) << FilesUnder(Tmp);
  EXPECT_THAT(LowerCase(test::ReadFile(batch.BatchFile) + test::ReadFile(tab)), ::testing::Not(HasSubstr("password")));
  // The session file and the store do keep the (enciphered) passwords.
  EXPECT_THAT(test::ReadFile(batch.SessionFile), HasSubstr("Password="));
  EXPECT_NE(test::ReadFile(store), "");
}

}  // namespace
}  // namespace velmora
