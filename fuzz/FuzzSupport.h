#pragma once
// Shared pieces of the fuzz targets: a scratch file per process, and a check
// that stops the run with a message when a property does not hold (libFuzzer
// then keeps the input that broke it).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::fuzz {

// A folder of this process's own, on tmpfs when there is one: INI writes sync
// every file, which costs nothing there.
inline const std::string& ScratchDir() {
  // Never destroyed: the clean-up at exit still needs the name.
  static const std::string* dir = [] {
    std::string base = "/dev/shm";
    std::error_code ec;
    if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0)
      base = std::filesystem::temp_directory_path().string();
    auto* d = new std::string(base + "/velmora-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(*d);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchDir(), ignored);
    });
    return d;
  }();
  return *dir;
}

inline std::string ScratchFile(const std::string& name) { return ScratchDir() + "/" + name; }

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

[[noreturn]] inline void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "FUZZ PROPERTY FAILED: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// Escapes bytes for a readable failure message.
inline std::string Show(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out + "\"";
}

// Splits the input at NUL bytes or line feeds (a list of texts from one input).
inline std::vector<std::string> SplitInput(std::string_view data, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= data.size(); ++i) {
    if (i == data.size() || data[i] == sep) {
      parts.emplace_back(data.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace velmora::fuzz

#define FUZZ_CHECK(cond, detail)                         \
  do {                                                   \
    if (!(cond)) ::velmora::fuzz::Fail(#cond, (detail)); \
  } while (0)
