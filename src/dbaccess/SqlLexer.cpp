/*
 * Finds where a quoted or commented span that starts at a given position ends, using the standard
 * quote and comment rules plus those the dialect switches on. In quotes, a doubled closing
 * character stands for one character. Comments and dollar quotes scan for their closing text. An
 * unterminated span runs to the end of the text and sets unclosed.
 */
#include "dbaccess/SqlLexer.h"

#include <string>

namespace velmora {

namespace {
// Bytes with the top bit set count as identifier characters, so UTF-8 names are taken whole.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c & 0x80); }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// Text quoted by q, with a doubled q standing for one; returns the position after the close.
std::size_t SkipDoubled(std::string_view t, std::size_t pos, char close, bool* unclosed) {
  for (std::size_t i = pos + 1; i < t.size(); ++i) {
    if (t[i] == close) {
      if (i + 1 < t.size() && t[i + 1] == close) {
        ++i;
        continue;
      }
      return i + 1;
    }
  }
  if (unclosed) *unclosed = true;
  return t.size();
}
}  // namespace

std::size_t SkipQuotedOrComment(std::string_view t, std::size_t pos, const TSqlDialect& d, bool* unclosed) {
  if (unclosed) *unclosed = false;
  if (pos >= t.size()) return pos;
  char c = t[pos];
  char next = pos + 1 < t.size() ? t[pos + 1] : '\0';
  if (c == '\'') return SkipDoubled(t, pos, '\'', unclosed);
  if (c == '"') return SkipDoubled(t, pos, '"', unclosed);
  if (c == '[' && d.BracketIdentifiers) return SkipDoubled(t, pos, ']', unclosed);
  if (c == '`' && d.BacktickIdentifiers) return SkipDoubled(t, pos, '`', unclosed);
  if (c == '-' && next == '-') {
    std::size_t end = t.find('\n', pos);
    // Stops at the newline without taking it, so the splitter still sees the line break.
    return end == std::string_view::npos ? t.size() : end;
  }
  if (c == '/' && next == '*') {
    int depth = 1;
    for (std::size_t i = pos + 2; i + 1 < t.size() + 1; ++i) {
      if (i + 1 < t.size() && t[i] == '*' && t[i + 1] == '/') {
        if (--depth == 0) return i + 2;
        ++i;
      } else if (d.NestedComments && i + 1 < t.size() && t[i] == '/' && t[i + 1] == '*') {
        ++depth;
        ++i;
      }
    }
    if (unclosed) *unclosed = true;
    return t.size();
  }
  if (c == '$' && d.DollarQuotes && !(pos > 0 && IsIdentChar(t[pos - 1]))) {
    // $$ or $tag$ where tag is an identifier (so $1, a parameter, is not one).
    std::size_t i = pos + 1;
    // "$1" returns pos because a digit cannot start a tag; "$fn$ x $fn$" returns the position just
    // after the second "$fn$".
    if (i < t.size() && t[i] != '$') {
      if (!IsIdentStart(t[i])) return pos;
      while (i < t.size() && IsIdentChar(t[i]) && t[i] != '$') ++i;
      if (i >= t.size() || t[i] != '$') return pos;
    }
    std::string tag(t.substr(pos, i - pos + 1));
    std::size_t end = t.find(tag, i + 1);
    if (end == std::string_view::npos) {
      if (unclosed) *unclosed = true;
      return t.size();
    }
    return end + tag.size();
  }
  return pos;
}

}  // namespace velmora
