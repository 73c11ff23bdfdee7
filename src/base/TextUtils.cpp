/*
 * Text helpers over UTF-8 byte strings: trimming, case-insensitive comparison and search,
 * splitting and joining, argument "name=value" parsing, quoting of lists, hex output and integer
 * parsing. Case folding and comparison act on ASCII letters only and leave other bytes as they
 * are, so multibyte characters pass through unchanged. Character counts and character-based cuts
 * skip UTF-8 continuation bytes, whereas searches, splits and replacements work on bytes.
 * ListToText and TextToList form a pair whose quoting rules let a list survive a round trip.
 */
#include "base/TextUtils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace velmora {

namespace {

// Only A–Z and a–z change. Bytes of multibyte UTF-8 sequences lie above 0x7F and are never
// altered.
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A UTF-8 continuation byte has the bit pattern 10xxxxxx, i.e. 0x80..0xBF.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset of the start of the n-th character (n counted from 0); the text
// size when the text has fewer characters.
std::size_t OffsetOfChar(std::string_view text, std::size_t n) {
  // Each step passes one lead byte and its continuation bytes. For "aéb" (bytes a, C3, A9, b) and
  // n=2, i moves 0→1→3 and returns 3, the offset of 'b'.
  std::size_t i = 0;
  while (i < text.size() && n > 0) {
    ++i;
    while (i < text.size() && IsContinuation(static_cast<unsigned char>(text[i]))) ++i;
    --n;
  }
  return i;
}

std::string FirstChars(std::string_view text, std::size_t count) {
  return std::string(text.substr(0, OffsetOfChar(text, count)));
}

std::string LastChars(std::string_view text, std::size_t count) {
  // Takes the tail by skipping total − count characters from the start. For a 5-character text and
  // count 2, the cut starts at character 3.
  std::size_t total = CharCount(text);
  if (count >= total) return std::string(text);
  return std::string(text.substr(OffsetOfChar(text, total - count)));
}

std::size_t FindText(std::string_view text, std::string_view part) {
  // An empty part counts as found at position 0, so ContainsText(x, "") is true.
  if (part.empty()) return 0;
  if (part.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    // Compares each window with ASCII case folding; it is a linear scan with no skip table.
    if (SameText(text.substr(i, part.size()), part)) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string TrimLeft(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && IsBlankOrControl(text[b])) ++b;
  return std::string(text.substr(b));
}

std::string TrimRight(std::string_view text) {
  std::size_t e = text.size();
  while (e > 0 && IsBlankOrControl(text[e - 1])) --e;
  return std::string(text.substr(0, e));
}

std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlankOrControl(text[b])) ++b;
  while (e > b && IsBlankOrControl(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

std::string LowerCase(std::string_view text) {
  std::string s(text);
  std::transform(s.begin(), s.end(), s.begin(), LowerChar);
  return s;
}

std::string UpperCase(std::string_view text) {
  std::string s(text);
  std::transform(s.begin(), s.end(), s.begin(), UpperChar);
  return s;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  }
  return true;
}

std::string CmdArgumentName(std::string_view argument) {
  std::size_t eq = argument.find('=');
  // "  Port = 5" gives "port". A text without '=' gives empty text.
  return eq == std::string_view::npos ? std::string() : LowerCase(Trim(argument.substr(0, eq)));
}

std::string CmdArgumentValue(std::string_view argument) {
  std::size_t eq = argument.find('=');
  if (eq == std::string_view::npos) return {};
  std::string v = Trim(argument.substr(eq + 1));
  // Strips exactly one enclosing pair of double quotes: `x="a b"` gives `a b`, while
  // CmdArgumentText keeps `"a b"`.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

std::string CmdArgumentText(std::string_view argument) {
  std::size_t eq = argument.find('=');
  return eq == std::string_view::npos ? std::string() : Trim(argument.substr(eq + 1));
}

bool ContainsText(std::string_view text, std::string_view part) {
  return FindText(text, part) != std::string_view::npos;
}

bool StartsText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty search text would match at every position without advancing, so the text is returned
  // unchanged.
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    // Matches are case-sensitive and non-overlapping, from the left. "aaa" with "aa"→"b" gives
    // "ba".
    std::size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out.append(separator);
    out.append(items[i]);
  }
  return out;
}

void Split(std::string_view text, std::string_view separator, std::vector<std::string>& list) {
  list.clear();
  // Only the whole text is trimmed, not each item. Empty text still yields one empty item, and
  // "a,,b" on "," yields "a", "", "b".
  std::string whole = Trim(text);
  if (separator.empty()) {
    list.push_back(whole);
    return;
  }
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = whole.find(separator, pos);
    if (hit == std::string::npos) break;
    list.push_back(whole.substr(pos, hit - pos));
    pos = hit + separator.size();
  }
  list.push_back(whole.substr(pos));
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> list;
  Split(text, separator, list);
  return list;
}

std::string BeforeFirst(std::string_view text, std::string_view separator) {
  std::size_t hit = text.find(separator);
  // A missing separator gives empty text, so Between is empty when either delimiter is absent.
  if (hit == std::string_view::npos) return {};
  return std::string(text.substr(0, hit));
}

std::string AfterFirst(std::string_view text, std::string_view separator) {
  std::size_t hit = text.find(separator);
  if (hit == std::string_view::npos) return {};
  return std::string(text.substr(hit + separator.size()));
}

std::string Between(std::string_view text, std::string_view left, std::string_view right) {
  return BeforeFirst(AfterFirst(text, left), right);
}

