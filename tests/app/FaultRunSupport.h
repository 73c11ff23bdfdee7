#pragma once
// What the fault and resume tests of the real executable share: runs in a
// scratch home (optionally under a file-size limit, or killed mid-run), a
// private PostgreSQL server that a test may stop hard, a TCP proxy on
// 127.0.0.1 whose connections a test can cut, and readers of SQLite files,
// PostgreSQL tables, logs and bad-record files.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VelmoraRun.h"
#include "base/TextUtils.h"
#include "batch/Process.h"
#include "support/TestEnv.h"

namespace velmora::test {

// The result of a run, as every run of the executable gives it.
using FaultRunResult = ExeRun;

// A port on 127.0.0.1 that nothing listens on right now.
inline int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

inline std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// psql on a server; the answer unaligned, without headers.
inline TProcessResult Psql(const PgParams& pg, const std::string& sql) {
  return RunProcess({"/usr/bin/env", "PGPASSWORD=" + pg.password, "psql", "-X", "-q", "-A", "-t", "-v",
                     "ON_ERROR_STOP=1", "-h", pg.host, "-p", pg.port, "-U", pg.user, "-d", pg.database, "-c", sql});
}

inline std::string PgValue(const PgParams& pg, const std::string& sql) {
  TProcessResult p = Psql(pg, sql);
  EXPECT_EQ(p.ExitStatus, 0) << sql << "\n" << p.Errors;
  return Trimmed(p.Output);
}

inline std::string SqliteValue(const std::string& file, const std::string& sql) {
  TProcessResult p = RunProcess({"sqlite3", "-cmd", ".timeout 5000", file, sql});
  EXPECT_EQ(p.ExitStatus, 0) << sql << "\n" << p.Errors;
  return Trimmed(p.Output);
}

// The lines of a file (a missing file has none).
inline std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A PostgreSQL server of the test's own (scripts/pg-test-server on a free
// port and folder), which the test may stop hard and start again. Commits
// are made durable before they are answered, so that a server stopped hard
// keeps exactly what it confirmed.
class PrivatePgServer {
 public:
  PrivatePgServer()
      : Dir_("/tmp/velmora-faults-pg-" + std::to_string(::getpid()) + "-" + std::to_string(Counter()++)),
        Port_(std::to_string(FreePort())) {
    Params_ = {"127.0.0.1", Port_, "velmora", "velmora", "velmora_test"};
  }
  ~PrivatePgServer() {
    Script("kill");
    std::error_code ec;
    std::filesystem::remove_all(Dir_, ec);
  }
  PrivatePgServer(const PrivatePgServer&) = delete;
  PrivatePgServer& operator=(const PrivatePgServer&) = delete;

  // Starts the server (initialised on first start); empty, else why not.
  std::string Start() {
    TProcessResult p = Script("start");
    if (p.ExitStatus != 0) return p.Errors.empty() ? p.Output : p.Errors;
    if (!Configured_) {
      Configured_ = true;
      TProcessResult c = Psql(Params_, "alter system set synchronous_commit = on");
      if (c.ExitStatus != 0) return c.Errors;
      Psql(Params_, "select pg_reload_conf()");
    }
    return {};
  }
  // Immediate shutdown: what a crash of the server does to its clients.
  void Kill() { Script("kill"); }
  const PgParams& Params() const { return Params_; }

