/*
 * Converts between text and POSIX shell words. ShellQuote wraps any text as one single-quoted
 * word, and IsPlainShellWord tells whether a word can go unquoted. ShellSplit reads a one-line
 * command back into words with their quoting removed, or returns std::nullopt instead of a partial
 * list when a quote or a trailing backslash is left open.
 */
#include "batch/ShellText.h"

namespace velmora {

std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // A single-quoted word cannot hold a single quote, so each one closes the quote, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

bool IsPlainShellWord(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::string_view("_./=:,+@-").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

std::optional<std::vector<TShellWord>> ShellSplit(std::string_view command) {
  std::vector<TShellWord> words;
  TShellWord word;
  bool inWord = false;
  std::size_t i = 0;
  while (i < command.size()) {
    char c = command[i];
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(std::move(word));
      word = {};
      inWord = false;
      ++i;
      continue;
    }
    // This is set before the quote branches so that an empty quoted word such as '' still yields a
    // word, with empty text and Quoted true.
    inWord = true;
    if (c == '\'') {
      std::size_t end = command.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word.Text.append(command.substr(i + 1, end - i - 1));
      word.Quoted = true;
      i = end + 1;
    } else if (c == '"') {
      ++i;
      for (;;) {
        if (i >= command.size()) return std::nullopt;
        char d = command[i];
        if (d == '"') break;
        if (d == '\\' && i + 1 < command.size() &&
            std::string_view("$`\"\\").find(command[i + 1]) != std::string_view::npos) {
          word.Text += command[i + 1];
          i += 2;
        } else {
          word.Text += d;
          ++i;
        }
      }
      word.Quoted = true;
      ++i;
    } else if (c == '\\') {
      // A backslash as the last character has nothing to escape, and it is reported like an
      // unterminated quote.
      if (i + 1 >= command.size()) return std::nullopt;
      word.Text += command[i + 1];
      word.Quoted = true;
      i += 2;
    } else {
      word.Text += c;
      ++i;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace velmora
