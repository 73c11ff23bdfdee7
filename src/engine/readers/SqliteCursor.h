#pragma once
//! A forward-only result read from a SQLite file through the SQLite library
//! itself, on a read-only connection of its own without the library's
//! per-call locking (the connection is used by one thread). The ODBC driver
//! costs several times more per value: it takes the database's lock around
//! every call and formats every number into text.
//!
//! Values as the driver hands them out, but exact:
//! - NULL stays NULL; integers as decimal text;
//! - floating-point values in SQLite's own form ("42.0", "1.0e+20") but with
//!   the fewest digits that read back to the same double (the driver writes
//!   15 significant digits, which changes 0.30000000000000004 into 0.3 and
//!   cannot write the largest doubles);
//! - text as its bytes (SQLite keeps what it was given, UTF-8 or not);
//! - any value of a column declared binary as bytes; a blob elsewhere as the
//!   driver writes it, X'<hex>'.
//!
//! One thread; the cursor owns its connection.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/DataValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

class TSqliteCursor {
 public:
  ~TSqliteCursor() { Close(); }
  //! Opens the file read-only, prepares the statement and positions on the
  //! first row; waits up to busyMs for a writer's lock. Throws Exception
  //! with SQLite's message when the file or the statement cannot be opened,
  //! or "Reading row 1 failed" when the first step fails.
  //!
  //! With snapshot, the result is first copied into a temporary table of the
  //! cursor's connection and read from there, so that the file's lock is not
  //! held for the whole read: another connection of the process that writes
  //! to the same file (a copy within one file) would otherwise wait for the
  //! read to end while the read waits for it.
  void Open(const std::string& file, const std::string& sql, int busyMs, bool snapshot = false);
  void Close() noexcept;
  bool Active() const { return Stmt_ != nullptr; }

  //! True while there is a current row. Throws Exception after a failed step.
  bool HasRow() const;
  //! Moves to the next row. Throws Exception (with SQLite's reason) when the step fails.
  void Next();
  std::int64_t RowNumber() const { return RowNumber_; }

  int FieldCount() const { return static_cast<int>(Names_.size()); }
  const std::string& FieldName(int i) const { return Names_.at(i); }
  //! The value of column i of the current row; valid until Next or Close,
  //! also when the column is asked for again (the reader compares a value
  //! with its filtered self).
  //! Throws Exception "No current row" / "Field index <i> out of range".
  TDataValue Value(int i);

  //! The shortest decimal text that reads back to exactly v (public for tests).
  static std::string DoubleText(double v);
  //! DoubleText into text, whose memory is reused.
  static void DoubleTextInto(double v, std::string& text);
  //! True when a declared column type is a binary one (public for tests).
  static bool IsBinaryDeclType(const char* declType);

 private:
  sqlite3* Db_ = nullptr;
  sqlite3_stmt* Stmt_ = nullptr;
  bool HasRow_ = false;
  std::string StepError_;
  std::int64_t RowNumber_ = 0;
  std::vector<std::string> Names_;
  std::vector<char> Binary_;
  std::vector<std::string> Text_;
  //! The row whose value Text_[i] holds (-1: none yet).
  std::vector<std::int64_t> TextRow_;
  //! Text_[i] made once per row by make (which writes it), then viewed.
  template <typename Make>
  TDataValue TextOnce(int i, Make make);
  void Step();
};

}  // namespace velmora
