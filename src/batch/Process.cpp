/*
 * Runs external programs in three ways. RunProcess waits for a program while feeding it input and
 * collecting its output and error text, StartDetached launches one that outlives the caller, and
 * TChildProcess starts one whose output goes to files and lets the caller poll, wait for or signal
 * it. Each one forks, execs in the child and learns whether the exec worked through a
 * close-on-exec report pipe: ReadExecError sees end-of-file on success or the child's errno on
 * failure. TFds owns the parent's descriptors so every error path closes them, and WaitExit turns
 * a wait status into a number.
 */
#include "batch/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "base/Exception.h"

extern char** environ;

namespace velmora {

namespace {

// Closes the descriptors it holds when it goes out of scope.
struct TFds {
  // Room for eight descriptors; RunProcess adds exactly eight, the most of any function here.
  int fd[8];
  int count = 0;
  int Add(int f) { return fd[count++] = f; }
  // Besides closing, the matching slot is cleared and f set to -1, so the destructor never closes
  // the same number again after the system may have reused it.
  void Close(int& f) {
    if (f >= 0) ::close(f);
    for (int i = 0; i < count; ++i)
      if (fd[i] == f) fd[i] = -1;
    f = -1;
  }
  ~TFds() {
    for (int i = 0; i < count; ++i)
      if (fd[i] >= 0) ::close(fd[i]);
  }
};

// The pointers point into argv's strings and stay valid only while argv lives unchanged; the final
// nullptr ends the list for exec.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// Waits for the exec report of a child: EOF means the exec succeeded (the
// pipe is close-on-exec); an int read means it failed with that errno.
int ReadExecError(int fd) {
  int err = 0;
  ssize_t n;
  do {
    n = ::read(fd, &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  // A short read or a read error counts as no error, like end-of-file.
  return n == static_cast<ssize_t>(sizeof err) ? err : 0;
}

int WaitExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program killed by SIGTERM (15) gives 143, like a shell; -1 when waitpid fails for a reason
  // other than EINTR.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// execvp searches PATH for a name without a slash. On failure the errno goes to the report pipe
// and _exit ends the child without running exit handlers or flushing the parent's copied buffers.
[[noreturn]] void ExecOrReport(const std::vector<char*>& args, int reportFd) {
  ::execvp(args[0], args.data());
  int err = errno;
  ssize_t ignored = ::write(reportFd, &err, sizeof err);
  (void)ignored;
  ::_exit(127);
}

}  // namespace

TProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input) {
  if (argv.empty()) throw Exception("Cannot run a program: no program given");
  const std::string& program = argv[0];
  auto fail = [&](int err) { return Exception("Cannot run \"" + program + "\": " + std::strerror(err)); };

  TFds fds;
  int in[2], out[2], err[2], report[2];
  // The input goes through a socket so that a program that exits without
  // reading it gives EPIPE on send (MSG_NOSIGNAL), never a SIGPIPE that
  // would kill the caller.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) throw fail(errno);
  // Each descriptor goes into fds as soon as it exists, so a throw further down closes the earlier
  // ones.
  fds.Add(in[0]), fds.Add(in[1]);
  if (::pipe2(out, O_CLOEXEC) != 0) throw fail(errno);
  fds.Add(out[0]), fds.Add(out[1]);
  if (::pipe2(err, O_CLOEXEC) != 0) throw fail(errno);
  fds.Add(err[0]), fds.Add(err[1]);
  if (::pipe2(report, O_CLOEXEC) != 0) throw fail(errno);
  fds.Add(report[0]), fds.Add(report[1]);

  std::vector<char*> args = ArgvOf(argv);
  pid_t pid = ::fork();
  if (pid < 0) throw fail(errno);
  if (pid == 0) {
    // Descriptors of ours (database sockets, files) must not leak into the program.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::dup2(in[1], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // dup2 leaves the copies on 0, 1 and 2 without close-on-exec, so only those three survive the
    // exec.
    ExecOrReport(args, report[1]);
  }
  // The parent drops the child's ends so that reads see end-of-file once the child is gone;
  // report[1] must be closed before ReadExecError, or that read would never end.
  fds.Close(in[1]);
  fds.Close(out[1]);
  fds.Close(err[1]);
  fds.Close(report[1]);
  // The failed child is reaped before throwing, so no zombie is left.
  if (int e = ReadExecError(report[0])) {
    WaitExit(pid);
    throw fail(e);
  }

  TProcessResult result;
  std::size_t written = 0;
  // With no input, closing our end at once gives the child end-of-file on its standard input.
  if (input.empty()) fds.Close(in[0]);
  // Sending and both reads go through one poll loop, so a child that fills its output pipe while
  // input is still being sent never blocks either side.
  while (in[0] >= 0 || out[0] >= 0 || err[0] >= 0) {
    pollfd p[3];
    int n = 0;
    if (in[0] >= 0) p[n++] = {in[0], POLLOUT, 0};
    if (out[0] >= 0) p[n++] = {out[0], POLLIN, 0};
    if (err[0] >= 0) p[n++] = {err[0], POLLIN, 0};
    if (::poll(p, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (!p[i].revents) continue;
      if (p[i].fd == in[0]) {
        ssize_t w = ::send(in[0], input.data() + written, input.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) written += static_cast<std::size_t>(w);
        // Closing in[0] after the last byte is how the child sees the end of its input; a send
        // error such as EPIPE closes it too and drops the rest of the input.
        if ((w < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) fds.Close(in[0]);
      } else {
        char buf[4096];
        ssize_t r = ::read(p[i].fd, buf, sizeof buf);
        if (r > 0) {
          (p[i].fd == out[0] ? result.Output : result.Errors).append(buf, static_cast<std::size_t>(r));
        } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
          fds.Close(p[i].fd == out[0] ? out[0] : err[0]);
        }
      }
    }
  }
  // The child is only waited for after the loop ends, which normally means both of its outputs
  // reached end-of-file.
  result.ExitStatus = WaitExit(pid);
  return result;
}

void StartDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) throw Exception("Cannot start a program: no program given");
  const std::string& program = argv[0];
  TFds fds;
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) throw Exception("Cannot start \"" + program + "\": " + std::strerror(errno));
  fds.Add(report[0]), fds.Add(report[1]);
  std::vector<char*> args = ArgvOf(argv);

