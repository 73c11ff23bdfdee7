/*
 * Reads catalog answers into memory as text rows and gives typed access to their values.
 * RunCatalogQueryOn binds the query's named text values, reads every row and takes the column
 * names from the opened result. AddRow makes every row as wide as the column list, so a column
 * index found by name is valid in every row.
 */
#include "dbaccess/kinds/DB2MsSqlCatalog.h"

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBQuery.h"

namespace velmora {

void TCatalogRows::AddRow(std::vector<std::optional<std::string>> values) {
  if (values.size() != Columns_.size()) {
    throw Exception("Catalog row with " + std::to_string(values.size()) + " values for " +
                    std::to_string(Columns_.size()) + " columns");
  }
  Rows_.push_back(std::move(values));
}

// A linear search that returns the first column whose name matches the requested one regardless of
// case.
std::size_t TCatalogRows::ColumnIndex(const std::string& column) const {
  for (std::size_t i = 0; i < Columns_.size(); ++i) {
    if (SameText(Columns_[i], column)) return i;
  }
  throw Exception("Catalog answer has no column \"" + column + "\"");
}

// at() throws std::out_of_range when the row number is past the end.
std::string TCatalogRows::Text(std::size_t row, const std::string& column) const {
  const auto& value = Rows_.at(row)[ColumnIndex(column)];
  return value ? *value : std::string();
}

bool TCatalogRows::IsNull(std::size_t row, const std::string& column) const {
  return !Rows_.at(row)[ColumnIndex(column)].has_value();
}

// The text is trimmed first, so " 42 " gives 42 and "4x" gives def.
long long TCatalogRows::Integer(std::size_t row, const std::string& column, long long def) const {
  long long value = def;
  if (IsNull(row, column) || !TryParseInteger(Trim(Text(row, column)), value)) return def;
  return value;
}

// A NULL reads as "", which gives false.
bool TCatalogRows::Flag(std::size_t row, const std::string& column) const {
  std::string v = Trim(Text(row, column));
  return v == "1" || v == "-1" || SameText(v, "true") || SameText(v, "y") || SameText(v, "yes");
}

// Every parameter is bound as text under its marker name.
TCatalogRows RunCatalogQueryOn(TDBConnection& connection, const TCatalogQuery& query) {
  TDBQuery q(connection);
  q.SetSQL(query.Sql);
  for (const auto& [name, value] : query.Params) q.ParamByName(name).SetText(value);
  q.SetFetchRows(200);
  q.Open();
  std::vector<std::string> columns;
  for (const TDBFieldDesc& f : q.Fields()) columns.push_back(f.Name);
  TCatalogRows rows(columns);
  for (; !q.Eof(); q.Next()) {
    std::vector<std::optional<std::string>> values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // A NULL is kept as nullopt, which lets IsNull tell it apart from an empty string.
      if (q.IsNull(i)) {
        values.emplace_back(std::nullopt);
      } else {
        values.emplace_back(q.AsString(i));
      }
    }
    rows.AddRow(std::move(values));
  }
  q.Close();
  return rows;
}

}  // namespace velmora
