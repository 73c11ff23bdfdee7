#pragma once
//! A PCRE2 pattern compiled once (JIT-compiled where the library supports it)
//! and matched from any thread: the compiled code is read-only after
//! construction and each thread matches with its own match data.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

class TRegexPattern {
 public:
  //! Compiles the pattern (8-bit code units, no UTF mode: dates are ASCII and
  //! any other byte simply does not match a digit or a blank). Throws
  //! Exception "Invalid regular expression '<pattern>' at offset N: <reason>".
  explicit TRegexPattern(const std::string& pattern);
  ~TRegexPattern();
  TRegexPattern(const TRegexPattern&) = delete;
  TRegexPattern& operator=(const TRegexPattern&) = delete;

  //! True when the pattern matches somewhere in the text (anchors are the
  //! pattern's own).
  bool Matches(std::string_view text) const;
  //! Finds the leftmost match; false when there is none.
  bool Search(std::string_view text, std::size_t& begin, std::size_t& end) const;
  const std::string& Pattern() const { return Pattern_; }

 private:
  std::string Pattern_;
  void* Code_ = nullptr;  // pcre2_code_8*
};

}  // namespace velmora
