#include "dbaccess/kinds/DB2DBHelper.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string_view>

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/kinds/DB2MsSqlHelperCommon.h"

namespace velmora {

namespace {

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '@' || c == '#' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// A word of the statement outside literals, comments and brackets.
struct TTopWord {
  std::size_t Start = 0, End = 0;
  std::string Upper;
};

std::vector<TTopWord> TopLevelWords(const std::string& text, const TSqlDialect& dialect) {
  std::vector<TTopWord> words;
  int depth = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = SkipQuotedOrComment(text, pos, dialect);
    if (next != pos) {
      pos = next;
      continue;
    }
    char c = text[pos];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (!IsWordChar(c)) {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && IsWordChar(text[end])) ++end;
    if (depth == 0) words.push_back({pos, end, UpperCase(text.substr(pos, end - pos))});
    pos = end;
  }
  return words;
}

bool IsCount(const std::string& word, long long& n) { return TryParseInteger(word, n) && n >= 0; }

// The word at i is one of names.
bool WordIs(const std::vector<TTopWord>& w, std::size_t i, std::initializer_list<const char*> names) {
  if (i >= w.size()) return false;
  for (const char* n : names)
    if (w[i].Upper == n) return true;
  return false;
}

// Where a clause that DB2 reads after the fetch clause begins: FOR READ ONLY,
// FOR FETCH ONLY, FOR UPDATE, OPTIMIZE FOR, WITH UR/CS/RS/RR, SKIP LOCKED
// DATA. npos when the statement has none.
std::size_t TrailingClauseStart(const std::vector<TTopWord>& w) {
  for (std::size_t i = 0; i < w.size(); ++i) {
    bool clause =
        (w[i].Upper == "FOR" && WordIs(w, i + 1, {"READ", "FETCH", "UPDATE"})) ||
        (w[i].Upper == "OPTIMIZE" && WordIs(w, i + 1, {"FOR"})) ||
        (w[i].Upper == "SKIP" && WordIs(w, i + 1, {"LOCKED"})) ||
        // Not a common table expression named UR ("WITH ur AS (...)").
        (i > 0 && w[i].Upper == "WITH" && WordIs(w, i + 1, {"UR", "CS", "RS", "RR"}) && !WordIs(w, i + 2, {"AS"}));
    if (clause) return w[i].Start;
  }
  return std::string::npos;
}

}  // namespace

std::string TDB2DBHelper::QuoteName(const std::string& name) const { return QuoteWith(name, '"', '"'); }

std::string TDB2DBHelper::GetUpsertSQL(const std::string& schema, const std::string& table,
                                       const std::vector<std::string>& values, const std::vector<std::string>& columns,
                                       const std::vector<std::string>& keyColumns, const TUpsertColumns& extra) const {
  const std::string target = QualifyName(schema, table);
  const std::vector<std::size_t> keys = FindUpsertKeys(target, values, columns, keyColumns);
  auto isKey = [&](std::size_t i) { return std::find(keys.begin(), keys.end(), i) != keys.end(); };
  std::vector<std::string> quoted, fromMerge, sets, on, typed;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::string q = QuoteName(columns[i]);
    quoted.push_back(q);
    fromMerge.push_back("merge." + q);
    // Keys are what the rows are matched on: setting them to themselves
    // gains nothing and fails on a GENERATED ALWAYS identity key. Identity
    // columns keep the target's numbering.
    if (!isKey(i) && !IsNotUpdated(extra, columns[i])) sets.push_back("tab." + q + "=merge." + q);
    typed.push_back(TypedValue(values[i], i < extra.Types.size() ? extra.Types[i] : std::string()));
  }
  for (std::size_t k : keys) on.push_back("tab." + QuoteName(columns[k]) + " = merge." + QuoteName(columns[k]));
  const std::string crlf = "\r\n";
  // "merge" and "tab" are correlation names of this statement; DB2 LUW
  // accepts MERGE as an ordinary identifier here (unconfirmed for every
  // DB2 platform: the LUW MERGE reference page was not checked).
  std::string sql = "MERGE INTO " + target + " AS tab" + crlf + "USING (VALUES" + crlf + "\t(" + Join(typed, ",") +
                    ")" + crlf + ") AS merge (" + Join(quoted, ",") + ")" + crlf + "ON " + Join(on, " AND ") + crlf;
  if (!sets.empty()) sql += "WHEN MATCHED THEN" + crlf + "\tUPDATE SET " + Join(sets, ",") + crlf;
  sql += "WHEN NOT MATCHED THEN" + crlf + "\tINSERT (" + Join(quoted, ",") + ")" + crlf + "\tVALUES (" +
         Join(fromMerge, ",") + ")";
  return sql;
}

