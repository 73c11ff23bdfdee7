/*
 * Builds statement texts from a TDBHelper's quoting: an ON CONFLICT upsert checked against its own
 * column list, and a row limit that wraps any query as a subquery.
 */
#include "dbaccess/kinds/SqlHelperCommon.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/DBHelper.h"

namespace velmora {

std::string OnConflictUpsert(const TDBHelper& h, const std::string& schema, const std::string& table,
                             const std::vector<std::string>& values, const std::vector<std::string>& columns,
                             const std::vector<std::string>& keyColumns, const std::vector<std::string>& notUpdated) {
  if (values.size() != columns.size())
    throw EInputError("Upsert into " + table + ": " + std::to_string(values.size()) + " values for " +
                      std::to_string(columns.size()) + " columns");
  if (keyColumns.empty()) throw EInputError("Upsert into " + table + ": no key column");
  std::vector<std::string> keys;
  for (const std::string& k : keyColumns) {
    if (std::find(columns.begin(), columns.end(), k) == columns.end())
      throw EInputError("Upsert into " + table + ": key column " + k + " is not among the columns");
    // Duplicate key names are kept once, in first-seen order, so the conflict target names each
    // column only once.
    if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
  }
  std::string sets;
  for (const std::string& c : columns) {
    if (std::find(keys.begin(), keys.end(), c) != keys.end()) continue;
    // Keys are skipped by exact match and notUpdated names by SameText. With columns id,name,Code,
    // key id and notUpdated code, sets holds only name=excluded.name in the helper's quoting.
    if (std::any_of(notUpdated.begin(), notUpdated.end(), [&](const std::string& n) { return SameText(n, c); }))
      continue;
    if (!sets.empty()) sets += ",";
    sets += h.QuoteName(c) + "=excluded." + h.QuoteName(c);
  }
  return "insert into " + h.QualifyName(schema, table) + " (" + h.QuoteNameList(columns) + ") values (" +
         Join(values, ",") + ")\r\non conflict (" + h.QuoteNameList(keys) + ") do " +
         (sets.empty() ? std::string("nothing") : "update set " + sets);
}

std::string SubqueryLimit(const std::string& sql, int count) {
  // Trailing semicolons are stripped one at a time with a trim between them, so "select 1 ; ;"
  // becomes "select 1".
  std::string s = Trim(sql);
  while (!s.empty() && s.back() == ';') s = Trim(s.substr(0, s.size() - 1));
  // Line breaks keep a trailing "--" comment of the text from swallowing the rest.
  return "select * from (\n" + s + "\n) limited_rows limit " + std::to_string(count);
}

}  // namespace velmora
