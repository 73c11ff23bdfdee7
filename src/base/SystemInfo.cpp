/*
 * Reports the program version, the operating system and locale facts, runs shell commands and
 * probes local TCP ports. The locale functions read the environment's locale through a private
 * locale object, so the process-wide locale stays unchanged. RunCommand spawns a shell with its
 * output and error streams joined on one pipe, reads the pipe to its end and then reaps the child.
 * IsPortListening uses a non-blocking connect bounded by poll.
 */
#include "base/SystemInfo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/Exception.h"
#include "base/Version.h"

extern char** environ;

namespace velmora {

namespace {

// The process's locale for one category, as the environment selects it,
// without touching the global locale of the process.
class ScopedLocale {
 public:
  // The empty name takes the locale from the environment. If that locale cannot be loaded, the "C"
  // locale is used, and if even that fails, Info returns empty text.
  explicit ScopedLocale(int mask) {
    Locale_ = ::newlocale(mask, "", static_cast<locale_t>(nullptr));
    if (!Locale_) Locale_ = ::newlocale(mask, "C", static_cast<locale_t>(nullptr));
  }
  ~ScopedLocale() {
    if (Locale_) ::freelocale(Locale_);
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  std::string Info(nl_item item) const {
    if (!Locale_) return {};
    // nl_langinfo_l queries this locale object rather than the global one, so no setlocale call is
    // needed.
    const char* s = ::nl_langinfo_l(item, Locale_);
    return s ? s : "";
  }

 private:
  locale_t Locale_ = nullptr;
};

std::string LocaleNameFromEnvironment(const char* category) {
  // Same precedence as POSIX: LC_ALL wins over the category variable, which wins over LANG. For
  // example, LC_ALL unset and LC_MESSAGES=de_DE.UTF-8 gives "de_DE.UTF-8".
  for (const char* name : {"LC_ALL", category, "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return "C";
}

}  // namespace

std::string AppVersion() {
  utsname u{};
  std::string machine = ::uname(&u) == 0 ? u.machine : "unknown";
  return VersionText() + " (" + machine + ")";
}

std::string OperatingSystemText() {
  utsname u{};
  if (::uname(&u) != 0) return "Unknown operating system";
  return std::string(u.sysname) + " " + u.release + " " + u.version + " " + u.machine;
}

std::string SystemLanguageName() {
  ScopedLocale loc(LC_ALL_MASK);
  // These identification items come from the locale's own data. They are empty for a locale that
  // does not name its language, and the function then falls back to the environment's locale name.
  std::string language = loc.Info(_NL_IDENTIFICATION_LANGUAGE);
  std::string territory = loc.Info(_NL_IDENTIFICATION_TERRITORY);
  if (language.empty()) return LocaleNameFromEnvironment("LC_MESSAGES");
  return territory.empty() ? language : language + " (" + territory + ")";
}

std::string DecimalSeparator() {
  ScopedLocale loc(LC_NUMERIC_MASK);
  std::string radix = loc.Info(RADIXCHAR);
  // An empty radix is treated as the usual ".".
  return radix.empty() ? "." : radix;
}

char DecimalSeparatorChar() {
  std::string radix = DecimalSeparator();
  return radix.size() == 1 ? radix[0] : '.';
}

std::string RunCommand(const std::string& command, const std::string& folder, int* exitStatus) {
  auto fail = [&](int err) -> std::string { throw Exception("Cannot run \"" + command + "\": " + std::strerror(err)); };
  int fds[2];
  // Both ends are close-on-exec. dup2 onto descriptors 1 and 2 clears that flag on the copies
  // only, so the child keeps just its standard streams.
  if (::pipe2(fds, O_CLOEXEC) != 0) fail(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    fail(rc);
  }
  std::string output;
  char buf[4096];
  while (true) {
    // The pipe is drained before waitpid, so a child that writes more than the pipe holds does not
    // block forever waiting for a reader.
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    output.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  // Retries only when interrupted by a signal. Any other failure leaves status at 0, which then
  // reads as exit status 0.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by signal 9 reports 137 (128 + 9).
  if (exitStatus) *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return output;
}

bool IsPortListening(int port, int timeoutMs) {
  // Ports outside 1..65535 cannot be connected to and are rejected without opening a socket.
  if (port <= 0 || port > 65535) return false;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool listening = false;
  // A non-blocking connect to loopback may succeed at once. Otherwise EINPROGRESS means the
  // outcome is known only when the socket becomes writable.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    listening = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, timeoutMs) == 1) {
      int err = 0;
      socklen_t len = sizeof err;
      // Writability also signals a failed connect, so SO_ERROR decides. A refused port yields a
      // non-zero err.
      listening = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
  }
  ::close(fd);
  return listening;
}

}  // namespace velmora
