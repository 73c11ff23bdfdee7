#pragma once
//! A forward-only result read from PostgreSQL through libpq as
//! "COPY (<query>) TO STDOUT" in text format: the server streams the rows in
//! one go, libpq hands them over one row at a time, and the socket's flow
//! control keeps memory at about one row however long the result. This is
//! several times cheaper than the ODBC driver's cursor fetches, which convert
//! every value to UTF-16 and back.
//!
//! Values are the server's text (the session runs with DateStyle ISO,
//! shortest exact floats and bytea as hex), handed out as TDataValue: NULL
//! stays NULL, bytea columns become their bytes, booleans "1" and "0" as the
//! ODBC driver hands them out, everything else the server's UTF-8 text.
//!
//! A failed fetch is remembered like TOdbcRowCursor's: HasRow then throws, so
//! a result cut short (a server error at row n, a lost connection) never looks
//! complete.
//!
//! One thread. The connection is not owned; a cursor closed before the end of
//! its result leaves the connection in the middle of a COPY, so the owner
//! must drop the connection then (see Close).

#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DataValue.h"

namespace velmora {

class TPgCopyOutCursor {
 public:
  ~TPgCopyOutCursor() { Close(); }
  //! Describes the query, starts the COPY and positions on the first row.
  //! Throws Exception with the server's message when the query cannot start
  //! (nothing was read then), or "Reading row 1 failed" when the first row fails.
  void Open(PGconn* conn, const std::string& query);
  //! Frees the current row. Returns false when the COPY had not ended: the
  //! connection is then unusable for other statements.
  bool Close() noexcept;
  bool Active() const { return Conn_ != nullptr; }

  //! True while there is a current row. Throws Exception after a failed fetch.
  bool HasRow() const;
  //! Moves to the next row. Throws Exception (with the server's reason) when the fetch fails.
  void Next();
  //! Rows moved over since Open (the current row's 0-based number).
  std::int64_t RowNumber() const { return RowNumber_; }

  int FieldCount() const { return static_cast<int>(Names_.size()); }
  const std::string& FieldName(int i) const { return Names_.at(i); }
  //! The value of column i of the current row; valid until Next or Close.
  //! Throws Exception "No current row" / "Field index <i> out of range".
  TDataValue Value(int i) const;

  //! Splits one COPY text line (with or without its line feed) into fields,
  //! undoing the escapes; bytea fields (isBinary) are decoded from hex.
  //! values (as many as there are columns) views each field: in the line
  //! itself when it needs no change, else in scratch[col] (one per column).
  //! Returns an empty text when the line is well formed, else what is wrong.
  //! Public for tests.
  static std::string ParseLine(const char* line, std::size_t size, const std::vector<char>& isBinary,
                               const std::vector<char>& isBool, std::vector<std::string>& scratch,
                               std::vector<std::string_view>& values, std::vector<char>& isNull);

 private:
  PGconn* Conn_ = nullptr;
  bool InCopy_ = false;
  bool HasRow_ = false;
  std::string FetchError_;
  std::int64_t RowNumber_ = 0;
  std::vector<std::string> Names_;
  std::vector<char> Binary_, Bool_;
  char* Line_ = nullptr;  // the current row's line, from libpq
  std::vector<std::string> Scratch_;
  std::vector<std::string_view> Values_;
  std::vector<char> Null_;
  void Fetch();
  void FreeLine() noexcept;
  //! Ends the COPY after its last row: reads the final result; throws on a server error.
  void Finish();
};

}  // namespace velmora
