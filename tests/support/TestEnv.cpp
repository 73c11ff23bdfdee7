/*
 * Gives the tests their environment: Postgres connection settings taken from environment variables
 * with defaults, a one-time check that something listens on that address, a scratch folder that is
 * removed when its object goes away, and whole-file reads and writes in binary mode.
 */
#include "support/TestEnv.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora::test {

namespace {
std::string Env(const char* name, const char* def) {
  const char* v = std::getenv(name);
  // A variable that is set but empty counts as unset.
  return (v && *v) ? v : def;
}
}  // namespace

PgParams TestPg() {
  return {Env("VELMORA_PG_HOST", "127.0.0.1"), Env("VELMORA_PG_PORT", "54329"), Env("VELMORA_PG_USER", "velmora"),
          Env("VELMORA_PG_PASSWORD", "velmora"), Env("VELMORA_PG_DATABASE", "velmora_test")};
}

bool PgRequired() { return Env("VELMORA_REQUIRE_PG", "0") == "1"; }

bool PgAvailable(std::string* why) {
  // The probe runs once per process; later calls return the cached result and reason, and only the
  // first address getaddrinfo returns is tried.
  static int cached = -1;
  static std::string reason;
  if (cached < 0) {
    PgParams pg = TestPg();
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    cached = 0;
    if (getaddrinfo(pg.host.c_str(), pg.port.c_str(), &hints, &res) == 0 && res) {
      int fd = socket(res->ai_family, res->ai_socktype, res->ai_protocol);
      if (fd >= 0 && connect(fd, res->ai_addr, res->ai_addrlen) == 0) cached = 1;
      if (fd >= 0) close(fd);
      freeaddrinfo(res);
    }
    // The reason is set only when the probe fails, so it stays empty on success.
    if (!cached) reason = "nothing listens on " + pg.host + ":" + pg.port;
  }
  if (why) *why = reason;
  return cached == 1;
}

ScopedTempDir::ScopedTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer with the created folder's name.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  Path_ = tmpl;
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(Path_, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened yields an empty string.
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  // trunc replaces any earlier contents; binary mode writes the bytes with no newline translation.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace velmora::test
