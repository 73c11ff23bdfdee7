#include "schema/MsSqlTableCreator.h"

#include "base/TextUtils.h"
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

std::string TMsSqlTableCreator::DateTimeLiteral(const std::string& columnType, const TDefaultDateTime& value) const {
  std::string type = LowerCase(Trim(columnType));
  std::string word = Trim(type.substr(0, type.find('(')));
  std::string fraction = value.Fraction.empty() ? std::string() : "." + value.Fraction;
  bool legacy = word == "datetime" || word == "smalldatetime";
  if (word == "time" && value.HasTime) return "'" + value.Time + fraction + "'";
  if (word != "time" && value.HasDate && (word == "date" || !value.HasTime))
    // 'yyyymmdd' is read the same under every DATEFORMAT, also by datetime.
    return "'" + (legacy ? ReplaceAll(value.Date, "-", "") : value.Date) + "'";
  // More than 3 digits for datetime or 7 for datetime2 make the server
  // refuse the default at insert time rather than round it: kept as given.
  if (word != "time" && word != "date" && value.HasDate) return "'" + value.Date + "T" + value.Time + fraction + "'";
  // A value that does not suit the column: as it was, for the server to judge.
  return "'" + value.StandardText() + "'";
}

std::string TMsSqlTableCreator::GetUniqueIndexFilter(const std::vector<std::string>& nullableColumns) const {
  std::vector<std::string> conditions;
  for (const auto& column : nullableColumns) conditions.push_back(column + " is not null");
  return " where " + Join(conditions, " and ");
}

}  // namespace velmora
