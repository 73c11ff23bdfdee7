#pragma once
//! Write executors: turn the values a writer receives into rows of the target
//! table, with the transaction rhythm and the handling of failing rows.
//! "one_by_one" (TOneByOneExecutor) sends each row at Write; "batch"
//! (TBatchExecutor) gathers windows of up to CommitCount rows. One
//! implementation serves both, so that they cannot drift apart.
//!
//! The life of a window:
//! 1. Gathered: BeginRow, the values (SetValue, SetPreparedValue, or the row
//!    whole by SetPreparedRow) and Write add a row to the pending window. A
//!    value that does not convert fails its row, reported in row order.
//! 2. Streamed, where the channel can (CanStream): its rows go out as they
//!    are handed over, unless the window before it is still in flight.
//! 3. Closed when a commit is due (every CommitCount rows), past
//!    SetWindowByteLimit's bytes, at EndSource or at Finish: sent in one call
//!    (parameter arrays, COPY), or row by row after a window with failing rows.
//! 4. In flight, where the channel can end a window without waiting
//!    (CanFinishAhead): the next window gathers while the server finishes it.
//! 5. Judged at once when closed or, in flight, when the next window closes
//!    (or at SettleWindow, EndSource, Finish), before any row of the next is
//!    sent: a failed window is undone and replayed row by row to find the
//!    failing rows; failures are reported in row order.
//! 6. Committed after its judgement when a commit is due, and at Finish.
//!
//! What a caller sees is the same for both strategies: the same rows are
//! written, the same failures reported in the same order, the commits come at
//! the same rows, and when the failure handler says stop, no row begun after
//! the failing one is written. A failed row never costs a row already written.
//!
//! One thread. The channel is owned.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/PreparedRows.h"
#include "engine/writers/DataWriter.h"
#include "engine/writers/ValueBinder.h"
#include "engine/writers/WriteChannel.h"

namespace velmora {

class TDBWriteExecutor {
 public:
  //! Reports a failure; returns false to stop. Throws when there is no handler.
  using TReport = std::function<bool(const TRowFailure&)>;

  TDBWriteExecutor(std::unique_ptr<TWriteChannel> channel, std::vector<TColumnBinding> columns);
  virtual ~TDBWriteExecutor();

  //! The strategy name ("one_by_one", "batch").
  virtual std::string Name() const = 0;

  void SetHooks(TValueHooks hooks) { Hooks_ = std::move(hooks); }
  //! Rows between commits (default 1000; below 1 means 1).
  void SetCommitCount(int rows) { CommitCount_ = rows < 1 ? 1 : rows; }
  int CommitCount() const { return CommitCount_; }
  //! Where failures go; deferred = a handler exists (failures may be reported
  //! after later rows were handed over). Without one, SetValue throws at once
  //! for a value that does not convert, and the batch strategy sends row by
  //! row, so that each failure surfaces at the row that caused it.
  void SetReport(TReport report, bool deferred) {
    Report_ = std::move(report);
    Deferred_ = deferred;
  }
  //! A partial window is sent once its values hold this many bytes (default 8 MB).
  void SetWindowByteLimit(std::size_t bytes) { WindowByteLimit_ = bytes; }
  //! Statements that empty the table before its rows come (a replacing load),
  //! tried in order until one runs: Prepare runs them once the statements of
  //! the load are prepared, so that a load that cannot start leaves the table
  //! as it was; and inside the first transaction where the channel allows it
  //! (TWriteChannel::EmptiesInTransaction), so that a load that fails before
  //! its first commit leaves the table's rows too. Empty: nothing is emptied.
  void SetEmptyStatements(std::vector<std::string> statements) { EmptyStatements_ = std::move(statements); }

