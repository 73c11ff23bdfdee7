#pragma once
//! Failures of the program: an exception that carries the message text the
//! user sees. Wrappers that add context build a new message:
//! context + "\r\n" + the caught message (see WithContext).

#include <stdexcept>
#include <string>

namespace velmora {

//! The ordinary error of the program; its what() is the full message text.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

//! An error that a caller may treat as "the user should act": bad input,
//! a missing file, a value that does not parse. Same message rules.
class EInputError : public Exception {
 public:
  using Exception::Exception;
};

//! A silent abort: stops an operation without any message being shown.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

//! Builds the message of a wrapper: context, "\r\n", then the inner message.
inline std::string WithContext(const std::string& context, const std::exception& inner) {
  return context + "\r\n" + inner.what();
}

}  // namespace velmora
