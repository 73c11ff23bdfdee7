/*
 * Converts text between UTF-8 and UTF-16 code units (SQLWCHAR). DecodeAt checks one UTF-8 sequence
 * and rejects overlong forms, surrogates and code points above U+10FFFF. ToWide uses it and writes
 * one U+FFFD for each bad byte, while FindInvalidUtf8 reports where the first bad byte is.
 * AppendFromWide joins surrogate pairs, turns lone surrogates into U+FFFD and encodes the result
 * with PutUtf8. No state is shared.
 */
#include "dbaccess/odbc/Unicode.h"

namespace velmora::odbc {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// A code point from U+10000 up becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which
// gives 0xD83D and then 0xDE00.
void PutWide(WString& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<SQLWCHAR>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<SQLWCHAR>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<SQLWCHAR>(cp));
  }
}

// The byte count follows the code point's range: U+00E9 is below 0x800, so it becomes 0xC3 0xA9.
void PutUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}
}  // namespace

namespace {
// The length of the valid UTF-8 sequence at s[i] and its code point; 0 when
// the byte there does not begin one.
std::size_t DecodeAt(std::string_view s, std::size_t i, char32_t& cp) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  // A stray continuation byte (0x80 to 0xBF) gets -1 here, so the function returns 0.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (c >= 0xF8 || extra < 0) return 0;
  cp = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : (c & 0x1F);
  for (int k = 1; k <= extra; ++k) {
    // A sequence cut off by the end of s is invalid, and nothing past the end is read.
    if (i + k >= s.size()) return 0;
    auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are invalid too.
  if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
      (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
    return 0;
  return static_cast<std::size_t>(extra) + 1;
}
}  // namespace

WString ToWide(std::string_view s) {
  WString out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    std::size_t n = DecodeAt(s, i, cp);
    // Only the one bad byte is skipped, and decoding starts again at the next byte: "\xC3A" gives
    // U+FFFD, then 'A'.
    if (n == 0) {
      out.push_back(static_cast<SQLWCHAR>(kReplacement));
      ++i;
      continue;
    }
    PutWide(out, cp);
    i += n;
  }
  return out;
}

std::size_t FindInvalidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Plain ASCII runs are the common case.
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp = 0;
    std::size_t n = DecodeAt(s, i, cp);
    // Returns the offset of the lead byte that starts the bad sequence; valid or empty input gives
    // npos.
    if (n == 0) return i;
    i += n;
  }
  return std::string_view::npos;
}

void AppendFromWide(std::string& out, const SQLWCHAR* text, std::size_t count) {
  out.reserve(out.size() + count);
  for (std::size_t i = 0; i < count; ++i) {
    char32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      // Joins the pair only when a low surrogate follows: 0xD83D 0xDE00 gives 0x10000 + (0x3D <<
      // 10) + 0x200, which is U+1F600.
      if (i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else {
        u = kReplacement;
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      u = kReplacement;
    }
    PutUtf8(out, u);
  }
}

std::string FromWide(const SQLWCHAR* text, std::size_t count) {
  std::string out;
  AppendFromWide(out, text, count);
  return out;
}

}  // namespace velmora::odbc