  //! Prepares the channel, starts the first transaction and empties the
  //! table (SetEmptyStatements). Throws Exception; the last emptying
  //! statement's failure names the statement.
  void Prepare();
  //! Starts a row; tag is reported back with its failure.
  void BeginRow(std::int64_t tag);
  //! Column i of the current row. Throws only without a handler, for a value
  //! that does not convert ("Column <name>: <reason>").
  void SetValue(int i, const TDataValue& value) { Set(i, value, nullptr); }
  //! SetValue with the value as Preparer() converted it.
  void SetPreparedValue(int i, const TDataValue& value, const TBoundValue& bound) { Set(i, value, &bound); }
  //! Converts values as SetValue does, with a binder of its own (see TValuePreparer).
  TValuePreparer* Preparer() { return &Preparer_; }
  //! The current row as Preparer() encoded it (EncodeRow), after its values
  //! came through SetPreparedValue; the channel sends these bytes instead of
  //! encoding the row itself. Ignored for a row with a value set otherwise.
  void SetEncodedRow(const TDataValue& encoded);
  //! Every value of the current row at once, converted and encoded ahead by
  //! Preparer(): SetPreparedValue for each column and SetEncodedRow, but the
  //! window keeps the reference instead of copies; the values are copied in
  //! only when something needs them (a window sent otherwise than by its
  //! encodings, a replay, a report). False (nothing set) when the row does
  //! not fit this executor or no encoder made it.
  bool SetPreparedRow(const TPreparedRow& row);
  //! Hands the row over. Throws Exception for failures that end the load
  //! (commit, lost connection), and without a handler for the row's failure.
  void Write();
  //! Sends what is pending and commits. Throws Exception when that fails.
  void Finish();
  //! Judges a window still waiting for its verdict (see above) now, and
  //! reports its failures: called before a failure found outside the
  //! executor is counted, so that failures are counted in row order across
  //! windows too. Throws as Write does.
  void SettleWindow() { Settle(); }
  //! Sends the rows handed over and judges them now, reporting their
  //! failures, without a commit; then lifts a stop, so that rows handed
  //! afterwards (another source's) are written again. Throws as Write does.
  void EndSource();
  //! Rolls back what is not committed and releases the channel. Never throws.
  void Abort() noexcept;

  //! Rows handed to Write (failed ones included): the commit rhythm's count.
  std::int64_t RowsHanded() const { return RowsHanded_; }
  //! Rows written and committed.
  std::int64_t RowsCommitted() const { return RowsCommitted_; }
  //! Rows of a commit that failed because the connection was lost: the
  //! server may have saved them before it went away.
  std::int64_t RowsInDoubt() const { return RowsInDoubt_; }
  //! Rows reported as failed.
  std::int64_t RowsFailed() const { return RowsFailed_; }
  //! The rows being written when a failure ended the load (see
  //! TStoppedRows); cleared by EndSource.
  const TStoppedRows& StoppedRows() const { return StoppedRows_; }
  bool Stopped() const { return Stopped_; }
  const std::vector<TColumnBinding>& Columns() const { return Columns_; }

 protected:
  //! True: gather windows; false: send every row at Write.
  virtual bool Batches() const = 0;

 private:
  struct Entry {
    int Received = 0;  // row in Received_
    int Bound = -1;    // row in Bound_, -1 when a value failed
    std::int64_t Tag = 0;
    int FailColumn = -1;
    std::string FailMessage;
    // Values set as the preparer converted them (each column is set once:
    // all of them when this is the column count); the row's encoding is in
    // the window's Wire (same row as Bound).
    int PreparedSets = 0;
    bool Encoded = false;
    // A row taken by reference (SetPreparedRow): its values are not in the
    // window's Received and Bound (the rows there are NULL) until
    // Materialize, and its encoding is the reference's. Kept alive by the
    // window's Held.
    const TPreparedRows* Held = nullptr;
    int HeldRow = -1;
  };
  //! Rows handed over and not yet judged, with all that sending, replaying
  //! and reporting them needs. The pending window gathers rows; a window
  //! whose end went out waits for its verdict in flight. The two swap whole.
  struct TWindow {
    TRowBlock Received;  // values as received (for the bad-record file)
    TRowBlock Bound;     // values as bound
    TRowBlock Wire;      // per row of Bound, its encoding made ahead (one column; NULL: none)
    std::vector<Entry> Entries;
    // The rows the entries taken by reference refer to (SetPreparedRow), and
    // the bytes of those entries, counted as if they were copied (for
    // WindowByteLimit_).
    std::vector<std::shared_ptr<const TPreparedRows>> Held;
    std::size_t HeldBytes = 0;
    std::size_t Streamed = 0;  // entries sent so far as the window fills
    bool Open = false;         // its stream is open (its rows go out as they come)

    //! Sets the column count and drops every row.
    void Reset(int columns);
    //! Drops every row and the state of its sending; memory is kept.
    void Clear();
    //! Drops the last entry and its rows.
    void DropLastRow();
    //! The bytes the window holds, rows taken by reference included.
    std::size_t ByteSize() const { return Received.ByteSize() + Bound.ByteSize() + Wire.ByteSize() + HeldBytes; }
  };
  class TPreparer : public TValuePreparer {
   public:
    explicit TPreparer(TDBWriteExecutor& owner) : Owner_(owner) {}
    int Columns() const override { return static_cast<int>(Owner_.Columns_.size()); }
    TBoundValue Prepare(int col, const TDataValue& value) override {
      return Binder_.Convert(col, Owner_.Columns_[col], value, Owner_.Hooks_);
    }
    bool EncodeRow(const std::vector<TDataValue>& values, std::string& out) override {
      return Encoder_ && Encoder_->Encode(values, out);
    }
    //! Set by Prepare, before a reader uses the preparer.
    std::shared_ptr<const TRowEncoder> Encoder_;

