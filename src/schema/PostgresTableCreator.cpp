#include "schema/PostgresTableCreator.h"

#include <set>

#include "base/TextUtils.h"
#include "dbaccess/TableInfo.h"
#include "dbaccess/kinds/PostgresDBHelper.h"
#include "schema/DefaultFunctions.h"

namespace velmora {

std::unique_ptr<TDBHelper> TPostgresTableCreator::CreateHelper() const { return std::make_unique<TPostgresDBHelper>(); }

void TPostgresTableCreator::FillColumnTypes() {
  ColumnTypeChoices = {"smallint", "integer",   "bigint",       "numeric(18, 2)", "real",  "double precision",
                       "boolean",  "char(255)", "varchar(255)", "text",           "bytea", "date",
                       "time",     "timestamp", "timestamptz",  "uuid",           "json",  "jsonb",
                       "xml"};
  DefaultColumnType = "varchar(255)";
}

// json and xml have no b-tree ordering, so they cannot be key columns.
void TPostgresTableCreator::FillNonKeyTypes() { NonKeyTypes = {"json", "xml"}; }

std::string TPostgresTableCreator::MapDefaultFunction(const std::string& text) const {
  switch (DefaultFunctionOf(text)) {
    case TDefaultFunction::Timestamp:
      return "CURRENT_TIMESTAMP";
    case TDefaultFunction::Date:
      return "CURRENT_DATE";
    case TDefaultFunction::Time:
      return "LOCALTIME";
    default:
      return {};
  }
}

void TPostgresTableCreator::AdjustColumn(TFieldInfo& field, std::size_t keyCount) const {
  static const std::set<std::string> integers = {"smallint", "integer", "bigint", "int", "int2", "int4", "int8"};
  // Identity needs an integer type; DB2 and SQL Server also allow decimal(p,0).
  if (field.Identity && !integers.count(LowerCase(Trim(field.ColumnType)))) field.ColumnType = "bigint";
}

void TPostgresTableCreator::BuildAfterLoadSQLs() {
  AfterLoad_.clear();
  for (const auto& column : IdentityColumns_)
    AfterLoad_.push_back(PostgresIdentityResetSQL(Helper(), TableInfo().Schema, TableInfo().TableName, column));
}

std::string PostgresIdentityResetSQL(const TDBHelper& helper, const std::string& schema, const std::string& table,
                                     const std::string& column) {
  std::string qualified = helper.QualifyName(schema, table);
  // pg_get_serial_sequence reads its first argument as a (quoted) qualified
  // name and its second as a plain column name.
  return "select setval(pg_get_serial_sequence('" + helper.EscapeText(qualified) + "', '" + helper.EscapeText(column) +
         "'), coalesce(max(" + helper.QuoteName(column) + "), 0) + 1, false) from " + qualified;
}

}  // namespace velmora
