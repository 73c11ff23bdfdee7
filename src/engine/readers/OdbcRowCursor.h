#pragma once
//! A forward-only result read in blocks of rows (ODBC block fetch), handing
//! out the current row's values as TDataValue: NULL stays NULL, binary
//! columns stay bytes, text is UTF-8. Large values are read by the driver
//! layer in chunks. Memory stays that of one block however long the result.
//!
//! A failed fetch is remembered: the rows after it cannot be read, so HasRow
//! then throws instead of ending quietly (a short read must not look like a
//! complete one), and the failed row's values are never handed out.
//!
//! One thread; the connection must outlive the cursor.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/odbc/Connection.h"
#include "dbaccess/odbc/Statement.h"
#include "engine/DataValue.h"

namespace velmora {

class TOdbcRowCursor {
 public:
  //! Runs the statement and positions on the first row. Throws odbc::OdbcError.
  void Open(odbc::Connection& connection, const std::string& sql, std::size_t fetchRows);
  //! Reads the rows of a server cursor that is already declared, page by
  //! page: "fetch forward <n> from <cursor>", with n chosen so that a page
  //! holds about PageBytes of data (a few rows of large objects, thousands
  //! of short rows), since the driver holds a whole page in memory.
  //! Positions on the first row. Throws odbc::OdbcError.
  void OpenPaged(odbc::Connection& connection, const std::string& cursor, std::size_t fetchRows);
  std::size_t PageBytes = 8u << 20;
  std::size_t MaxPageRows = 10000;
  //! Never throws.
  void Close() noexcept;
  bool Active() const { return Stmt_ != nullptr; }

  //! True while there is a current row. Throws Exception after a failed fetch.
  bool HasRow() const;
  //! Moves to the next row. Throws Exception (with the driver's reason) when the fetch fails.
  void Next();
  //! Rows moved over since Open (the current row's 0-based number).
  std::int64_t RowNumber() const { return RowNumber_; }

  int FieldCount() const { return static_cast<int>(Names_.size()); }
  const std::string& FieldName(int i) const { return Names_.at(i); }
  const std::vector<odbc::ColumnDesc>& Columns() const;
  //! The value of column i of the current row; valid until Next or Close.
  //! Throws Exception "No current row" / "Field index <i> out of range".
  TDataValue Value(int i);

 private:
  std::unique_ptr<odbc::Statement> Stmt_;
  std::vector<std::string> Names_;
  std::vector<std::string> Text_;      // converted values of the current row, reused
  std::vector<std::int64_t> TextRow_;  // the row each Text_ entry belongs to
  std::size_t BlockRow_ = 0;
  bool HasRow_ = false;
  std::string FetchError_;
  std::int64_t RowNumber_ = 0;
  // paged reading
  odbc::Connection* Conn_ = nullptr;
  std::string Cursor_;
  std::size_t FetchRows_ = 1;
  std::size_t PageRows_ = 0;   // rows asked for by the current page
  std::size_t PageGot_ = 0;    // rows of the current page moved over
  std::size_t PageBytes_ = 0;  // bytes of values read from the current page
  void FetchBlock();
  //! Runs execute (which makes Stmt_ hold a result), then reads the names and the first block; closes on failure.
  void Start(const std::function<void()>& execute);
  //! Runs the next page's statement; false when the last page was short.
  bool NextPage();
  void ExecPage(std::size_t rows);
};

}  // namespace velmora