  // Two forks: the middle child ends at once, so the program is adopted by
  // init and never becomes a zombie of ours; setsid detaches it from our
  // terminal and process group.
  pid_t pid = ::fork();
  if (pid < 0) throw Exception("Cannot start \"" + program + "\": " + std::strerror(errno));
  if (pid == 0) {
    ::setsid();
    pid_t grandchild = ::fork();
    // The middle child exits with 0 when the second fork worked and 1 when it failed; the parent
    // learns which through WaitExit.
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    // Standard streams go to /dev/null so the program never writes into our terminal; the spare
    // descriptor is closed only when it is not one of 0-2.
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      if (null > 2) ::close(null);
    }
    ExecOrReport(args, report[1]);
  }
  fds.Close(report[1]);
  // Once the middle child is gone, only the grandchild can hold report[1], so the read below ends
  // at its exec or its failure report, and at once when no grandchild was made.
  int middle = WaitExit(pid);
  int e = ReadExecError(report[0]);
  if (e) throw Exception("Cannot start \"" + program + "\": " + std::strerror(e));
  if (middle != 0) throw Exception("Cannot start \"" + program + "\": fork failed");
}

// ---- TChildProcess

TChildProcess::~TChildProcess() {
  // A program still running gets SIGTERM and is then waited for, so destroying the object blocks
  // until the program ends.
  if (!Running()) return;
  ::kill(Pid_, SIGTERM);
  Wait();
}

