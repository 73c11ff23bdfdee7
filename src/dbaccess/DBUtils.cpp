/*
 * Free helpers for building parameter and unique names, recognising empty and null markers,
 * pulling index keys out of a catalog's index definition, formatting timestamp text, reconnecting
 * after a script, and quoting ODBC connection-string values. Name length limits are counted in
 * UTF-8 characters, split by the lead byte of each character. Only ExpandDatePlaceholders,
 * ReconnectAfterScript and OdbcDriverName depend on anything outside their arguments: the clock,
 * the connection and the application configuration.
 */
#include "dbaccess/DBUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/AppConfig.h"
#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"

namespace velmora {

namespace {
// Splits UTF-8 text into characters (code points with their bytes).
std::vector<std::string> Chars(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    n = std::min(n, s.size() - i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}
std::string FirstChars(const std::string& s, std::size_t count) {
  auto chars = Chars(s);
  std::string out;
  for (std::size_t i = 0; i < chars.size() && i < count; ++i) out += chars[i];
  return out;
}
}  // namespace

std::string MakeParamName(const std::string& columnName) {
  std::string s;
  for (char c : columnName) {
    if (c == '\r' || c == '\n') continue;
    s += c;
  }
  if (auto slash = s.find('/'); slash != std::string::npos) s = s.substr(0, slash);
  // A marker is ":" + ASCII letters, digits and "_" (TranslateNamedParams):
  // any other character, a ";" or an "ï" as much as a blank, becomes "_",
  // or it would end the marker early and stay behind in the statement.
  for (char& c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) c = '_';
  s = "p_" + s;
  // The character loop above leaves only ASCII, so 28 characters are also 28 bytes. Example: a
  // 40-character column gives "p_" plus its first 26 characters, and the "_0" makes 30.
  if (CharCount(s) > 28) s = FirstChars(s, 28);
  return s + "_0";
}

std::string MakeUniqueName(const std::string& name, int maxLength, int digits) {
  // Example: with maxLength 30 and digits 4, a 30-character name ending "_001" keeps its first 26
  // characters, reads 1 from the rest and returns those characters plus "_002", 30 in all.
  std::size_t keep = maxLength > digits ? static_cast<std::size_t>(maxLength - digits) : 0;
  auto chars = Chars(name);
  std::string kept, rest;
  for (std::size_t i = 0; i < chars.size(); ++i) (i < keep ? kept : rest) += chars[i];
  long long counter = 1;
  if (!rest.empty() && rest[0] == '_') {
    long long n = 0;
    if (TryParseInteger(rest.substr(1), n)) counter = n + 1;
  }
  std::string number = std::to_string(counter);
  // One of the digits is taken by "_", so digits 4 pads the counter to 3 places.
  std::size_t width = digits > 1 ? static_cast<std::size_t>(digits - 1) : 0;
  if (number.size() < width) number = std::string(width - number.size(), '0') + number;
  return kept + "_" + number;
}

bool IsEmptyValueMark(const std::string& text) {
  return text.empty() || text == "-" || text == "--" || SameText(text, "N/A");
}

bool IsNullText(const std::string& text) { return text == "null" || text == "(null)"; }

std::string IndexKeysOfDefinition(std::string_view definition, std::string_view marker) {
  std::size_t i = 0;
  while (i < definition.size()) {
    char c = definition[i];
    char close = c == '\'' ? '\'' : c == '"' ? '"' : c == '`' ? '`' : c == '[' ? ']' : 0;
    if (close) {
      // A quoted stretch ends at its closing character; a doubled one stays inside.
      std::size_t j = i + 1;
      // Example: in 'it''s', the doubled quote advances j by 2 and stays inside. An unclosed quote
      // runs j to the end, so the function returns "".
      while (j < definition.size() && !(definition[j] == close && (j + 1 >= definition.size() || definition[j + 1] != close)))
        j += definition[j] == close ? 2 : 1;
      i = j + 1;
      continue;
    }
    // The marker can match only outside quotes, so "using " inside a quoted name is never taken
    // for the real one.
    if (definition.size() - i >= marker.size() && SameText(definition.substr(i, marker.size()), marker))
      return std::string(Trim(definition.substr(i)));
    ++i;
  }
  return {};
}

bool IsVarcharType(const std::string& typeText) {
  return typeText.find("varchar") != std::string::npos && typeText.find('(') != std::string::npos &&
         typeText.find(')') != std::string::npos;
}

std::string ExpandDatePlaceholders(const std::string& text) {
  if (text.find('#') == std::string::npos) return text;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  auto two = [](int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return std::string(b);
  };
  const std::pair<const char*, std::string> parts[] = {{"#yyyy#", std::to_string(tm.tm_year + 1900)},
                                                       {"#mm#", two(tm.tm_mon + 1)},
                                                       {"#dd#", two(tm.tm_mday)},
                                                       {"#hh#", two(tm.tm_hour)},
                                                       {"#mi#", two(tm.tm_min)},
                                                       {"#ss#", two(tm.tm_sec)}};
  std::string out = text;
  for (const auto& [token, value] : parts) {
    // The lowercased copy is rebuilt for each token, because earlier replacements shift positions.
    // Matching is on the copy, while the text taken is from the original, which keeps the case of
    // everything outside the tokens.
    std::string lower = LowerCase(out);
    std::string result;
    std::size_t from = 0;
    for (std::size_t at; (at = lower.find(token, from)) != std::string::npos; from = at + std::strlen(token))
      result += out.substr(from, at - from) + value;
    result += out.substr(from);
    out = result;
  }
  return out;
}

std::string FormatTimestampText(int year, int month, int day, int hour, int minute, int second,
                                unsigned long nanoseconds, int fractionDigits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  std::string out = buf;
  if (fractionDigits > 0) {
    int digits = std::min(fractionDigits, 9);
    char frac[16];
    // Zero-padding to 9 digits and then keeping the first ones makes 5,000,000 ns ".005" with 3
    // digits. The modulo keeps a value of a second or more from overflowing the nine places.
    std::snprintf(frac, sizeof frac, "%09lu", nanoseconds % 1000000000UL);
    out += "." + std::string(frac, static_cast<std::size_t>(digits));
  }
  return out;
}

std::string FormatTimestampOffsetText(int year, int month, int day, int hour, int minute, int second,
                                      unsigned long nanoseconds, int fractionDigits, int offsetMinutes) {
  std::string out = FormatTimestampText(year, month, day, hour, minute, second, nanoseconds, fractionDigits);
  int abs = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char buf[16];
  // The sign is written once and the hours and minutes come from the absolute value: -330 gives "
  // -05:30".
  std::snprintf(buf, sizeof buf, " %c%02d:%02d", offsetMinutes < 0 ? '-' : '+', abs / 60, abs % 60);
  return out + buf;
}

void ReconnectAfterScript(TDBConnection& connection) {
  // The "DBF" provider is never reconnected, so any open transaction there is left as it is.
  if (connection.ProviderName() == "DBF") return;
  // Closing rolls back an open transaction: keep what the script did.
  if (connection.InTransaction()) connection.Commit();
  connection.Close();
  connection.Open();
}

std::string OdbcValue(std::string_view value) {
  if (value.find('\0') != std::string_view::npos) throw EInputError("A connection setting contains a NUL character");
  std::string out = "{";
  for (char c : value) {
    out += c;
    // Example: "a}b" becomes "{a}}b}"; only "}" can end a braced value, so no other character
    // needs escaping.
    if (c == '}') out += '}';
  }
  return out + "}";
}

void AppendOdbcAttribute(std::string& connectionString, std::string_view key, std::string_view value) {
  connectionString.append(key);
  connectionString += '=';
  connectionString += OdbcValue(value);
  connectionString += ';';
}

std::string OdbcPlainValue(const std::string& setting, std::string_view value) {
  // The checks run in order and only the first failing one is reported: a value with both ";" and
  // NUL names ";".
  const char* bad = value.find(';') != std::string_view::npos    ? "\";\""
                    : value.find('\0') != std::string_view::npos ? "a NUL character"
                    : (!value.empty() && value.front() == '{')   ? "a leading \"{\""
                                                                 : nullptr;
  if (bad)
    throw EInputError(setting + " \"" + std::string(value) + "\" cannot be passed to the ODBC driver: it contains " +
                      bad);
  return std::string(value);
}

void AppendOdbcPlainAttribute(std::string& connectionString, std::string_view key, std::string_view value) {
  connectionString.append(key);
  connectionString += '=';
  connectionString += OdbcPlainValue(std::string(key), value);
  connectionString += ';';
}

std::string OdbcDriverName(const std::string& kind, const std::string& defaultName) {
  std::string name = Trim(TAppConfig::Get().OdbcDriverName(kind));
  // A setting that is present but blank after trimming also falls back to defaultName.
  return name.empty() ? defaultName : name;
}

}  // namespace velmora
