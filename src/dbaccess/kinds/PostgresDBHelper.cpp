#include "dbaccess/kinds/PostgresDBHelper.h"

#include <sql.h>
#include <sqlext.h>

#include <set>

#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/kinds/SqlHelperCommon.h"
#include "dbaccess/odbc/Statement.h"
#include "dbaccess/odbc/Unicode.h"

namespace velmora {

std::string TPostgresDBHelper::QuoteName(const std::string& name) const { return QuoteWith(name, '"', '"'); }

std::string TPostgresDBHelper::GetUpsertSQL(const std::string& schema, const std::string& table,
                                            const std::vector<std::string>& values,
                                            const std::vector<std::string>& columns,
                                            const std::vector<std::string>& keyColumns,
                                            const TUpsertColumns& extra) const {
  return OnConflictUpsert(*this, schema, table, values, columns, keyColumns, extra.NotUpdated);
}

std::string TPostgresDBHelper::LimitRows(const std::string& sql, int count) const { return SubqueryLimit(sql, count); }

TSqlDialect TPostgresDBHelper::GetSqlDialect() const {
  TSqlDialect d;
  d.DollarQuotes = true;
  d.NestedComments = true;
  return d;
}

namespace {
// The server's type name of a result column ("date", "timestamptz", ...).
std::string TypeNameOf(SQLHSTMT statement, SQLUSMALLINT column) {
  SQLWCHAR name[128] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLColAttributeW(statement, column, SQL_DESC_TYPE_NAME, name, sizeof name, &length, nullptr)))
    return {};
  return LowerCase(odbc::FromWide(name, static_cast<std::size_t>(length) / sizeof(SQLWCHAR)));
}

struct TProbedColumn {
  std::string Quoted;  // the name in double quotes
  std::string Type;    // the server's type name, lower case
};

// The columns of sql's result, or nothing when it cannot be described or
// two of its columns share a name (they could not be selected by name).
std::vector<TProbedColumn> ProbeColumns(TDBConnection& connection, const std::string& inner, const char* caller) {
  std::vector<TProbedColumn> columns;
  try {
    odbc::Statement probe(connection.Handle());
    if (!probe.ExecDirect("select * from (\n" + inner + "\n) date_probe limit 0")) return {};
    std::set<std::string> seen;
    for (std::size_t i = 0; i < probe.Columns().size(); ++i) {
      const std::string& name = probe.Columns()[i].Name;
      if (!seen.insert(name).second) return {};
      columns.push_back({QuoteWith(name, '"', '"'), TypeNameOf(probe.Handle(), static_cast<SQLUSMALLINT>(i + 1))});
    }
  } catch (const std::exception& e) {
    TLog::Logger().Debug(std::string(caller) + ": " + e.what());
    return {};
  }
  return columns;
}

std::string InnerStatement(const std::string& sql) {
  std::string inner = Trim(sql);
  while (!inner.empty() && (inner.back() == ';' || IsBlankOrControl(inner.back()))) inner.pop_back();
  return inner;
}
}  // namespace

std::string TPostgresDBHelper::GetReadSQL(TDBConnection& connection, const std::string& sql) const {
  // The driver writes date and timestamp values as text itself: it drops
  // "BC", turns 'infinity' into 9999-12-31 23:59:59 and a date's infinity or
  // a year past 9999 into 0000-00-00. The server's own text keeps them, and
  // a value the target cannot take then fails its row instead of arriving
  // changed.
  const std::string inner = InnerStatement(sql);
  std::vector<std::string> columns;
  bool any = false;
  for (const TProbedColumn& c : ProbeColumns(connection, inner, "TPostgresDBHelper.GetReadSQL")) {
    const std::string& q = c.Quoted;
    // varchar(64), not text: a bounded column is read in blocks of rows,
    // an unbounded one row by row. The longest such text is about 40
    // characters ("294276-12-31 23:59:59.999999 BC", "infinity").
    if (c.Type == "date" || c.Type == "timestamp" || c.Type == "timestamp without time zone") {
      columns.push_back(q + "::text::varchar(64) as " + q);
      any = true;
    } else if (c.Type == "timestamptz" || c.Type == "timestamp with time zone") {
      columns.push_back("(" + q + " at time zone current_setting('TimeZone'))::text::varchar(64) as " + q);
      any = true;
    } else {
      columns.push_back(q);
    }
  }
  if (!any) return sql;
  return "select " + Join(columns, ", ") + " from (\n" + inner + "\n) text_read";
}

std::string TPostgresDBHelper::GetSampleSQL(TDBConnection& connection, const std::string& sql,
                                            std::size_t maxChars) const {
  const std::string inner = InnerStatement(sql);
  const std::string n = std::to_string(maxChars);
  std::vector<std::string> columns;
  bool any = false;
  for (const TProbedColumn& c : ProbeColumns(connection, inner, "TPostgresDBHelper.GetSampleSQL")) {
    const std::string& q = c.Quoted;
    if (c.Type == "text" || c.Type == "varchar" || c.Type == "character varying") {
      columns.push_back("left(" + q + ", " + n + ") as " + q);
      any = true;
    } else if (c.Type == "json" || c.Type == "jsonb" || c.Type == "xml" || c.Type == "unknown") {
      // The driver names jsonb, arrays and other types it does not know
      // "unknown" and reads them as text: the same text as the cast's.
      columns.push_back("left(" + q + "::text, " + n + ") as " + q);
      any = true;
    } else if (c.Type == "bytea") {
      columns.push_back("substring(" + q + " from 1 for " + n + ") as " + q);
      any = true;
    } else {
      columns.push_back(q);
    }
  }
  if (!any) return sql;
  return "select " + Join(columns, ", ") + " from (\n" + inner + "\n) sample_read";
}

}  // namespace velmora
