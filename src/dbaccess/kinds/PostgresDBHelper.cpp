#include "dbaccess/kinds/PostgresDBHelper.h"

#include "dbaccess/kinds/SqlHelperCommon.h"

namespace velmora {

std::string TPostgresDBHelper::QuoteName(const std::string& name) const { return QuoteWith(name, '"', '"'); }

std::string TPostgresDBHelper::GetUpsertSQL(const std::string& schema, const std::string& table,
                                            const std::vector<std::string>& values,
                                            const std::vector<std::string>& columns,
                                            const std::vector<std::string>& keyColumns) const {
  return OnConflictUpsert(*this, schema, table, values, columns, keyColumns);
}

std::string TPostgresDBHelper::LimitRows(const std::string& sql, int count) const { return SubqueryLimit(sql, count); }

TSqlDialect TPostgresDBHelper::GetSqlDialect() const {
  TSqlDialect d;
  d.DollarQuotes = true;
  d.NestedComments = true;
  return d;
}

}  // namespace velmora
