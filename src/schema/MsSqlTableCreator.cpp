#include "schema/MsSqlTableCreator.h"

#include "dbaccess/kinds/MsSqlDBHelper.h"
#include "schema/DefaultFunctions.h"

namespace velmora {

std::unique_ptr<TDBHelper> TMsSqlTableCreator::CreateHelper() const { return std::make_unique<TMsSqlDBHelper>(); }

void TMsSqlTableCreator::FillColumnTypes() {
  ColumnTypeChoices = {"bigint", "binary(50)", "bit", "char(255)", "datetime", "decimal(18, 2)", "float", "image",
                       "int", "money", "nchar(255)", "ntext", "numeric(18, 2)", "nvarchar(255)", "nvarchar(MAX)",
                       "real", "smalldatetime", "smallint", "smallmoney", "sql_variant", "text", "timestamp", "tinyint",
                       "uniqueidentifier", "varbinary(50)", "varbinary(MAX)", "varchar(255)", "varchar(MAX)", "xml",
                       // SQL Server 2008 and later
                       "date", "time", "datetime2", "datetimeoffset"};
  DefaultColumnType = "nvarchar(255)";
}

void TMsSqlTableCreator::FillNonKeyTypes() {
  NonKeyTypes = {"binary",    "image", "sql_variant",  "text",         "ntext",
                 "varbinary", "xml",   "varchar(MAX)", "nvarchar(MAX)"};
}

std::string TMsSqlTableCreator::MapDefaultFunction(const std::string& text) const {
  switch (DefaultFunctionOf(text)) {
    case TDefaultFunction::Timestamp:
      return "getdate()";
    case TDefaultFunction::Date:
      return "CONVERT(date, getdate())";
    case TDefaultFunction::Time:
      return "CONVERT(time, getdate())";
    default:
      return {};
  }
}

}  // namespace velmora
