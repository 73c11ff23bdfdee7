#pragma once
// A network link that can fall silent: a TCP forwarder listening in a network
// namespace of its own, reached over a veth pair. Drop() takes the far end of
// the pair down, so that packets to the forwarder vanish without an answer,
// a reset or a close: what a firewall that drops a connection does. (A proxy
// on 127.0.0.1 cannot show this: its own kernel would go on acknowledging.)
//
// Needs root and the "ip" tool; Error() says why a link could not be made.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "batch/Process.h"

namespace velmora::test {

class DroppableLink {
 public:
  // Forwards connections made to Address():Port() to host:port (reached from
  // this process's own namespace).
  DroppableLink(const std::string& host, int port) : Host_(host), Target_(port) {
    static std::atomic<int> made{0};
    const int pid = ::getpid(), n = made++ % 8;
    const std::string id = std::to_string(pid) + std::to_string(n);
    Ns_ = "velmora-drop-" + id;
    Near_ = "vdr" + id + "h";
    Far_ = "vdr" + id + "n";
    // A /30 of its own per process and link: 10.213.<a>.<b>.
    const std::string net = "10.213." + std::to_string(pid % 256) + ".";
    const int base = (pid / 256 % 8 * 8 + n) * 4;
    const std::string nearAddr = net + std::to_string(base + 1);
    Address_ = net + std::to_string(base + 2);
    for (const auto& cmd : std::vector<std::vector<std::string>>{
             {"ip", "netns", "add", Ns_},
             {"ip", "link", "add", Near_, "type", "veth", "peer", "name", Far_, "netns", Ns_},
             {"ip", "addr", "add", nearAddr + "/30", "dev", Near_},
             {"ip", "link", "set", Near_, "up"},
             {"ip", "netns", "exec", Ns_, "ip", "addr", "add", Address_ + "/30", "dev", Far_},
             {"ip", "netns", "exec", Ns_, "ip", "link", "set", Far_, "up"}}) {
      TProcessResult p = RunProcess(cmd);
      if (p.ExitStatus != 0) {
        Error_ = "cannot make a network namespace (" + cmd[1] + " " + cmd[2] + "): " + p.Errors + p.Output;
        return;
      }
    }
    Listener_ = ListenInNamespace();
    if (Listener_ < 0) return;
    Thread_ = std::thread([this] { Loop(); });
  }
  ~DroppableLink() {
    Stop_ = true;
    if (Thread_.joinable()) Thread_.join();
    RunProcess({"ip", "link", "del", Near_});
    RunProcess({"ip", "netns", "del", Ns_});
  }
  DroppableLink(const DroppableLink&) = delete;
  DroppableLink& operator=(const DroppableLink&) = delete;

  const std::string& Error() const { return Error_; }
  const std::string& Address() const { return Address_; }
  int Port() const { return Port_; }
  int Connections() const { return Accepted_; }
  // From now on nothing gets through in either direction, and nobody is told.
  void Drop() { RunProcess({"ip", "netns", "exec", Ns_, "ip", "link", "set", Far_, "down"}); }

 private:
  std::string Host_, Ns_, Near_, Far_, Address_, Error_;
  int Target_, Port_ = 0, Listener_ = -1;
  std::atomic<bool> Stop_{false};
  std::atomic<int> Accepted_{0};
  std::thread Thread_;
  std::vector<std::pair<int, int>> Pairs_;  // client (in the namespace), server

  // The listening socket is made in the namespace (by a thread that enters it
  // and leaves again); sockets keep the namespace they were made in.
  int ListenInNamespace() {
    int fd = -1;
    std::string why;
    std::thread([&] {
      int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
      int ns = ::open(("/var/run/netns/" + Ns_).c_str(), O_RDONLY | O_CLOEXEC);
      if (home < 0 || ns < 0 || ::setns(ns, CLONE_NEWNET) != 0) {
        why = "cannot enter the namespace";
      } else {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, Address_.c_str(), &a.sin_addr);
        socklen_t len = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
          why = "cannot listen in the namespace";
          if (fd >= 0) ::close(fd);
          fd = -1;
        } else {
          Port_ = ntohs(a.sin_port);
        }
        if (::setns(home, CLONE_NEWNET) != 0) why = "cannot leave the namespace";
      }
      if (home >= 0) ::close(home);
      if (ns >= 0) ::close(ns);
    }).join();
    if (!why.empty()) Error_ = why;
    return fd;
  }

  void Loop() {
    std::vector<char> buf(1 << 16);
    while (!Stop_) {
      std::vector<pollfd> fds{{Listener_, POLLIN, 0}};
      for (auto [c, s] : Pairs_) {
        fds.push_back({c, POLLIN, 0});
        fds.push_back({s, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      if (fds[0].revents & POLLIN) Accept();
      for (std::size_t k = 1; k < fds.size(); ++k) {
        if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        auto& pair = Pairs_[(k - 1) / 2];
        if (pair.first < 0) continue;
        int from = fds[k].fd, to = from == pair.first ? pair.second : pair.first;
        ssize_t n = ::read(from, buf.data(), buf.size());
        if (n <= 0 || !WriteAll(to, buf.data(), static_cast<std::size_t>(n))) {
          ::close(pair.first);
          ::close(pair.second);
          pair = {-1, -1};
        }
      }
      std::erase_if(Pairs_, [](const auto& p) { return p.first < 0; });
    }
    for (auto [c, s] : Pairs_) {
      ::close(c);
      ::close(s);
    }
    ::close(Listener_);
  }
  void Accept() {
    int c = ::accept4(Listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(Target_));
    ::inet_pton(AF_INET, Host_.c_str(), &a.sin_addr);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(c);
      ::close(s);
      return;
    }
    ++Accepted_;
    Pairs_.push_back({c, s});
  }
  // A write that would wait for a peer that is gone gives up after a while,
  // so that the forwarder (and the test's end) never hangs on it.
  static bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
      pollfd w{fd, POLLOUT, 0};
      if (::poll(&w, 1, 5000) <= 0) return false;
      ssize_t k = ::send(fd, p, n, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (k <= 0) return false;
      p += k;
      n -= static_cast<std::size_t>(k);
    }
    return true;
  }
};

}  // namespace velmora::test
