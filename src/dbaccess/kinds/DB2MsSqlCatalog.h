#pragma once
//! Catalog answers of the DB2 and SQL Server dictionaries as plain rows.
//!
//! Their catalog queries are small, so each is read whole into a TCatalogRows
//! and parsed from there. The parsing therefore does not need a server: a
//! test hands the dictionary rows of its own (see the dictionaries'
//! RunCatalogQuery), which is how these kinds are tested where neither
//! server can run.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class TDBConnection;

//! A catalog statement with named ":name" markers and their text values.
//! Names reach the server only as bound values, never inside the SQL text.
struct TCatalogQuery {
  std::string Sql;
  std::vector<std::pair<std::string, std::string>> Params;
};

//! The rows of a catalog answer: column names and text values (nullopt for
//! NULL). Copyable; no thread rules beyond those of a value.
class TCatalogRows {
 public:
  TCatalogRows() = default;
  explicit TCatalogRows(std::vector<std::string> columns) : Columns_(std::move(columns)) {}

  //! Appends a row. Throws Exception "Catalog row with <n> values for <m>
  //! columns" when the counts differ.
  void AddRow(std::vector<std::optional<std::string>> values);
  std::size_t Count() const { return Rows_.size(); }
  const std::vector<std::string>& Columns() const { return Columns_; }

  //! The value of a column (by name, without regard to case) in a row; ""
  //! for NULL. Throws Exception "Catalog answer has no column \"<name>\"".
  std::string Text(std::size_t row, const std::string& column) const;
  bool IsNull(std::size_t row, const std::string& column) const;
  //! The value as an integer; def for NULL or a text that is not one.
  long long Integer(std::size_t row, const std::string& column, long long def = 0) const;
  //! True for "1", "-1", "true", "y", "yes" (any case); false otherwise.
  bool Flag(std::size_t row, const std::string& column) const;

 private:
  std::vector<std::string> Columns_;
  std::vector<std::vector<std::optional<std::string>>> Rows_;
  std::size_t ColumnIndex(const std::string& column) const;
};

//! Runs the query on the connection and reads every row. Throws the
//! driver's error (odbc::OdbcError) unchanged.
TCatalogRows RunCatalogQueryOn(TDBConnection& connection, const TCatalogQuery& query);

//! "schema.table" as the dictionaries' messages name a table.
inline std::string CatalogTableName(const std::string& schema, const std::string& table) {
  return schema.empty() ? table : schema + "." + table;
}

}  // namespace velmora
