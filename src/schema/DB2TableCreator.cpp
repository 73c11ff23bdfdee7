/*
 * Supplies the DB2 details of table creation: its column type choices, with varchar(255) as the
 * default, the types kept out of keys, upper-cased names, and DEFAULT clauses and date/time
 * literals in DB2 spelling.
 */
#include "schema/DB2TableCreator.h"

#include "base/TextUtils.h"
#include "dbaccess/kinds/DB2DBHelper.h"
#include "schema/DefaultFunctions.h"

namespace velmora {

std::unique_ptr<TDBHelper> TDB2TableCreator::CreateHelper() const { return std::make_unique<TDB2DBHelper>(); }

void TDB2TableCreator::FillColumnTypes() {
  ColumnTypeChoices = {"smallint", "integer",   "bigint",       "decimal(18, 2)", "real",
                       "double",   "char(254)", "varchar(255)", "graphic(127)",   "vargraphic(1024)",
                       "date",     "time",      "timestamp",    "blob",           "clob",
                       "nclob",    "dbclob",    "long varchar", "long vargraphic"};
  DefaultColumnType = "varchar(255)";
}

void TDB2TableCreator::FillNonKeyTypes() {
  NonKeyTypes = {"blob", "clob", "dbclob", "long varchar", "long vargraphic"};
}

std::string TDB2TableCreator::NormalizeName(const std::string& name) const { return UpperCase(name); }

// A timestamp column whose default is any recognised time function gets the current timestamp; a
// smallint default of "true" or "false" (any case) becomes 1 or 0; every other value goes through
// DefaultLiteral.
std::string TDB2TableCreator::GetDefaultClause() const {
  const std::string& type = FieldInfo.ColumnType;
  const std::string& value = FieldInfo.DefaultValue;
  // A time function on a timestamp column is the current timestamp; a fixed
  // timestamp stays the fixed value it was.
  if (type == "timestamp" && DefaultFunctionOf(value) != TDefaultFunction::None) return " DEFAULT CURRENT_TIMESTAMP ";
  if (type == "smallint") {
    if (SameText(value, "false")) return " DEFAULT 0 ";
    if (SameText(value, "true")) return " DEFAULT 1 ";
  }
  return " DEFAULT " + DefaultLiteral(type, value) + " ";
}

// Gives the DB2 special register for a recognised time function, or an empty string when the text
// is none.
std::string TDB2TableCreator::MapDefaultFunction(const std::string& text) const {
  switch (DefaultFunctionOf(text)) {
    case TDefaultFunction::Timestamp:
      return "CURRENT TIMESTAMP";
    case TDefaultFunction::Date:
      return "CURRENT DATE";
    case TDefaultFunction::Time:
      return "CURRENT TIME";
    default:
      return {};
  }
}

std::string TDB2TableCreator::DateTimeLiteral(const std::string& columnType, const TDefaultDateTime& value) const {
  std::string word = LowerCase(Trim(columnType));
  // Drops any precision, so "TIMESTAMP(6)" is judged as "timestamp"; without '(' the whole word
  // stays.
  word = Trim(word.substr(0, word.find('(')));
  std::string time = ReplaceAll(value.Time, ":", ".") + (value.Fraction.empty() ? "" : "." + value.Fraction);
  if (word == "time" && value.HasTime) return "'" + time + "'";
  if (word == "date" && value.HasDate) return "'" + value.Date + "'";
  // Any other column type with a date gets date-time, e.g. D with no time gives 'D-00.00.00'.
  if (word != "time" && word != "date" && value.HasDate)
    return "'" + value.Date + "-" + (value.HasTime ? time : std::string("00.00.00")) + "'";
  // A value that does not suit the column: as it was, for DB2 to judge.
  return "'" + value.StandardText() + "'";
}

}  // namespace velmora
