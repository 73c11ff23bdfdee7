#include "engine/writers/MsSqlWriter.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"
#include "engine/readers/OdbcRowCursor.h"
#include "schema/SqlCreator.h"
#include "schema/TableStruct.h"

namespace velmora {

namespace {
// A name inside an SQL literal: single quotes doubled, so a quote in a name
// cannot end the literal.
std::string Lit(const std::string& s) { return "'" + ReplaceAll(s, "'", "''") + "'"; }
}  // namespace

std::vector<std::string> TMsSqlWriter::IdentityQueries(const std::string& schema, const std::string& table) {
  return {
      "select c.name as column_name from sys.objects o inner join SYS.IDENTITY_COLUMNS c on o.object_id = "
      "c.object_id join sys.schemas s on s.schema_id = o.schema_id and s.name=" +
          Lit(schema) + " " + "and o.name=" + Lit(table),
      "select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = " + Lit(schema) + " " +
          "and TABLE_NAME=" + Lit(table) + " " +
          "and COLUMNPROPERTY(object_id(TABLE_NAME), COLUMN_NAME, 'IsIdentity') = 1 "};
}

void TMsSqlWriter::CheckBeforeLoad() {
  if (SqlCreator_->HasDBTypeValue("timestamp")) {
    CheckFailed_ = true;
    throw Exception("Cannot insert an explicit value into a timestamp column.");
  }
}

void TMsSqlWriter::BeforeLoad() {
  IdentityInsert_ = false;
  std::vector<std::string> identity;
  for (const std::string& sql : IdentityQueries(TableStruct_->Schema, TableStruct_->TableName)) {
    try {
      TOdbcRowCursor c;
      c.Open(Connection_->Handle(), sql, 50);
      while (c.HasRow()) {
        std::string name = UpperCase(std::string(c.Value(0).Data()));
        if (std::find(identity.begin(), identity.end(), name) == identity.end()) identity.push_back(name);
        c.Next();
      }
    } catch (const std::exception& e) {
      TLog::Logger().Debug(std::string("DetectIdentifyField: ") + e.what());
    }
  }
  for (const std::string& f : GetFieldNames())
    if (std::find(identity.begin(), identity.end(), UpperCase(f)) != identity.end()) IdentityInsert_ = true;
  if (!IdentityInsert_) return;
  try {
    Connection_->ExecSQL("SET IDENTITY_INSERT " +
                         Connection_->Helper().QualifyName(TableStruct_->Schema, TableStruct_->TableName) + " ON");
  } catch (const std::exception& e) {
    TLog::Logger().Debug(e.what());
  }
}

void TMsSqlWriter::AfterLoad() {
  if (!IdentityInsert_) return;
  try {
    Connection_->ExecSQL("SET IDENTITY_INSERT " +
                         Connection_->Helper().QualifyName(TableStruct_->Schema, TableStruct_->TableName) + " OFF");
  } catch (const std::exception& e) {
    TLog::Logger().Debug(e.what());
  }
}

}  // namespace velmora