void TChildProcess::Start(const std::string& path, const std::vector<std::string>& argv,
                          const std::vector<std::string>& env, const std::string& outFile, const std::string& errFile) {
  if (Running()) throw Exception("Cannot start \"" + path + "\": a program is already running");
  auto fail = [&](const std::string& why) { return Exception("Cannot start \"" + path + "\": " + why); };
  if (argv.empty()) throw fail("no arguments");

  // The environment: ours, with the given variables replacing or adding.
  std::vector<std::string> vars;
  std::map<std::string, std::size_t> where;
  // put keeps the first position of each name and lets a later value replace it, so the given
  // variables override ours; a string without "=" is a name to itself.
  auto put = [&](const std::string& v) {
    std::string name = v.substr(0, v.find('='));
    auto it = where.find(name);
    if (it == where.end()) {
      where[name] = vars.size();
      vars.push_back(v);
    } else {
      vars[it->second] = v;
    }
  };
  for (char** e = environ; e && *e; ++e) put(*e);
  for (const auto& v : env) put(v);
  std::vector<char*> envp;
  // envp points into the strings of vars, which must stay unchanged until execve.
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<char*> args = ArgvOf(argv);

  TFds fds;
  // Opened for appending, with mode 0600 when created, so several runs add to the same files.
  int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (out < 0) throw fail(outFile + ": " + std::strerror(errno));
  fds.Add(out);
  int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (err < 0) throw fail(errFile + ": " + std::strerror(errno));
  fds.Add(err);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) throw fail(std::strerror(errno));
  fds.Add(report[0]), fds.Add(report[1]);

  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) throw fail(std::strerror(errno));
  if (pid == 0) {
    // Async-signal-safe calls only from here on.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The caller may have ended before the request above was made.
    if (::getppid() != parent) ::_exit(127);
    // Stop signals ignored or blocked by the caller must not be inherited.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGINT, &dfl, nullptr);
    ::sigaction(SIGTERM, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    // Standard input reads from /dev/null, so the program never waits for input from our terminal.
    int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(path.c_str(), args.data(), envp.data());
    // execve takes path as given, with no PATH search, unlike RunProcess and StartDetached.
    int e = errno;
    ssize_t ignored = ::write(report[1], &e, sizeof e);
    (void)ignored;
    ::_exit(127);
  }
  fds.Close(report[1]);
  // The failed child is reaped before throwing.
  if (int e = ReadExecError(report[0])) {
    WaitExit(pid);
    throw fail(std::strerror(e));
  }
  // The state changes only after a successful exec, so a Start that throws leaves the object as it
  // was.
  Pid_ = pid;
  Ended_ = false;
  Killed_ = false;
  // Status_ stays -1 until Collect records how the program ended.
  Status_ = -1;
}

void TChildProcess::Collect(int waitStatus) {
  Ended_ = true;
  if (WIFEXITED(waitStatus)) {
    Status_ = WEXITSTATUS(waitStatus);
  } else if (WIFSIGNALED(waitStatus)) {
    // Killed_ tells an end by a signal apart from an exit status above 128.
    Killed_ = true;
    Status_ = 128 + WTERMSIG(waitStatus);
  }
}

bool TChildProcess::Poll() {
  if (!Running()) return true;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(Pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  // 0 from WNOHANG means the child is still running.
  if (r == 0) return false;
  if (r < 0) {
    Ended_ = true;  // not our child any more: nothing to wait for
    return true;
  }
  Collect(status);
  return true;
}

int TChildProcess::Wait() {
  if (!Running()) return Status_;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(Pid_, &status, 0);
  } while (r < 0 && errno == EINTR);
  // On a waitpid failure the child counts as ended, and Status_ keeps its last value.
  if (r < 0)
    Ended_ = true;
  else
    Collect(status);
  return Status_;
}

// False when nothing is running or kill fails.
bool TChildProcess::Signal(int sig) { return Running() && ::kill(Pid_, sig) == 0; }

}  // namespace velmora