std::string TDB2DBHelper::TypedValue(const std::string& value, const std::string& typeText) {
  // An untyped parameter marker inside VALUES has no type for DB2 to infer
  // (SQL0418N in many contexts), so each is cast to its column's type. IBM's
  // LUW MERGE page was not checked: the rule and the CAST targets below
  // (LOBs at their largest, since a CAST to a shorter LOB would cut) are
  // from DB2's general CAST and parameter-marker rules, unconfirmed for MERGE.
  std::string t = LowerCase(Trim(typeText));
  if (t.empty()) return value;
  std::size_t open = t.find('(');
  std::string word = Trim(open == std::string::npos ? t : t.substr(0, open));
  std::string rest = open == std::string::npos ? std::string() : t.substr(open);
  if (word == "clob" || word == "blob" || word == "dbclob") {
    // CLOB without a length is CLOB(1M): a longer value would be cut.
    if (rest.empty()) rest = word == "dbclob" ? "(1G)" : "(2G)";
    return "CAST(" + value + " AS " + UpperCase(word + rest) + ")";
  }
  static const char* const kCastable[] = {"smallint", "integer",   "int",        "bigint",   "decimal",   "numeric",
                                          "real",     "double",    "float",      "decfloat", "character", "char",
                                          "varchar",  "graphic",   "vargraphic", "binary",   "varbinary", "date",
                                          "time",     "timestamp", "boolean"};
  // XML takes XMLPARSE rather than CAST, the LONG types are deprecated as
  // CAST targets, and a user-defined type keeps its own rules: bare markers.
  bool castable = false;
  for (const char* c : kCastable) castable = castable || word == c;
  if (!castable) return value;
  return "CAST(" + value + " AS " + UpperCase(t) + ")";
}

std::string TDB2DBHelper::GetStringToDateFunction(TFieldType) const { return "TIMESTAMP_FORMAT"; }

std::string TDB2DBHelper::LimitRows(const std::string& sql, int count) const {
  if (count < 0) return sql;
  std::string text = sql;
  // A statement copied from an editor often ends in ";", which the clause
  // would follow and so break the statement.
  while (!text.empty() && (IsBlankOrControl(text.back()) || text.back() == ';')) text.pop_back();
  const TSqlDialect dialect = GetSqlDialect();
  const std::vector<TTopWord> words = TopLevelWords(text, dialect);
  const std::string n = std::to_string(count);

  // A limit the statement has already: the smaller of the two counts, in its place.
  for (std::size_t i = 0; i < words.size(); ++i) {
    long long have = 0;
    if (words[i].Upper == "FETCH" && WordIs(words, i + 1, {"FIRST", "NEXT"})) {
      if (i + 2 < words.size() && IsCount(words[i + 2].Upper, have)) {
        if (have <= count) return text;
        return text.substr(0, words[i + 2].Start) + n + text.substr(words[i + 2].End);
      }
      // "FETCH FIRST ROW ONLY" is one row.
      if (count >= 1) return text;
      return text.substr(0, words[i + 1].End) + " " + n + text.substr(words[i + 1].End);
    }
    if (words[i].Upper == "LIMIT") {
      // "LIMIT n" and "LIMIT n OFFSET m"; "LIMIT m, n" and other forms are
      // left as the user wrote them (a second limit would be invalid).
      std::size_t after = i + 1 < words.size() ? words[i + 1].End : text.size();
      while (after < text.size() && IsBlankOrControl(text[after])) ++after;
      if (i + 1 < words.size() && IsCount(words[i + 1].Upper, have) && have > count &&
          (after == text.size() || text[after] != ','))
        return text.substr(0, words[i + 1].Start) + n + text.substr(words[i + 1].End);
      return text;
    }
  }

  // The fetch clause comes before FOR READ ONLY, WITH UR and the like.
  const std::string clause = "fetch first " + n + " rows only";
  std::size_t at = TrailingClauseStart(words);
  if (at != std::string::npos) {
    std::string before = text.substr(0, at);
    if (!before.empty() && !IsBlankOrControl(before.back())) before += ' ';
    return before + clause + " " + text.substr(at);
  }
  // A trailing "--" comment would swallow the clause: start it on a new line.
  if (EndsInLineComment(text, dialect)) text += "\r\n";
  return text + " " + clause;
}

std::string TDB2DBHelper::GetTruncateSQL(const std::string& qualifiedName) const {
  // Without IMMEDIATE DB2 refuses TRUNCATE. It must be the first statement
  // of its unit of work: writers run it in autocommit, as its own.
  return "TRUNCATE TABLE " + qualifiedName + " IMMEDIATE";
}

bool TDB2DBHelper::CanUseRecordCount(TDBConnection& connection, const std::string&) const {
  if (!connection.Connected()) return true;
  try {
    return !IsDB2Version6(connection.Handle().DbmsVersion());
  } catch (const std::exception&) {
    return true;  // the version is unknown: the ordinary path applies
  }
}

std::string TDB2DBHelper::GetSavepointSQL(const std::string& name) const {
  // DB2 LUW syntax makes ON ROLLBACK RETAIN CURSORS mandatory (from IBM's
  // SAVEPOINT statement; our DB2 reference does not cover it: unconfirmed).
  return "SAVEPOINT " + name + " ON ROLLBACK RETAIN CURSORS";
}

bool IsDB2Version6(const std::string& versionText) {
  std::string text = Trim(versionText);
  if (text.empty()) return false;
  // ODBC reports "##.##.####"; SYSIBM.SYSVERSIONS a plain number whose first
  // digit is the version below 10 (its encoding is unconfirmed beyond that).
  if (text.find('.') != std::string::npos) {
    long long major = 0;
    return TryParseInteger(BeforeFirst(text, "."), major) && major == 6;
  }
  return text[0] == '6';
}

}  // namespace velmora
