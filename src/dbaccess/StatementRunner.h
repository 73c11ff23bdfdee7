#pragma once
//! Runs one statement the way an interactive window needs it: the answer is
//! either a result set (its columns, then rows read in blocks as they are
//! wanted) or the number of rows the statement affected. A statement that
//! runs can be cancelled from another thread (the driver's cancel).
//!
//! Values are read as the readers of a run read them (TDBQuery's texts):
//! numbers as the driver writes them, dates "yyyy-mm-dd", binary values as
//! their bytes. Threads: one thread runs Run/Fetch/Close at a time; Cancel
//! may come from any thread at any moment. The connection must outlive it.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dbaccess/DBQuery.h"

namespace velmora {

class TDBConnection;

//! One row of a result: the values as text (bytes for binary columns).
struct TResultRow {
  std::vector<std::string> Values;
  std::vector<bool> Nulls;
};

class TStatementRunner {
 public:
  explicit TStatementRunner(TDBConnection& connection);
  ~TStatementRunner();
  TStatementRunner(const TStatementRunner&) = delete;
  TStatementRunner& operator=(const TStatementRunner&) = delete;

  //! Runs the statement (closing a result still open). True when it produced
  //! a result set (then Fields() and Fetch()); false when it did not (then
  //! AffectedRows()). Throws OdbcError, Exception "Not connected", and
  //! Exception "Cancelled by the user" when Cancel stopped it.
  bool Run(const std::string& sql);
  //! Rows the last statement without a result affected; -1 when unknown.
  long long AffectedRows() const { return Affected_; }
  bool HasResult() const { return Active_; }
  const std::vector<TDBFieldDesc>& Fields() const { return Fields_; }
  //! True for a column whose values are bytes.
  bool IsBinaryColumn(std::size_t column) const;
  //! Appends up to max rows of the result; returns how many were added
  //! (0 at the end). Throws like Run.
  std::size_t Fetch(std::size_t max, std::vector<TResultRow>& rows);
  //! True once every row was fetched (or when there is no result).
  bool Eof() const { return !Active_ || Eof_; }
  //! Closes the result and frees the statement. Never throws.
  void Close() noexcept;
  //! Cancels what runs now (any thread); does nothing when nothing runs.
  void Cancel() noexcept;
  //! Rows per block read from the driver (default 100); set before Run.
  void SetBlockRows(std::size_t rows) { BlockRows_ = rows ? rows : 1; }

 private:
  TDBConnection* Connection_;
  std::mutex Lock_;  // guards Stmt_ against Cancel from another thread
  std::unique_ptr<odbc::Statement> Stmt_;
  std::atomic<bool> Cancelled_{false};
  bool Active_ = false;
  bool Eof_ = true;
  bool HaveBlock_ = false;
  std::size_t BlockRow_ = 0;
  std::size_t BlockRows_ = 100;
  long long Affected_ = -1;
  std::vector<TDBFieldDesc> Fields_;
  [[noreturn]] void Rethrow();
};

}  // namespace velmora
