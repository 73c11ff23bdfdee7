/*
 * Rewrites named ":name" markers as "?" in one left-to-right pass. Quoted text and comments are
 * copied unchanged, using SqlLexer to find where each one ends. The name of each marker is
 * recorded in order, so the caller can bind by position. ParamNamesOf then reduces that list to
 * distinct names.
 */
#include "dbaccess/ParamTranslator.h"

#include "base/TextUtils.h"

namespace velmora {

namespace {
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
}  // namespace

TTranslatedSql TranslateNamedParams(std::string_view sql, const TSqlDialect& dialect) {
  TTranslatedSql out;
  out.Sql.reserve(sql.size());
  std::size_t i = 0;
  while (i < sql.size()) {
    std::size_t skipped = SkipQuotedOrComment(sql, i, dialect);
    if (skipped != i) {
      out.Sql.append(sql.substr(i, skipped - i));
      i = skipped;
      continue;
    }
    char c = sql[i];
    if (c == ':') {
      char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
      if (next == ':' || next == '=') {  // a cast ("::int") or an assignment
        out.Sql.append(sql.substr(i, 2));
        i += 2;
        continue;
      }
      // The test on the preceding character keeps "x:y" from being read as a marker; "a = :id or b
      // = :id" gives "a = ? or b = ?" with markers "id" and "id".
      if (IsNameStart(next) && !(i > 0 && IsNameChar(sql[i - 1]))) {
        std::size_t end = i + 1;
        while (end < sql.size() && IsNameChar(sql[end])) ++end;
        out.Markers.emplace_back(sql.substr(i + 1, end - i - 1));
        out.Sql += '?';
        i = end;
        continue;
      }
    }
    out.Sql += c;
    ++i;
  }
  return out;
}

std::vector<std::string> ParamNamesOf(const TTranslatedSql& translated) {
  std::vector<std::string> names;
  for (const std::string& m : translated.Markers) {
    bool seen = false;
    for (const std::string& n : names) seen = seen || SameText(n, m);
    if (!seen) names.push_back(m);
  }
  return names;
}

}  // namespace velmora
