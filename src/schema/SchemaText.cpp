/*
 * Pure string helpers of the schema layer. Exact-case matching, single-pass digit scanners that
 * check integer and decimal text, a separator split and a mapping of kind or provider names to
 * kind words.
 */
#include "schema/SchemaText.h"

#include <algorithm>
#include <cctype>

namespace velmora::schema {

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsIntegerText(const std::string& s) {
  std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  // A lone sign or an empty text has no digit, so it is rejected: "-" sets i to 1, which equals
  // the size.
  if (i >= s.size()) return false;
  for (; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

bool IsStrictNumber(const std::string& s) {
  std::size_t i = 0, n = s.size();
  if (i < n && s[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  // Digits are counted on both sides of the dot, so ".5" and "5." pass but "." and "-" fail; the
  // exponent is only read after this test.
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    std::size_t exp = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp;
    if (exp == 0) return false;
  }
  // Any character left over, such as the blank in "1 2", makes the text fail.
  return i == n;
}

std::vector<std::string> SplitAt(const std::string& s, char sep) {
  std::vector<std::string> out;
  if (s.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    std::size_t p = s.find(sep, start);
    // Separators at either end give empty items: ",a" splits into "" and "a".
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return out;
}

std::string KindWord(const std::string& kindOrProvider) {
  std::string l = LowerCase(kindOrProvider);
  // Tested in this order on the lower-cased text; the first three kinds match as substrings, while
  // "db2" must be the whole name.
  if (Contains(l, "postgres")) return "Postgres";
  if (Contains(l, "sql server") || l == "mssql" || l == "sqlserver") return "MsSql";
  if (Contains(l, "sqlite")) return "Sqlite";
  if (l == "db2") return "DB2";
  return kindOrProvider;
}

}  // namespace velmora::schema