std::string PadLeft(std::string_view text, std::size_t width, char fill) {
  // Width is counted in characters but padding is added in fill bytes. "é" padded to 3 with '0'
  // gives "00é".
  std::size_t len = CharCount(text);
  if (len >= width) return std::string(text);
  return std::string(width - len, fill) + std::string(text);
}

std::string OneLine(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return s;
}

std::string RightChars(std::string_view text, std::size_t count) { return LastChars(text, count); }

std::string DropRight(std::string_view text, std::size_t count) {
  std::size_t total = CharCount(text);
  if (count >= total) return {};
  return FirstChars(text, total - count);
}

std::string DropTrailing(std::string_view text, char character) {
  // Removes at most one trailing character: "a\\\\" loses only its last backslash.
  if (!text.empty() && text.back() == character) text.remove_suffix(1);
  return std::string(text);
}

std::string Abbreviate(std::string_view text, std::size_t limit, std::size_t head, std::size_t tail) {
  if (CharCount(text) <= limit) return std::string(text);
  // Only texts longer than limit characters are shortened. Head and tail are taken in characters
  // around a fixed separator.
  return FirstChars(text, head) + "   ......   " + LastChars(text, tail);
}

std::string Dequote(std::string_view text, char quote) {
  bool front = !text.empty() && text.front() == quote;
  if (front) text.remove_prefix(1);
  bool back = !text.empty() && text.back() == quote;
  if (back) text.remove_suffix(1);
  // The ends are checked separately, so a quote on one side is enough to unquote. "'it''s'" with
  // '\'' gives "it's". Without any edge quote, doubled quotes inside stay doubled.
  if (!front && !back) return std::string(text);
  const char doubled[2] = {quote, quote};
  return ReplaceAll(text, std::string_view(doubled, 2), std::string_view(&quote, 1));
}

std::string BytesToHex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // High nibble first, upper-case digits: byte 0x3A gives "3A".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string BytesToHex(const std::vector<std::uint8_t>& bytes) {
  return BytesToHex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::size_t CharCount(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) {
    if (!IsContinuation(c)) ++n;
  }
  // A text of only continuation bytes still has characters.
  if (n == 0 && !text.empty()) n = text.size();
  return n;
}

std::string ListToText(const std::vector<std::string>& items) {
  // A single empty item is written as "" so that TextToList reads it back as one empty item; empty
  // text would read back as no items.
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(',');
    const std::string& item = items[i];
    bool quote =
        std::any_of(item.begin(), item.end(), [](char c) { return IsBlankOrControl(c) || c == '"' || c == ','; });
    if (quote) {
      out.push_back('"');
      out.append(ReplaceAll(item, "\"", "\"\""));
      out.push_back('"');
    } else {
      out.append(item);
    }
  }
  return out;
}

std::vector<std::string> TextToList(std::string_view text) {
  std::vector<std::string> items;
  std::size_t p = 0;
  const std::size_t n = text.size();
  auto skipBlanks = [&] {
    while (p < n && IsBlankOrControl(text[p])) ++p;
  };
  skipBlanks();
  while (p < n) {
    std::string item;
    if (text[p] == '"') {
      ++p;
      while (p < n) {
        if (text[p] == '"') {
          // A doubled quote inside a quoted item stands for one quote character. An unterminated
          // quote takes the rest of the text.
          if (p + 1 < n && text[p + 1] == '"') {
            item.push_back('"');
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item.push_back(text[p++]);
      }
    } else {
      std::size_t start = p;
      while (p < n && !IsBlankOrControl(text[p]) && text[p] != ',') ++p;
      item.assign(text.substr(start, p - start));
    }
    items.push_back(std::move(item));
    skipBlanks();
    if (p < n && text[p] == ',') {
      // Only a comma that is the text's last byte adds an empty final item: "a," gives {"a",""},
      // but "a, " gives {"a"}.
      if (p + 1 == n) items.emplace_back();
      ++p;
      skipBlanks();
    }
  }
  return items;
}

bool TryParseInteger(std::string_view text, long long& value) {
  std::string s(text);
  if (s.empty()) return false;
  int base = 10;
  std::size_t start = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    start = 1;
  }
  if (s.size() > start + 1 && s[start] == '0' && (s[start + 1] == 'x' || s[start + 1] == 'X')) {
    base = 16;
    start += 2;
  } else if (s.size() > start && s[start] == '$') {
    base = 16;
    start += 1;
  }
  if (start >= s.size()) return false;
  // Every remaining character must be a digit of the base before strtoull runs, since strtoull
  // alone would accept leading blanks, a second sign or trailing junk. "0x" alone fails because
  // nothing follows the prefix.
  for (std::size_t i = start; i < s.size(); ++i) {
    if (base == 16 ? !std::isxdigit(static_cast<unsigned char>(s[i])) : !std::isdigit(static_cast<unsigned char>(s[i])))
      return false;
  }
  errno = 0;
  char* end = nullptr;
  unsigned long long magnitude = std::strtoull(s.c_str() + start, &end, base);
  if (errno == ERANGE) return false;
  if (negative) {
    // The magnitude LLONG_MAX + 1 is allowed only when negated and maps to LLONG_MIN, since its
    // positive form does not fit in long long.
    if (magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1) return false;
    value =
        magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN : -static_cast<long long>(magnitude);
  } else {
    // Hexadecimal texts may denote the bit pattern of a negative value
    // (0xFFFFFFFFFFFFFFFF), as the platform reader accepts; decimal may not.
    if (base == 10 && magnitude > static_cast<unsigned long long>(LLONG_MAX)) return false;
    value = static_cast<long long>(magnitude);
  }
  return true;
}

}  // namespace velmora
