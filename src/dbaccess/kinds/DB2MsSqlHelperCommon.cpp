/*
 * Helpers for the DB2 and SQL Server upsert and row-limit code: locating key columns, checking
 * which columns are excluded from updates, and detecting a trailing line comment.
 */
#include "dbaccess/kinds/DB2MsSqlHelperCommon.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/TextUtils.h"

namespace velmora {

std::vector<std::size_t> FindUpsertKeys(const std::string& target, const std::vector<std::string>& values,
                                        const std::vector<std::string>& columns,
                                        const std::vector<std::string>& keyColumns) {
  // The checks run in this order: no columns, a count mismatch, then no key column.
  const std::string context = "Upsert into " + target + ": ";
  if (columns.empty()) throw Exception(context + "no columns");
  if (values.size() != columns.size()) {
    throw Exception(context + std::to_string(values.size()) + " values for " + std::to_string(columns.size()) +
                    " columns");
  }
  if (keyColumns.empty()) throw Exception(context + "no key column");
  std::vector<std::size_t> positions;
  for (const std::string& keyColumn : keyColumns) {
    const std::string key = Trim(keyColumn);
    std::size_t found = columns.size();
    // The exact-match pass runs first. With columns "id" and "ID" and key "ID", index 1 is chosen.
    for (std::size_t i = 0; i < columns.size() && found == columns.size(); ++i)
      if (Trim(columns[i]) == key) found = i;
    for (std::size_t i = 0; i < columns.size() && found == columns.size(); ++i)
      if (SameText(Trim(columns[i]), key)) found = i;
    if (found == columns.size())
      throw Exception(context + "the key column \"" + keyColumn + "\" is not among the columns");
    // A key named twice is matched once.
    if (std::find(positions.begin(), positions.end(), found) == positions.end()) positions.push_back(found);
  }
  return positions;
}

bool IsNotUpdated(const TUpsertColumns& extra, const std::string& column) {
  // Both names are trimmed, so " Note " matches "note".
  const std::string name = Trim(column);
  for (const std::string& n : extra.NotUpdated)
    if (SameText(Trim(n), name)) return true;
  return false;
}

// Quoted text and comments are skipped as whole tokens. A "--" inside a string literal therefore
// does not count.
bool EndsInLineComment(const std::string& text, const TSqlDialect& dialect) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = SkipQuotedOrComment(text, pos, dialect);
    // The lexer did not move, so this character starts no quoted text or comment; the walk moves
    // on by one character.
    if (next == pos) {
      ++pos;
      continue;
    }
    // "select 1 -- x" gives true; "select 1 -- x\n" gives false.
    if (next >= text.size() && text.compare(pos, 2, "--") == 0) {
      // Closed only when the comment's own line break is the last character.
      return text.back() != '\n' && text.back() != '\r';
    }
    pos = next;
  }
  return false;
}

}  // namespace velmora