   private:
    TDBWriteExecutor& Owner_;
    TValueBinder Binder_;
  };
  std::unique_ptr<TWriteChannel> Channel_;
  std::vector<TColumnBinding> Columns_;
  TValueHooks Hooks_;
  TValueBinder Binder_;
  TPreparer Preparer_{*this};
  TReport Report_;
  bool Deferred_ = false;
  int CommitCount_ = 1000;
  std::vector<std::string> EmptyStatements_;
  // Rows of large objects: a window of a few rows, not thousands of megabytes.
  std::size_t WindowByteLimit_ = 8u << 20;

  std::int64_t RowsHanded_ = 0;
  std::int64_t RowsCommitted_ = 0;
  std::int64_t RowsFailed_ = 0;
  std::int64_t RowsInDoubt_ = 0;
  std::int64_t PendingWritten_ = 0;  // rows written since the last commit
  // Tags of the first and last row judged since the last commit (of the
  // current source), for a commit that fails; kept per window, not per row.
  std::int64_t UncommittedFirst_ = -1, UncommittedLast_ = -1;
  TStoppedRows StoppedRows_;
  bool InRow_ = false;
  bool WindowAtCommit_ = true;   // the pending window starts right after a commit
  bool RowByRowWindow_ = false;  // the previous window had failing rows
  bool Stopped_ = false;
  bool Prepared_ = false;
  TWindow Pending_;
  // A window whose end went out and whose verdict is not yet taken (kept for
  // the replay and the reports), and whether a commit follows it.
  TWindow Flight_;
  bool InFlight_ = false;
  bool FlightCommit_ = false;

  //! Runs the first of EmptyStatements_ that succeeds; inTransaction: each
  //! try that may fail runs under a savepoint, as a failed statement may
  //! abort the transaction.
  void EmptyTable(bool inTransaction);
  //! Stores column i's value and its conversion (bound, or made here when null).
  void Set(int i, const TDataValue& value, const TBoundValue* bound);
  bool Report(const Entry& e, TFailStage stage, const std::string& message);
  //! Copies the values of an entry taken by reference into the pending
  //! window's Received and Bound, as SetPreparedValue would have; it then
  //! goes as its values say.
  void Materialize(Entry& e);
  //! Materialize for every entry of the pending window.
  void MaterializeAll();
  //! Whether a window goes out in one unit (else row by row): after a window
  //! with failing rows the next one goes row by row, after a clean one in one
  //! unit again.
  bool SendsWindows() const;
  //! Whether rows are sent at Write as the window fills (see TWriteChannel::CanStream).
  bool Streams() const;
  //! Sends the pending window's rows not sent yet (opening its stream),
  //! unless the window before it is still in flight. A row that came with its
  //! encoding (SetEncodedRow, SetPreparedRow) goes out as those bytes.
  void StreamPending();
  //! Swaps the pending window with the one in flight, whole.
  void SwapFlight();
  //! Judges the window in flight (waiting for its verdict), then commits
  //! when a commit follows it, exactly as the window would have been judged
  //! had it not been in flight: the statements the target sees and the
  //! order of the reports do not change. Rows gathered since are dropped when
  //! the judging stops the load.
  void Settle();
  //! Sends the pending window; with a channel that can finish ahead, a
  //! streamed window goes in flight instead of being judged at once.
  void SendPending(bool commitAfter);
  //! Closes (when streamed) or sends the pending window, judges it and
  //! commits when commitAfter. A window that fails is rolled back (to the
  //! last commit, or to the savepoint of a window that does not start at
  //! one) and replayed row by row, in order, to find the failing rows: the
  //! drivers' per-row status arrays are not trusted.
  void Judge(bool commitAfter);
  bool SendRowByRow(std::size_t from);
  //! Sends one row, under a savepoint where a failed statement would abort
  //! the transaction, so that a refused row costs no row already written.
  //! False when the row was refused (and reported).
  bool SendOne(const Entry& e);
  void CommitNow();
  //! Drops a row begun and never written (it is not part of the load).
  void DropOpenRow();
  //! Commits the pending rows; the message of a failure tells whether they
  //! are lost or, with the connection gone, possibly saved.
  void CommitPending();
  void ClearPending();
};

//! Sends each row when it is written ("one_by_one").
class TOneByOneExecutor : public TDBWriteExecutor {
 public:
  using TDBWriteExecutor::TDBWriteExecutor;
  std::string Name() const override { return "one_by_one"; }

 protected:
  bool Batches() const override { return false; }
};

//! Sends windows of rows with one call, replaying failed windows row by row ("batch").
class TBatchExecutor : public TDBWriteExecutor {
 public:
  using TDBWriteExecutor::TDBWriteExecutor;
  std::string Name() const override { return "batch"; }

 protected:
  bool Batches() const override { return true; }
};

}  // namespace velmora
