/*
 * Prepares loads into SQL Server. A table with a timestamp-typed value is refused before anything
 * is written, and date-time bindings are capped to the fraction digits their column keeps.
 * BeforeLoad reads the table's identity columns from the catalog and keeps those among the written
 * fields. It hands them to the SQL creator and sends IDENTITY_INSERT ON only when at least one is
 * written. AfterLoad sends OFF only when IdentityInsert_ records that BeforeLoad turned it on.
 */
#include "engine/writers/MsSqlWriter.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/kinds/MsSqlDBDictionary.h"
#include "schema/SqlCreator.h"
#include "schema/TableStruct.h"

namespace velmora {

std::string TMsSqlWriter::IdentityInsertSQL(const TDBHelper& helper, const std::string& schema,
                                            const std::string& table, bool on) {
  return "SET IDENTITY_INSERT " + helper.QualifyName(schema, table) + (on ? " ON" : " OFF");
}

int TMsSqlWriter::FractionDigitsKept(int reportedScale) {
  // Scales 1 to 6 are kept; every other value, 7 and above included, becomes 7. For example, 3
  // gives 3, and 0 or 9 gives 7.
  return reportedScale > 0 && reportedScale < 7 ? reportedScale : 7;
}

void TMsSqlWriter::CheckBeforeLoad() {
  if (SqlCreator_->HasDBTypeValue("timestamp")) {
    CheckFailed_ = true;
    throw Exception("Cannot insert an explicit value into a timestamp column.");
  }
}

void TMsSqlWriter::AdjustColumnBindings(std::vector<TColumnBinding>& cols) {
  for (TColumnBinding& c : cols)
    if (IsDateTimeType(c.Type) && c.Type != ftDate) c.FractionLimit = FractionDigitsKept(c.Scale);
}

void TMsSqlWriter::BeforeLoad() {
  // Both are reset first so a writer reused for another table keeps nothing from the last one, and
  // a throw below leaves IdentityInsert_ false, so AfterLoad sends no OFF.
  IdentityInsert_ = false;
  IdentityColumns_.clear();
  const TDBHelper& helper = Connection_->Helper();
  const std::string& schema = TableStruct_->Schema;
  const std::string& table = TableStruct_->TableName;
  // The dictionary's query names the catalog views in lower case (a
  // case-sensitive database refuses SYS.IDENTITY_COLUMNS) and binds the
  // schema and the table, so that a table of the same name in another
  // schema cannot answer for this one.
  TCatalogQuery query = TMsSqlDBDictionary::IdentityQuery(schema, table);
  try {
    TCatalogRows rows = RunCatalogQueryOn(*Connection_, query);
    for (std::size_t i = 0; i < rows.Count(); ++i) {
      const std::string column = rows.Text(i, "column_name");
      // Catalog and field names are compared without regard to case, but the field's own spelling
      // is stored; identity columns the load does not write are dropped.
      for (const std::string& f : GetFieldNames())
        if (SameText(f, column)) IdentityColumns_.push_back(f);
    }
  } catch (const std::exception& e) {
    std::string message = "The identity columns of " + helper.QualifyName(schema, table) +
                          " could not be read, so identity insert cannot be set for its rows.\r\n" + query.Sql +
                          "\r\n" + e.what();
    TLog::Logger().Error(message);
    throw Exception(message);
  }
  // Called before the early return, so the creator receives the list even when it is empty.
  SqlCreator_->SetIdentityFields(IdentityColumns_);
  if (IdentityColumns_.empty()) return;
  const std::string sql = IdentityInsertSQL(helper, schema, table, true);
  try {
    Connection_->ExecSQL(sql);
  } catch (const std::exception& e) {
    // Error 8107: another table of this session still has identity insert on.
    std::string message = sql + "\r\n" + e.what();
    TLog::Logger().Error(message);
    throw Exception(message);
  }
  // Set only after ON has succeeded, so a failed ON never leads AfterLoad to send OFF.
  IdentityInsert_ = true;
}

void TMsSqlWriter::AfterLoad() {
  if (!IdentityInsert_) return;
  // Cleared before the statement runs, so a second AfterLoad after a failed OFF sends nothing.
  IdentityInsert_ = false;
  const std::string sql =
      IdentityInsertSQL(Connection_->Helper(), TableStruct_->Schema, TableStruct_->TableName, false);
  try {
    Connection_->ExecSQL(sql);
  } catch (const std::exception& e) {
    TLog::Logger().Warn(sql + "\r\n" + e.what() +
                        "\r\nThe next table of this session that needs identity insert will be refused it.");
  }
}

}  // namespace velmora
