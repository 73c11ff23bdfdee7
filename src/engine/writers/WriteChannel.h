#pragma once
//! How rows reach one target: the statements and transaction calls of a kind
//! (ODBC parameter arrays, PostgreSQL COPY), behind the write executor that
//! owns the row rhythm, commits and the search for failing rows.
//!
//! Rows are given as rows of a TRowBlock whose columns are the target columns
//! in write order, already converted (TValueBinder). One thread.

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DataValue.h"

namespace velmora {

//! Encodes rows as a channel's StreamRow sends them, on another thread than
//! the channel's (the one that reads and converts the source), so that the
//! channel's thread only copies the bytes out. Never changes once made.
class TRowEncoder {
 public:
  virtual ~TRowEncoder() = default;
  //! Appends the row of converted values (one per target column, in write
  //! order) as StreamRow would send it, and returns true; or returns false
  //! with out unchanged for a row the channel must encode itself.
  virtual bool Encode(const std::vector<TDataValue>& values, std::string& out) const = 0;
};

class TWriteChannel {
 public:
  virtual ~TWriteChannel() = default;
  //! Prepares the statements; called once before the first row. Throws Exception.
  virtual void Prepare() = 0;
  //! Releases statements; never throws.
  virtual void Unprepare() noexcept {}

  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  //! Rolls the open transaction back; never throws (a broken connection is
  //! reported by the next call that needs it).
  virtual void Rollback() noexcept = 0;
  //! One savepoint at a time is enough for the executor.
  virtual void Savepoint() = 0;
  virtual void RollbackToSavepoint() = 0;
  virtual void ReleaseSavepoint() = 0;
  //! Runs a statement that returns no rows (the emptying of the table by a
  //! replacing load) on the channel's connection, in the open transaction
  //! when there is one. Throws Exception with the server's message.
  virtual void Execute(const std::string& sql) = 0;
  //! True when emptying the table can be part of the load's first
  //! transaction (Execute after StartTransaction), so that a load that fails
  //! before its first commit leaves the table's rows as they were.
  virtual bool EmptiesInTransaction() const { return true; }
  //! True when a failed statement leaves the transaction usable without a
  //! savepoint (SQLite); false where it aborts or may abort it (PostgreSQL,
  //! and SQL Server for batch-aborting errors).
  virtual bool SurvivesFailedStatement() const { return false; }

  //! True when WriteMany sends many rows in one call.
  virtual bool CanWriteMany() const = 0;
  //! Sends the given rows as one unit. Throws Exception when any of them
  //! fails; then no row of the call may be taken as written.
  virtual void WriteMany(const TRowBlock& rows, const std::vector<int>& which) = 0;
  //! True when the rows of a window can also be given one at a time as they
  //! are converted (StreamBegin, StreamRow..., StreamEnd), so that the server
  //! works on the window while the rest of it is still being converted.
  virtual bool CanStream() const { return false; }
  //! Opens a window. Never throws: a failure is kept and raised by StreamEnd.
  virtual void StreamBegin() {}
  //! Adds one row to the open window. Never throws, as StreamBegin. encoded
  //! is what RowEncoder made of the row's values, or empty when it made nothing.
  virtual void StreamRow(const TRowBlock& rows, int row, std::string_view encoded = {}) {}
  //! The encoder of the rows of the load prepared last, or null when the
  //! channel encodes every row itself.
  virtual std::shared_ptr<const TRowEncoder> RowEncoder() const { return nullptr; }
  //! Whether the open window sends a row given with its encoding as those
  //! bytes alone, without reading the row's values.
  virtual bool TakesEncodedRows() const { return false; }
  //! Closes the window opened by StreamBegin; throws as WriteMany does, and
  //! then no row of the window may be taken as written. A window left open is
  //! abandoned (nothing of it written) by Rollback.
  virtual void StreamEnd() {}
  //! True when a streamed window can be closed in two steps: StreamFinish
  //! sends its end without waiting, StreamEnd later takes the server's
  //! verdict. Between the two the connection takes nothing else.
  virtual bool CanFinishAhead() const { return false; }
  //! Sends the end of the open window; never throws (a failure is kept and
  //! raised by StreamEnd).
  virtual void StreamFinish() {}
  //! Sends one row. Throws Exception with the server's message when it fails.
  virtual void WriteOne(const TRowBlock& rows, int row) = 0;
  //! True when the error means the target cannot take more rows at all (lost
  //! connection): the load ends instead of failing every later row.
  virtual bool IsFatal(const std::exception& error) const { return false; }
  //! For messages: "To Table: " + qualified name, or the statement.
  virtual std::string Describe() const = 0;
};

}  // namespace velmora
