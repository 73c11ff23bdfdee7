#pragma once
//! Rows into PostgreSQL through libpq: windows with COPY ... FROM STDIN,
//! single rows with a prepared INSERT. Used by the Postgres writer when the
//! load appends or replaces (COPY only inserts).
//!
//! Windows go in COPY's binary format when every column's type has a binary
//! form here (PgBinaryValue.h) and the server is 12 or later: the server then
//! does not parse numbers, dates and times from text. The first value that is
//! not in the plain form of its type fails its window, which the executor
//! writes again row by row (through the INSERT, whose text parameters the
//! server reads as it reads COPY text), and the channel's later windows go in
//! text. Every window goes in text when a column's type has no binary form
//! here or the server is older.
//!
//! COPY text format: columns separated by a tab, rows ended by a line feed,
//! NULL as \N, backslash, tab, line feed and carriage return escaped with a
//! backslash, bytea as \\x + hexadecimal. A text holding a NUL character
//! cannot be stored by PostgreSQL and fails its row.
//!
//! One thread; the connection is not owned and must outlive the channel.

#include <libpq-fe.h>

#include <string_view>
#include <string>
#include <vector>

#include "engine/writers/PgBinaryValue.h"
#include "engine/writers/ValueBinder.h"
#include "engine/writers/WriteChannel.h"

namespace velmora {

//! Appends one value in COPY text format. Returns false for a text with a NUL.
bool AppendCopyValue(std::string& out, const TDataValue& value);
//! A name in double quotes with inner double quotes doubled.
std::string PgQuoteName(const std::string& name);

class TPgCopyChannel : public TWriteChannel {
 public:
  //! schema may be empty (the search path decides).
  TPgCopyChannel(PGconn* conn, std::string schema, std::string table, std::vector<TColumnBinding> columns);
  void Prepare() override;
  void Unprepare() noexcept override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() noexcept override;
  void Savepoint() override;
  void RollbackToSavepoint() override;
  void ReleaseSavepoint() override;
  void Execute(const std::string& sql) override;
  bool CanWriteMany() const override { return true; }
  void WriteMany(const TRowBlock& rows, const std::vector<int>& which) override;
  bool CanStream() const override { return true; }
  void StreamBegin() override;
  void StreamRow(const TRowBlock& rows, int row, std::string_view encoded = {}) override;
  std::shared_ptr<const TRowEncoder> RowEncoder() const override { return Encoder_; }
  bool TakesEncodedRows() const override { return InWindow_ && WindowBinary_; }
  void StreamEnd() override;
  bool CanFinishAhead() const override { return true; }
  void StreamFinish() override;
  void WriteOne(const TRowBlock& rows, int row) override;
  bool IsFatal(const std::exception& error) const override;
  std::string Describe() const override { return InsertSql_; }

 private:
  PGconn* Conn_;
  std::string Schema_, Table_;
  std::vector<TColumnBinding> Columns_;
  std::string CopySql_, CopyBinarySql_, InsertSql_;
  //! Per column, its binary form; empty when windows go in text.
  std::vector<TPgBinaryType> BinaryTypes_;
  //! Encodes binary rows ahead (made with BinaryTypes_ at Prepare; its rows
  //! are used only while windows go in binary).
  std::shared_ptr<const TRowEncoder> Encoder_;
  //! The open window goes in binary.
  bool WindowBinary_ = false;
  std::string Buffer_;
  std::vector<std::string> Scratch_;
  bool InTransaction_ = false;
  //! A transaction was asked for and not yet opened: "begin" travels with the
  //! next statement instead of costing a round trip of its own.
  bool BeginPending_ = false;
  // A window begun and its verdict not yet taken; its current COPY
  // statement open; what failed while it was open (its statement refused, a
  // row that cannot be written, data the connection did not take).
  bool InWindow_ = false;
  bool CopyOpen_ = false;
  // The window's end is sent and its verdict not yet taken.
  bool EndSent_ = false;
  // A binary window goes in several COPY statements (see kBinaryRowsPerCopy):
  // rows in the window and in the current statement, and an earlier one
  // ended whose result is not yet taken.
  int WindowRows_ = 0;
  int StatementRows_ = 0;
  bool StatementEndPending_ = false;
  bool SendFailed_ = false;
  // StatementError_: the first failure of the window's statements.
  std::string StartError_, RowFailure_, StatementError_;
  void Exec(const char* sql);
  //! Sends the window's query (with a pending "begin") and starts its first
  //! COPY; false when the server refused it (kept in StatementError_).
  bool OpenStatement();
  //! Marks a COPY open and sends the binary signature.
  void StartCopy();
  //! What follows the statement ended last: the window's next COPY, which is
  //! started (true when there is one); the window's end, where statements
  //! that got no rows store nothing; or its abandonment, which fails them.
  enum class TAfter { Next, Finish, Abandon };
  //! Waits for the result of the COPY statement ended last.
  bool TakeStatementResult(TAfter after);
  //! Sends what Buffer_ holds, starting the window's next statement first when none is open.
  void SendBuffer();
  //! Sends what Buffer_ holds (up to the length of a large text or bytea
  //! field of the current binary row), then the field's bytes straight from
  //! the value.
  void SendLargeField(std::string_view data);
  //! Ends the current binary statement with what Buffer_ holds.
  void EndStatement();
  //! Sends the end of the open statement, failing it when a row could not go out.
  void CloseStatement();
  //! Ends an open COPY so that nothing of it is written; never throws.
  void AbandonCopy() noexcept;
  //! "begin; " when a transaction is pending, else nothing; marks it open.
  std::string TakeBegin();
  //! The binary form of every column, or empty when one has none (or the
  //! server cannot be asked, or is older than 12).
  std::vector<TPgBinaryType> ColumnBinaryTypes();
};

}  // namespace velmora
