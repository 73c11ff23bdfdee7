#pragma once
// Running the real executable as a user runs it, for every test of tests/app
// that starts it: in a scratch folder with a home of its own (per-user
// folders, settings and documents there), without the password variables
// but those a run is given, with the ODBC driver folder this test program
// was started with; optionally under a file-size limit, or watched by a
// thread that gets its process id (to kill it, or a server, mid-run).

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/TextUtils.h"
#include "batch/Process.h"
#include "support/TestEnv.h"

namespace velmora::test {

// The ODBC driver folder this test program was started with: tests that run
// the application in this process point ODBCSYSINI at scratch folders of
// their own, which the executable must not inherit.
inline const char* const kStartOdbcSysIni = std::getenv("ODBCSYSINI");

// What a run of the executable ended with: its exit status, standard output
// and error, and the log file it was given (empty when it wrote none).
struct ExeRun {
  int Status = -1;
  std::string Out, Err, Log;
};

// How a run is made: a file-size limit in bytes (0: none; every file it
// writes stops growing there, with SIGXFSZ ignored, as on a full disk), a
// watcher started beside it with its process id, the program (empty:
// velmora), and variables ("NAME=value") added to its environment.
struct RunOptions {
  long long FileSizeLimit = 0;
  std::function<void(int pid)> Watch;
  std::string Exe;
  std::vector<std::string> Env;
};

class VelmoraRunFixture : public ::testing::Test {
 protected:
  ScopedTempDir Dir;
  std::string Home = Dir.File("home");
  std::string LogFile = Dir.File("run.log");
  // Unique per process and test: ctest runs tests in parallel.
  std::string Tag =
      std::to_string(::getpid()) + "_" + LowerCase(::testing::UnitTest::GetInstance()->current_test_info()->name());

  void SetUp() override { std::filesystem::create_directories(Home); }

  // The variables a run gets: a scratch home, no password variables, the
  // ODBC driver folder this test program was started with, then extra; as
  // the arguments of /usr/bin/env that start a program in Dir.
  std::vector<std::string> EnvPrefix(const std::vector<std::string>& extra) const {
    std::vector<std::string> argv = {"/usr/bin/env",
                                     "-C",
                                     Dir.Path(),
                                     "-u",
                                     "VELMORA_SOURCE_PASSWORD",
                                     "-u",
                                     "VELMORA_DEST_PASSWORD",
                                     "-u",
                                     "ODBCSYSINI",
                                     "HOME=" + Home,
                                     "XDG_DATA_HOME=" + Home + "/data",
                                     "XDG_CONFIG_HOME=" + Home + "/config",
                                     "VELMORA_SETTINGS_FILE="};
    if (kStartOdbcSysIni) argv.push_back(std::string("ODBCSYSINI=") + kStartOdbcSysIni);
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
  }

  // Runs the executable with the arguments and waits for it.
  ExeRun RunVelmora(const std::vector<std::string>& args, const RunOptions& o = {}) {
    const std::string pidFile = Dir.File("velmora.pid");
    std::filesystem::remove(pidFile);
    std::vector<std::string> argv = EnvPrefix(o.Env);
    // The shell sets the limit (in 512-byte blocks) and hands its process
    // over to the executable, whose id it leaves in the pid file first.
    std::string script = "echo $$ > '" + pidFile + "'; trap '' XFSZ; ";
    if (o.FileSizeLimit > 0) script += "ulimit -f " + std::to_string((o.FileSizeLimit + 511) / 512) + "; ";
    script += "exec \"$@\"";
    argv.insert(argv.end(), {"/bin/sh", "-c", script, "sh", o.Exe.empty() ? VelmoraExe() : o.Exe});
    argv.insert(argv.end(), args.begin(), args.end());
    std::thread watcher;
    std::atomic<bool> finished{false};
    if (o.Watch) {
      watcher = std::thread([&] {
        int pid = 0;
        while (!finished && pid == 0) {
          std::ifstream in(pidFile);
          if (!(in >> pid)) pid = 0;
          if (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pid > 0) o.Watch(pid);
      });
    }
    TProcessResult p = RunProcess(argv);
    finished = true;
    if (watcher.joinable()) watcher.join();
    ExeRun r{p.ExitStatus, p.Output, p.Errors, {}};
    if (std::filesystem::exists(LogFile)) r.Log = ReadFile(LogFile);
    return r;
  }

  // The bad-record file of a table in the scratch home's documents folder.
  std::string BadFile(const std::string& table) const {
    return Home + "/Documents/Velmora/" + LowerCase(table) + "_bad.csv";
  }
};

}  // namespace velmora::test
