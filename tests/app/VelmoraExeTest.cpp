// The executable's run modes and exit statuses, driven as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ExitStatus.h"
#include "base/SystemInfo.h"
#include "base/Version.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

struct Result {
  int status;
  std::string output;
};

// Runs the executable with its per-user folders in a scratch folder.
Result RunExe(const test::ScopedTempDir& home, const std::string& args) {
  std::string env = "DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= HOME='" + home.Path() + "' XDG_CONFIG_HOME='" + home.Path() + "/config' XDG_DATA_HOME='" +
                    home.Path() + "/data' VELMORA_SETTINGS_FILE= ";
  Result r{-1, {}};
  r.output = RunCommand(env + "'" + test::VelmoraExe() + "' " + args, home.Path(), &r.status);
  return r;
}

TEST(VelmoraExe, RunModesAndExitStatuses) {
  struct Case {
    const char* args;
    int status;
    const char* output;
  };
  const Case cases[] = {
      {"", kExitUsage, "Usage: velmora"},
#ifdef VELMORA_TEST_WITH_GUI
      // The window side is built, but there is no display to open it on.
      {"", kExitUsage, "velmora: no display found"},
#endif
      {"--help", kExitOk, "Exit statuses:"},
      {"--version", kExitOk, "velmora "},
      // Any other argument selects the command-line run; with nothing to log
      // on to it fails, and says so, with status 1.
      {"session=x.uld", kExitFailed, "velmora: "},
      {"anything", kExitFailed, "velmora: "},
      {"dest_kind=postgresql session=x.uld", kExitFailed, "velmora: "},
      {"source_kind=oracle session=x.uld", kExitUsage, "Unknown database kind \"oracle\" in argument source_kind"},
  };
  for (const Case& c : cases) {
    test::ScopedTempDir home;
    Result r = RunExe(home, c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
  }
}

TEST(VelmoraExe, VersionAndUsageLeaveNoFilesBehind) {
  test::ScopedTempDir home;
  EXPECT_EQ(RunExe(home, "--version").output, "velmora " + AppVersion() + "\n");
  RunExe(home, "");
  EXPECT_FALSE(std::filesystem::exists(home.Path() + "/config"));
  EXPECT_FALSE(std::filesystem::exists(home.Path() + "/data"));
}

}  // namespace
}  // namespace velmora