 private:
  std::string Dir_, Port_;
  PgParams Params_;
  bool Configured_ = false;
  static int& Counter() {
    static int n = 0;
    return n;
  }
  TProcessResult Script(const std::string& what) {
    return RunProcess({"/usr/bin/env", "VELMORA_PG_DIR=" + Dir_, "VELMORA_PG_PORT=" + Port_,
                       SourceDir() + "/scripts/pg-test-server", what});
  }
};

// Forwards connections from a port on 127.0.0.1 to a server; Cut() closes
// every connection and the listener at once, as a dropped network would.
class CuttableProxy {
 public:
  CuttableProxy(const std::string& host, int targetPort) : Host_(host), Target_(targetPort) {
    Listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(Listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(Listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(Listener_, 16);
    ::getsockname(Listener_, reinterpret_cast<sockaddr*>(&a), &len);
    Port_ = ntohs(a.sin_port);
    Thread_ = std::thread([this] { Loop(); });
  }
  ~CuttableProxy() {
    Cut();
    if (Thread_.joinable()) Thread_.join();
  }
  int Port() const { return Port_; }
  void Cut() { Cut_ = true; }
  int Connections() const { return Accepted_; }

 private:
  std::string Host_;
  int Target_, Port_ = 0, Listener_ = -1;
  std::atomic<bool> Cut_{false};
  std::atomic<int> Accepted_{0};
  std::thread Thread_;
  std::vector<std::pair<int, int>> Pairs_;  // client, server

  void Loop() {
    std::vector<char> buf(1 << 16);
    while (!Cut_) {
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
      ::shutdown(c, SHUT_RDWR);
      ::close(c);
      ::close(s);
    }
    Pairs_.clear();
    ::close(Listener_);
  }
  void Accept() {
    int c = ::accept(Listener_, nullptr, nullptr);
    if (c < 0) return;
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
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
  static bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
      ssize_t w = ::write(fd, p, n);
      if (w <= 0) return false;
      p += w;
      n -= static_cast<std::size_t>(w);
    }
    return true;
  }
};

// Runs the executable in a scratch home (VelmoraRun.h), under a file-size
// limit or watched mid-run when a test asks.
class FaultFixture : public VelmoraRunFixture {
 protected:
  FaultRunResult Velmora(const std::vector<std::string>& args, const RunOptions& o = {}) { return RunVelmora(args, o); }

  // The bad-record file's data lines (the byte-order mark dropped).
  std::vector<std::string> BadLines(const std::string& table) const {
    std::vector<std::string> lines = FileLines(BadFile(table));
    if (!lines.empty() && lines[0].rfind("\xEF\xBB\xBF", 0) == 0) lines[0].erase(0, 3);
    return lines;
  }

  // Polls until check() holds or about `seconds` passed; true when it held.
  static bool WaitFor(const std::function<bool()>& check, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < until) {
      if (check()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  static std::string SqliteSection(const std::string& name, const std::string& file) {
    return "[" + name + "]\nDBType=SQLite\nDatabase=" + file + "\n";
  }
  static std::string PgSection(const std::string& name, const PgParams& pg) {
    return "[" + name + "]\nDBType=PostgreSQL\nServer=" + pg.host + "\nPort=" + pg.port + "\nDatabase=" + pg.database +
           "\nUsername=" + pg.user + "\nPassword=" + pg.password + "\n";
  }
  // A table set copied table by table into a schema, each target created
  // when missing. loadType: "Append" or "Replace".
  static std::string TableSet(const std::vector<std::string>& tables, const std::string& destSchema,
                              const std::string& loadType, int errorsToAllow = 50) {
    std::string maps;
    for (const std::string& t : tables) maps += (maps.empty() ? "" : "|") + std::string("-1;") + t + ";To Be Created";
    std::string list;
    for (const std::string& t : tables) list += (list.empty() ? "" : ",") + t;
    return "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=main\n"
           "SelectedItems=" +
           list + "\nDestSchema=" + destSchema + "\nLoadType=" + loadType + "\nTableMaps=" + maps +
           "\nErrorsToAllow=" + std::to_string(errorsToAllow) + "\n";
  }
};

// Makes a SQLite file of tables (name, rows): ID 1..rows, a text and an
// amount, in one transaction; extra SQL runs in the same transaction.
inline void MakeSqliteSource(const std::string& file, const std::vector<std::pair<std::string, int>>& tables,
                             const std::string& extra = {}) {
  std::string sql = "begin;";
  for (const auto& [t, rows] : tables)
    sql += "create table " + t + " (ID integer primary key, NAME varchar(40), AMOUNT decimal(12,2));" + "insert into " +
           t + " with recursive n(i) as (select 1 union all select i + 1 from n where i < " + std::to_string(rows) +
           ") select i, 'name ' || i, i * 1.25 from n;";
  sql += extra + "commit;";
  TProcessResult p = RunProcess({"sqlite3", file, sql});
  ASSERT_EQ(p.ExitStatus, 0) << p.Errors;
}

}  // namespace velmora::test
