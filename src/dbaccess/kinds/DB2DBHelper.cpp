#include "dbaccess/kinds/DB2DBHelper.h"

#include <algorithm>
#include <string_view>

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/kinds/DB2MsSqlHelperCommon.h"

namespace velmora {

std::string TDB2DBHelper::QuoteName(const std::string& name) const { return QuoteWith(name, '"', '"'); }

std::string TDB2DBHelper::GetUpsertSQL(const std::string& schema, const std::string& table,
                                       const std::vector<std::string>& values, const std::vector<std::string>& columns,
                                       const std::vector<std::string>& keyColumns) const {
  const std::string target = QualifyName(schema, table);
  const std::vector<std::size_t> keys = FindUpsertKeys(target, values, columns, keyColumns, '"', '"');
  auto isKey = [&](std::size_t i) { return std::find(keys.begin(), keys.end(), i) != keys.end(); };
  std::vector<std::string> quoted, fromMerge, sets, on;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::string q = QuoteName(columns[i]);
    quoted.push_back(q);
    fromMerge.push_back("merge." + q);
    // Keys are what the rows are matched on: setting them to themselves
    // gains nothing and fails on a GENERATED ALWAYS identity key.
    if (!isKey(i)) sets.push_back("tab." + q + "=merge." + q);
  }
  for (std::size_t k : keys) on.push_back("tab." + QuoteName(columns[k]) + " = merge." + QuoteName(columns[k]));
  const std::string crlf = "\r\n";
  // "merge" and "tab" are correlation names of this statement; DB2 LUW
  // accepts MERGE as an ordinary identifier here (unconfirmed for every
  // DB2 platform: the LUW MERGE reference page was not checked).
  std::string sql = "MERGE INTO " + target + " AS tab" + crlf + "USING (VALUES" + crlf + "\t(" + Join(values, ",") +
                    ")" + crlf + ") AS merge (" + Join(quoted, ",") + ")" + crlf + "ON " + Join(on, " AND ") + crlf;
  if (!sets.empty()) sql += "WHEN MATCHED THEN" + crlf + "\tUPDATE SET " + Join(sets, ",") + crlf;
  sql += "WHEN NOT MATCHED THEN" + crlf + "\tINSERT (" + Join(quoted, ",") + ")" + crlf + "\tVALUES (" +
         Join(fromMerge, ",") + ")";
  return sql;
}

std::string TDB2DBHelper::GetStringToDateFunction(TFieldType) const { return "TIMESTAMP_FORMAT"; }

std::string TDB2DBHelper::LimitRows(const std::string& sql, int count) const {
  if (count < 0) return sql;
  std::string text = sql;
  // A statement copied from an editor often ends in ";", which the clause
  // would follow and so break the statement.
  while (!text.empty() && (IsBlankOrControl(text.back()) || text.back() == ';')) text.pop_back();
  // A trailing "--" comment would swallow the clause: start it on a new line.
  if (EndsInLineComment(text, GetSqlDialect())) text += "\r\n";
  return text + " fetch first " + std::to_string(count) + " rows only";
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
