/*
 * Implements the error for comparing models of different classes, plus the INI helpers the option
 * models share. These cover fallback keys, checked integers whose errors name key, section and
 * file, reversible line-break escaping, flag parsing and comma splitting that respects quotes.
 */
#include "session/models/DataConvertModel.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "base/Exception.h"

namespace velmora {

void ThrowModelTypeError(const std::string& ours, const std::string& theirs) {
  throw Exception("Cannot compare " + ours + " with " + theirs);
}

namespace ini {

std::string ReadFirst(const TMyIniFile& file, const std::string& section, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    // An empty value counts as missing, so a current key stored empty falls through to the older
    // name.
    std::string value = file.ReadString(section, key);
    if (!value.empty()) return value;
  }
  return {};
}

void WriteText(TMyIniFile& file, const std::string& section, const std::string& key, const std::string& value) {
  try {
    file.WriteString(section, key, value);
  } catch (const EInputError& e) {
    // WithContext keeps the writer's message and adds the key, section and file.
    throw EInputError(WithContext(
        "Cannot store key \"" + key + "\" of section [" + section + "] in file \"" + file.FileName() + "\"", e));
  }
}

std::int64_t ReadCheckedInt(const TMyIniFile& file, const std::string& section, const std::string& key,
                            std::int64_t def, bool allowNegative) {
  // Trimming first makes " 12 " read as 12 and an all-blank value read as def.
  std::string raw = Trim(file.ReadString(section, key));
  if (raw.empty()) return def;
  // The return type only lets the checks below write "return fail(...)"; the lambda always throws.
  auto fail = [&](const std::string& why) -> std::int64_t {
    throw EInputError("Invalid value \"" + raw + "\" of key \"" + key + "\" in section [" + section + "] of file \"" +
                      file.FileName() + "\": " + why);
  };
  const char* begin = raw.c_str();
  char* end = nullptr;
  // strtoll sets errno to ERANGE on overflow but never clears it, so a stale value must not be
  // taken as this call's overflow.
  errno = 0;
  long long value = 0;
  // "0x1F" parses "1F" in base 16, giving 31. "0x" alone is too short and goes to base 10, where
  // it stops at 'x' and fails.
  if (raw.size() > 2 && raw[0] == '0' && (raw[1] == 'x' || raw[1] == 'X')) {
    value = std::strtoll(begin + 2, &end, 16);
  } else {
    value = std::strtoll(begin, &end, 10);
  }
  // end == begin catches text with no digits at all; *end != '\0' catches trailing text, as in
  // "12abc".
  if (end == begin || *end != '\0') return fail("not a whole number");
  // "9223372036854775808" comes back clamped with ERANGE and is reported as out of range.
  if (errno == ERANGE) return fail("out of range");
  if (value < 0 && !allowNegative) return fail("must not be negative");
  return value;
}

std::string EncodeLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // CR LF is tested before lone CR so that the pair becomes one "{<br>}"; for example,
    // "a\r\nb\nc" gives "a{<br>}b{<lf>}c".
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "{<br>}";
      ++i;
    } else if (c == '\n') {
      out += "{<lf>}";
    } else if (c == '\r') {
      out += "{<cr>}";
    } else {
      out += c;
    }
  }
  return out;
}

std::string DecodeLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Braces are not escaped when encoding, so a value that already held "{<lf>}" as plain text
    // decodes to a line break.
    if (text.compare(i, 6, "{<br>}") == 0) {
      out += "\r\n";
      i += 6;
    } else if (text.compare(i, 6, "{<lf>}") == 0) {
      out += '\n';
      i += 6;
    } else if (text.compare(i, 6, "{<cr>}") == 0) {
      out += '\r';
      i += 6;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool ParseFlag(const std::string& text) {
  std::string t = Trim(text);
  if (SameText(t, "true")) return true;
  if (t.empty() || SameText(t, "false")) return false;
  char* end = nullptr;
  // Any whole number other than 0 is true, so "2" and "-1" are true; "yes" and "0x1" leave text
  // unparsed and are false.
  long long v = std::strtoll(t.c_str(), &end, 10);
  return end != t.c_str() && *end == '\0' && v != 0;
}

std::vector<std::string> SplitQuotedCommas(const std::string& text) {
  std::vector<std::string> items;
  std::string t = Trim(text);
  if (t.empty()) return items;
  std::string item;
  bool quoted = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c == '"') {
      // Inside quotes a doubled quote is one literal quote; any other quote toggles quoting. For
      // example, "a,\"b,c\",\"\"\"\"" gives a, b,c and a single quote character.
      if (quoted && i + 1 < t.size() && t[i + 1] == '"') {
        item += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  // The last item is always pushed, so "a," gives "a" and an empty item.
  items.push_back(item);
  return items;
}

}  // namespace ini
}  // namespace velmora
