#include "engine/writers/DB2Writer.h"

#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/TableInfo.h"
#include "schema/SqlCreator.h"
#include "schema/TableStruct.h"

namespace velmora {

std::string TDB2Writer::NextIdentitySQL(const TDBHelper& helper, const std::string& schema, const std::string& table,
                                        const std::string& column) {
  return "SELECT COALESCE(MAX(" + helper.QuoteName(column) + "), 0) + 1 FROM " + helper.QualifyName(schema, table);
}

std::string TDB2Writer::RestartIdentitySQL(const TDBHelper& helper, const std::string& schema, const std::string& table,
                                           const std::string& column, const std::string& next) {
  // RESTART WITH takes a constant, so the next value is read first. The
  // statement form is DB2 LUW's ALTER TABLE ... ALTER COLUMN ... RESTART WITH
  // (unconfirmed against IBM's page: our DB2 reference does not cover it).
  return "ALTER TABLE " + helper.QualifyName(schema, table) + " ALTER COLUMN " + helper.QuoteName(column) +
         " RESTART WITH " + next;
}

void TDB2Writer::BeforeLoad() {
  IdentityColumns_.clear();
  std::vector<std::pair<std::string, std::string>> types;
  try {
    std::unique_ptr<TDBDictionary> dictionary = TDBObjectFactory::CreateDictionary(*Connection_);
    std::unique_ptr<TTableInfo> info = dictionary->GetTableInfo(TableStruct_->Schema, TableStruct_->TableName);
    for (const std::string& f : GetFieldNames())
      for (const std::string& column : info->Columns) {
        if (!SameText(f, column)) continue;
        if (info->IsIdentity(column)) IdentityColumns_.push_back(column);
        types.emplace_back(f, info->ColumnTypes.Value(column));
        break;
      }
  } catch (const std::exception& e) {
    // Without the catalog the load still runs: the upsert's markers go
    // untyped (DB2 may then refuse the statement, which fails loudly) and no
    // identity column is moved after the load.
    TLog::Logger().Warn("The catalog of " +
                        Connection_->Helper().QualifyName(TableStruct_->Schema, TableStruct_->TableName) +
                        " could not be read: " + e.what());
  }
  SqlCreator_->SetIdentityFields(IdentityColumns_);
  SqlCreator_->SetTargetTypes(std::move(types));
}

void TDB2Writer::AfterLoad() {
  const TDBHelper& helper = Connection_->Helper();
  for (const std::string& column : IdentityColumns_) {
    std::string sql = NextIdentitySQL(helper, TableStruct_->Schema, TableStruct_->TableName, column);
    try {
      TDBQuery q(*Connection_);
      q.SetSQL(sql);
      q.Open();
      std::string next = q.Eof() ? std::string() : Trim(q.AsString(0));
      q.Close();
      if (next.empty()) continue;
      sql = RestartIdentitySQL(helper, TableStruct_->Schema, TableStruct_->TableName, column, next);
      Connection_->ExecSQL(sql);
      TLog::Logger().Info(sql);
    } catch (const std::exception& e) {
      TLog::Logger().Warn("The identity column " + column + " of " +
                          helper.QualifyName(TableStruct_->Schema, TableStruct_->TableName) +
                          " could not be moved past the loaded keys; rows inserted without a key may collide.\r\n" +
                          sql + "\r\n" + e.what());
    }
  }
}

}  // namespace velmora
