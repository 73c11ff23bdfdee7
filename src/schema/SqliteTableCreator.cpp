/*
 * Supplies SQLite's answers to the generic table creator: a TSqliteDBHelper, the column type
 * choices with varchar(255) as the default, an empty NonKeyTypes list, SQLite's three current-time
 * keywords, and index statements that carry the schema on the index name. AdjustColumn runs for
 * each column inside BuildSQL. An identity column that is the only key becomes type integer, so
 * the header's " primary key" identity clause makes it the rowid. Any other identity column loses
 * its identity flag, with a warning.
 */
#include "schema/SqliteTableCreator.h"

#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/TableInfo.h"
#include "dbaccess/kinds/SqliteDBHelper.h"
#include "schema/DefaultFunctions.h"

namespace velmora {

std::unique_ptr<TDBHelper> TSqliteTableCreator::CreateHelper() const { return std::make_unique<TSqliteDBHelper>(); }

void TSqliteTableCreator::FillColumnTypes() {
  ColumnTypeChoices = {"integer", "bigint",  "smallint",  "numeric",      "decimal(18, 2)", "real",
                       "double",  "boolean", "char(255)", "varchar(255)", "nvarchar(255)",  "text",
                       "blob",    "date",    "time",      "datetime",     "timestamp"};
  DefaultColumnType = "varchar(255)";
}

void TSqliteTableCreator::FillNonKeyTypes() { NonKeyTypes.clear(); }

std::string TSqliteTableCreator::MapDefaultFunction(const std::string& text) const {
  switch (DefaultFunctionOf(text)) {
    case TDefaultFunction::Timestamp:
      return "CURRENT_TIMESTAMP";
    case TDefaultFunction::Date:
      return "CURRENT_DATE";
    case TDefaultFunction::Time:
      return "CURRENT_TIME";
    default:
      // Any text that is not a known time function gives "", so DefaultLiteral goes on to its
      // literal forms.
      return {};
  }
}

std::string TSqliteTableCreator::GetIndexSQL(bool unique, const std::string& name, const std::string& keys) const {
  std::string schema = Trim(TableInfo().Schema);
  // A blank schema leaves the name bare. Otherwise schema "main" gives QuoteName("main") + ".ix".
  // The table name is written without its schema in either case.
  std::string qualifiedName = schema.empty() ? name : Helper().QuoteName(schema) + "." + name;
  return "create " + std::string(unique ? "unique " : "") + "index " + qualifiedName + " on " +
         Helper().QuoteName(Trim(TableInfo().TableName)) + " " + keys;
}

void TSqliteTableCreator::AdjustColumn(TFieldInfo& field, std::size_t keyCount) const {
  if (!field.Identity) return;
  if (field.PrimaryKey && keyCount == 1) {
    // Only a column declared exactly "integer primary key" numbers new rows.
    field.ColumnType = "integer";
    return;
  }
  // SQLite numbers rows only through a single-column integer key; with a
  // composite key the column keeps the copied values and numbers nothing.
  TLog::Logger().Warn("TSqliteTableCreator: identity column " + field.Name +
                      " is part of a composite key; it is created as a plain column");
  field.Identity = false;
}

}  // namespace velmora
