#pragma once
//! Shell words as run scripts and cron entries hold them. Pure functions,
//! thread-safe.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

//! The text as one POSIX shell word: in single quotes, each embedded single
//! quote written as '\'' . Any byte string survives, blanks, "$", "\", "`",
//! "*" and non-ASCII included (a NUL byte cannot reach a program at all).
std::string ShellQuote(std::string_view text);

//! One word of a command line read back by ShellSplit.
struct TShellWord {
  std::string Text;     //!< the word with its quoting removed
  bool Quoted = false;  //!< true when any part of it was quoted or escaped
};

//! Splits a one-line shell command into words the way sh would for plain
//! words, single quotes, double quotes (with "\" before $ ` " \) and "\"
//! outside quotes. Operators (";", "&&", redirections) come back as unquoted
//! words; expansions are not performed. std::nullopt for an unterminated quote.
std::optional<std::vector<TShellWord>> ShellSplit(std::string_view command);

//! True when the word can stand for itself in sh without quotes
//! (letters, digits and _ . / = : , + @ - only; not empty).
bool IsPlainShellWord(std::string_view word);

}  // namespace velmora
