#pragma once
// Shared fixtures of the tests: a scratch folder, the test PostgreSQL server
// that scripts/pg-test-server starts, and paths into the source and build trees.

#include <gtest/gtest.h>

#include <string>

namespace velmora::test {

// The test PostgreSQL server's settings (VELMORA_PG_* from scripts/pg-test-server).
struct PgParams {
  std::string host, port, user, password, database;
};
PgParams TestPg();
// True when the server answers. When it does not: a test fails under
// VELMORA_REQUIRE_PG=1 (CI), else it is skipped with the reason.
bool PgAvailable(std::string* why = nullptr);

// Skips (or fails, under VELMORA_REQUIRE_PG=1) a test that needs the server.
#define VELMORA_REQUIRE_PG()                                                            \
  do {                                                                                  \
    std::string why_;                                                                   \
    if (!::velmora::test::PgAvailable(&why_)) {                                         \
      if (::velmora::test::PgRequired()) FAIL() << "PostgreSQL test server: " << why_;  \
      GTEST_SKIP() << "PostgreSQL test server not running (scripts/pg-test-server start): " << why_; \
    }                                                                                   \
  } while (0)
bool PgRequired();

// A fresh folder under the system temp folder, removed with its content.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::string& Path() const { return Path_; }
  // Path + "/" + name.
  std::string File(const std::string& name) const { return Path_ + "/" + name; }

 private:
  std::string Path_;
};

// Whole-file helpers for assertions.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

inline std::string SourceDir() { return VELMORA_SOURCE_DIR; }
inline std::string BinaryDir() { return VELMORA_BINARY_DIR; }
inline std::string VelmoraExe() { return VELMORA_EXE; }

}  // namespace velmora::test
