// The executable's run modes and exit statuses, driven as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "VelmoraRun.h"
#include "app/ExitStatus.h"
#include "base/SystemInfo.h"
#include "base/Version.h"
#include "support/TestEnv.h"

namespace velmora {
namespace {

// Runs the executable where no display can be found; its standard output
// and error together, as a person at the terminal reads them.
class VelmoraExe : public test::VelmoraRunFixture {
 protected:
  struct Result {
    int status;
    std::string output;
  };
  Result RunExe(const std::string& args) {
    std::vector<std::string> argv;
    std::istringstream words(args);
    for (std::string w; words >> w;) argv.push_back(w);
    test::RunOptions o;
    o.Env = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
    test::ExeRun r = RunVelmora(argv, o);
    return {r.Status, r.Out + r.Err};
  }
};

TEST_F(VelmoraExe, RunModesAndExitStatuses) {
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
    std::filesystem::remove_all(Home + "/config");
    std::filesystem::remove_all(Home + "/data");
    Result r = RunExe(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
  }
}

TEST_F(VelmoraExe, VersionAndUsageLeaveNoFilesBehind) {
  EXPECT_EQ(RunExe("--version").output, "velmora " + AppVersion() + "\n");
  RunExe("");
  EXPECT_FALSE(std::filesystem::exists(Home + "/config"));
  EXPECT_FALSE(std::filesystem::exists(Home + "/data"));
}

}  // namespace
}  // namespace velmora
