#include "dbaccess/kinds/SqliteDBHelper.h"

#include "base/TextUtils.h"
#include "dbaccess/kinds/SqlHelperCommon.h"

namespace velmora {

std::string TSqliteDBHelper::QuoteName(const std::string& name) const { return QuoteWith(name, '"', '"'); }

std::string TSqliteDBHelper::GetUpsertSQL(const std::string& schema, const std::string& table,
                                          const std::vector<std::string>& values,
                                          const std::vector<std::string>& columns,
                                          const std::vector<std::string>& keyColumns,
                                          const TUpsertColumns& extra) const {
  return OnConflictUpsert(*this, schema, table, values, columns, keyColumns, extra.NotUpdated);
}

std::string TSqliteDBHelper::LimitRows(const std::string& sql, int count) const { return SubqueryLimit(sql, count); }

TSqlDialect TSqliteDBHelper::GetSqlDialect() const {
  TSqlDialect d;
  d.BracketIdentifiers = true;
  d.BacktickIdentifiers = true;
  return d;
}

}  // namespace velmora
