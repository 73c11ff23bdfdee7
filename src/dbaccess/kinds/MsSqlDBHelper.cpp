/*
 * Produces SQL Server text for the shared helper interface: bracket quoting, an IF NOT EXISTS
 * insert-or-update, convert() parameter expressions, SAVE/ROLLBACK TRANSACTION savepoints, and a
 * dialect with bracketed identifiers and GO batches. LimitRows depends on a small scanner in the
 * anonymous namespace. FindTopLevelSelect walks the text, stepping over literals and comments
 * through SkipQuotedOrComment and counting parenthesis depth, and SkipSpace and WordEnd then read
 * the words after that SELECT. All members are const and keep no state.
 */
#include "dbaccess/kinds/MsSqlDBHelper.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "base/TextUtils.h"
#include "dbaccess/kinds/DB2MsSqlHelperCommon.h"

namespace velmora {

namespace {

// T-SQL identifier characters: letters, digits, _, @ (variables), # (temporary objects), $, and
// every byte from 0x80 up, so a UTF-8 name stays one word.
bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '@' || c == '#' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Moves pos over blanks and comments.
std::size_t SkipSpace(const std::string& text, std::size_t pos, const TSqlDialect& dialect) {
  while (pos < text.size()) {
    if (IsBlankOrControl(text[pos])) {
      ++pos;
      continue;
    }
    if (text.compare(pos, 2, "--") == 0 || text.compare(pos, 2, "/*") == 0) {
      pos = SkipQuotedOrComment(text, pos, dialect);
      continue;
    }
    break;
  }
  return pos;
}

// Returns pos itself when text[pos] is not a word character, which gives an empty word to the
// caller.
std::size_t WordEnd(const std::string& text, std::size_t pos) {
  while (pos < text.size() && IsWordChar(text[pos])) ++pos;
  return pos;
}

// The start and end of the first SELECT keyword outside literals, comments
// and brackets; npos when there is none.
std::pair<std::size_t, std::size_t> FindTopLevelSelect(const std::string& text, const TSqlDialect& dialect) {
  // depth counts open parentheses, and only a select at depth 0 counts: in "with x as (select 1)
  // select * from x" the select inside the parentheses is passed over and the second one is found.
  int depth = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A position that moves means a literal or comment starts here, so parentheses and words
    // inside it never change depth or match.
    std::size_t next = SkipQuotedOrComment(text, pos, dialect);
    if (next != pos) {
      pos = next;
      continue;
    }
    char c = text[pos];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (IsWordChar(c)) {
      std::size_t end = WordEnd(text, pos);
      // The whole word is compared, so words such as "selected" or "myselect" do not match.
      if (depth == 0 && SameText(std::string_view(text).substr(pos, end - pos), "select")) return {pos, end};
      pos = end;
      continue;
    }
    ++pos;
  }
  return {std::string::npos, std::string::npos};
}

}  // namespace

std::string TMsSqlDBHelper::QuoteName(const std::string& name) const { return QuoteWith(name, '[', ']'); }

std::string TMsSqlDBHelper::GetUpsertSQL(const std::string& schema, const std::string& table,
                                         const std::vector<std::string>& values,
                                         const std::vector<std::string>& columns,
                                         const std::vector<std::string>& keyColumns,
                                         const TUpsertColumns& extra) const {
  const std::string target = QualifyName(schema, table);
  // keys holds positions in columns, so the match conditions and the update skip below can take
  // values by the same index.
  const std::vector<std::size_t> keys = FindUpsertKeys(target, values, columns, keyColumns);
  std::vector<std::string> quoted, sets, match;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::string q = QuoteName(columns[i]);
    quoted.push_back(q);
    // Updating an identity column fails (error 8102) on every row, and
    // setting a key to the value it was found by changes nothing: keys and
    // identity columns are left out.
    if (std::find(keys.begin(), keys.end(), i) == keys.end() && !IsNotUpdated(extra, columns[i]))
      sets.push_back(q + "=" + values[i]);
  }
  for (std::size_t k : keys) match.push_back(QuoteName(columns[k]) + "=" + values[k]);
  const std::string where = Join(match, " and ");
  // Example: key id, columns id,name and values 1,'x' give "if not exists (select 1 from T where
  // [id]=1) insert into T ([id],[name]) values (1,'x') else update T set [name]='x' where [id]=1";
  // the values are already SQL text, and CRLF plus a tab separate the branches.
  std::string sql = "if not exists (select 1 from " + target + " where " + where + ")\r\n\tinsert into " + target +
                    " (" + Join(quoted, ",") + ") values (" + Join(values, ",") + ")";
  // When every column is a key or is not updated, the else branch is left out, because an update
  // with an empty set list would not parse.
  if (!sets.empty()) sql += "\r\nelse\r\n\tupdate " + target + " set " + Join(sets, ",") + " where " + where;
  return sql;
}

std::string TMsSqlDBHelper::GetParamExpr(const std::string& param, const std::string& dbType) const {
  // convert(,:p) is not a statement: without a type the value goes in as it is.
  if (Trim(dbType).empty()) return ":" + param;
  return "convert(" + dbType + ",:" + param + ")";
}

std::string TMsSqlDBHelper::GetLobParamExpr(const std::string& param, const std::string& dbType) const {
  return GetParamExpr(param, dbType);
}

// Trace for "SELECT DISTINCT a FROM t" with count 5: the select spans 0 to 6, DISTINCT moves
// insertAt to 15, and the result is "select DISTINCT top 5 a FROM t". Only the keyword itself is
// rewritten in lower case, and any comments between it and DISTINCT are copied.
std::string TMsSqlDBHelper::LimitRows(const std::string& sql, int count) const {
  // Only a negative count leaves the SQL alone; a count of 0 still becomes "top 0".
  if (count < 0) return sql;
  const TSqlDialect dialect = GetSqlDialect();
  auto [start, end] = FindTopLevelSelect(sql, dialect);
  if (start == std::string::npos) return sql;
  std::size_t insertAt = end;
  std::size_t word = SkipSpace(sql, end, dialect);
  std::size_t wordEnd = WordEnd(sql, word);
  std::string_view next = std::string_view(sql).substr(word, wordEnd - word);
  if (SameText(next, "distinct") || SameText(next, "all")) {
    insertAt = wordEnd;
    word = SkipSpace(sql, wordEnd, dialect);
    wordEnd = WordEnd(sql, word);
    next = std::string_view(sql).substr(word, wordEnd - word);
  }
  if (SameText(next, "top")) return sql;  // a second TOP is a syntax error
  return sql.substr(0, start) + "select" + sql.substr(end, insertAt - end) + " top " + std::to_string(count) +
         sql.substr(insertAt);
}

std::string TMsSqlDBHelper::GetSavepointSQL(const std::string& name) const { return "SAVE TRANSACTION " + name; }

std::string TMsSqlDBHelper::GetRollbackToSavepointSQL(const std::string& name) const {
  return "ROLLBACK TRANSACTION " + name;
}

std::string TMsSqlDBHelper::GetReleaseSavepointSQL(const std::string&) const { return {}; }

// Starts from a default TSqlDialect and turns on only bracketed identifiers and GO batch
// splitting.
TSqlDialect TMsSqlDBHelper::GetSqlDialect() const {
  TSqlDialect dialect;
  dialect.BracketIdentifiers = true;
  dialect.GoBatches = true;
  return dialect;
}

}  // namespace velmora
