#pragma once
// Sets an environment variable for the life of the object and restores the
// old value (or its absence) afterwards.

#include <cstdlib>
#include <optional>
#include <string>

namespace velmora::test {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : Name_(name) {
    if (const char* old = std::getenv(name)) Old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (Old_)
      ::setenv(Name_.c_str(), Old_->c_str(), 1);
    else
      ::unsetenv(Name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string Name_;
  std::optional<std::string> Old_;
};

}  // namespace velmora::test
