#include "engine/writers/WriteExecutor.h"

#include <optional>

#include "base/Exception.h"
#include "base/Log.h"

namespace velmora {

namespace {

// Clears the pending window however the sending ends.
template <class F>
struct TScopeExit {
  F Fn;
  ~TScopeExit() { Fn(); }
};
template <class F>
TScopeExit(F) -> TScopeExit<F>;

}  // namespace

TDBWriteExecutor::TDBWriteExecutor(std::unique_ptr<TWriteChannel> channel, std::vector<TColumnBinding> columns)
    : Channel_(std::move(channel)), Columns_(std::move(columns)) {
  Pending_.Reset(static_cast<int>(Columns_.size()));
  Flight_.Reset(static_cast<int>(Columns_.size()));
}

TDBWriteExecutor::~TDBWriteExecutor() {
  if (Prepared_) Abort();
}

void TDBWriteExecutor::Prepare() {
  ClearPending();
  RowsHanded_ = RowsCommitted_ = RowsFailed_ = RowsInDoubt_ = PendingWritten_ = 0;
  UncommittedFirst_ = UncommittedLast_ = -1;
  StoppedRows_ = {};
  Stopped_ = InRow_ = RowByRowWindow_ = InFlight_ = false;
  Flight_.Clear();
  WindowAtCommit_ = true;
  Channel_->Prepare();
  // A channel without an encoder of its own encodes each row as it sends it.
  Preparer_.Encoder_ = Channel_->RowEncoder();
  Prepared_ = true;
  const bool emptyInside = !EmptyStatements_.empty() && Channel_->EmptiesInTransaction();
  if (!EmptyStatements_.empty() && !emptyInside) EmptyTable(false);
  Channel_->StartTransaction();
  if (emptyInside) {
    EmptyTable(true);
    // The first window must not be undone by rolling the whole transaction
    // back, which would bring the old rows back before it is replayed: it
    // gets a savepoint, as a window after a partial one does.
    WindowAtCommit_ = false;
  }
}

void TDBWriteExecutor::EmptyTable(bool inTransaction) {
  for (std::size_t i = 0; i < EmptyStatements_.size(); ++i) {
    const std::string& sql = EmptyStatements_[i];
    const bool last = i + 1 == EmptyStatements_.size();
    const bool guard = inTransaction && !last;
    if (guard) Channel_->Savepoint();
    try {
      Channel_->Execute(sql);
      if (guard) Channel_->ReleaseSavepoint();
      return;
    } catch (const std::exception& e) {
      if (last || Channel_->IsFatal(e)) throw Exception(sql + "\r\n" + e.what());
      // A table the user may not truncate (or a kind without TRUNCATE) is
      // emptied by the next statement.
      TLog::Logger().Debug(sql + "\r\n" + e.what());
    }
    if (guard) {
      Channel_->RollbackToSavepoint();
      Channel_->ReleaseSavepoint();
    }
  }
}

void TDBWriteExecutor::BeginRow(std::int64_t tag) {
  if (InRow_) {
    // The previous row was abandoned before Write (a value failed without a handler).
    Pending_.DropLastRow();
  }
  InRow_ = true;
  Entry e;
  e.Received = Pending_.Received.AddRow();
  e.Bound = Pending_.Bound.AddRow();
  Pending_.Wire.AddRow();
  e.Tag = tag;
  Pending_.Entries.push_back(std::move(e));
}

void TDBWriteExecutor::Set(int i, const TDataValue& value, const TBoundValue* bound) {
  if (!InRow_ || Stopped_) return;
  if (i < 0 || i >= static_cast<int>(Columns_.size()))
    throw Exception("Column index " + std::to_string(i) + " is out of range (the target has " +
                    std::to_string(Columns_.size()) + " columns)");
  Entry& e = Pending_.Entries.back();
  if (e.Held) Materialize(e);  // a value set over a row taken whole
  Pending_.Received.Set(e.Received, i, value);
  // An encoding made ahead holds the values converted ahead, and only those.
  if (bound) ++e.PreparedSets;
  e.Encoded = false;
  if (e.FailColumn >= 0) return;
  // A value converted ahead is taken as it is; no conversion is made for it.
  std::optional<TBoundValue> made;
  const TBoundValue& b = bound ? *bound : made.emplace(Binder_.Convert(i, Columns_[i], value, Hooks_));
  if (!b.Ok) {
    e.FailColumn = i;
    e.FailMessage = "Column " + Columns_[i].Name + ": " + b.Reason;
    if (!Deferred_) throw Exception(e.FailMessage);
    return;
  }
  Pending_.Bound.Set(e.Bound, i, b.Value);
}

void TDBWriteExecutor::SetEncodedRow(const TDataValue& encoded) {
  if (!InRow_ || Stopped_ || encoded.IsNull()) return;
  Entry& e = Pending_.Entries.back();
  if (e.FailColumn >= 0 || e.PreparedSets != static_cast<int>(Columns_.size())) return;
  Pending_.Wire.Set(e.Bound, 0, encoded);
  e.Encoded = true;
}

bool TDBWriteExecutor::SetPreparedRow(const TPreparedRow& row) {
  if (!InRow_ || Stopped_ || !row.Rows || !Preparer_.Encoder_) return false;
  Entry& e = Pending_.Entries.back();
  const int columns = static_cast<int>(Columns_.size());
  // The converter hands a row whole or value by value, never both; a row
  // whose values began to come one by one, or failed, is not taken.
  if (row.Rows->Columns() != columns || e.PreparedSets != 0 || e.FailColumn >= 0) return false;
  const std::string_view encoding = row.Rows->Encoding(row.Row);
  if (encoding.empty()) return false;
  if (Pending_.Held.empty() || Pending_.Held.back() != row.Rows) Pending_.Held.push_back(row.Rows);
  // Received, bound and encoded: what copying the row would have stored.
  Pending_.HeldBytes += 3 * encoding.size();
  e.Held = row.Rows.get();
  e.HeldRow = row.Row;
  e.PreparedSets = columns;
  return true;
}

void TDBWriteExecutor::Materialize(Entry& e) {
  if (!e.Held) return;
  for (int c = 0; c < static_cast<int>(Columns_.size()); ++c) {
    Pending_.Received.Set(e.Received, c, e.Held->Written(e.HeldRow, c));
    if (e.Bound >= 0) Pending_.Bound.Set(e.Bound, c, e.Held->Converted(e.HeldRow, c));
  }
  e.Held = nullptr;
}

void TDBWriteExecutor::MaterializeAll() {
  if (Pending_.Held.empty()) return;
  for (Entry& e : Pending_.Entries) Materialize(e);
}

void TDBWriteExecutor::Write() {
  if (!InRow_) return;
  InRow_ = false;
  if (Stopped_) {
    Pending_.Entries.pop_back();
    return;
  }
  Entry& e = Pending_.Entries.back();
  const bool bound = e.FailColumn < 0;
  if (!bound) {
    Pending_.Bound.DropLastRow();
    Pending_.Wire.DropLastRow();
    e.Bound = -1;
  } else {
    ++RowsHanded_;
    if (Streams()) StreamPending();
  }
  const bool atCommit = bound && RowsHanded_ % CommitCount_ == 0;
  if (!Batches() || !Deferred_) {
    SendPending(atCommit);
  } else if (atCommit) {
    SendPending(true);
  } else if (Pending_.ByteSize() > WindowByteLimit_) {
    SendPending(false);
  }
}

void TDBWriteExecutor::Finish() {
  if (!Prepared_) return;
  DropOpenRow();
  SendPending(false);
  Settle();
  CommitPending();
  Prepared_ = false;
  Channel_->Unprepare();
}

void TDBWriteExecutor::DropOpenRow() {
  if (!InRow_) return;
  // a row begun but never written is not part of the load
  Pending_.DropLastRow();
  InRow_ = false;
}

void TDBWriteExecutor::EndSource() {
  if (!Prepared_) return;
  DropOpenRow();
  if (!Pending_.Entries.empty()) SendPending(false);
  Settle();
  Stopped_ = false;
  // The next source's rows count from 1 again: a failure names its own.
  UncommittedFirst_ = UncommittedLast_ = -1;
  StoppedRows_ = {};
}

void TDBWriteExecutor::Abort() noexcept {
  if (!Prepared_) return;
  Prepared_ = false;
  if (InFlight_) {
    // The window in flight is kept when it went through whole and a commit
    // was due after it, as it would have been committed before the rows
    // after it were taken; with anything to report it is rolled back, and
    // not counted.
    InFlight_ = false;
    bool clean = FlightCommit_;
    for (const Entry& e : Flight_.Entries) clean = clean && e.Bound >= 0;
    try {
      Channel_->StreamEnd();
      if (clean) {
        PendingWritten_ += static_cast<std::int64_t>(Flight_.Entries.size());
        CommitPending();
      }
    } catch (...) {
    }
    Flight_.Clear();
  }
  Channel_->Rollback();
  Channel_->Unprepare();
  ClearPending();  // the rollback abandoned the open window too
  PendingWritten_ = 0;
}

void TDBWriteExecutor::TWindow::Reset(int columns) {
  Received.Reset(columns);
  Bound.Reset(columns);
  Wire.Reset(1);
  Clear();
}

void TDBWriteExecutor::TWindow::Clear() {
  Received.Clear();
  Bound.Clear();
  Wire.Clear();
  Entries.clear();
  Held.clear();
  HeldBytes = 0;
  Streamed = 0;
  Open = false;
}

void TDBWriteExecutor::TWindow::DropLastRow() {
  Entries.pop_back();
  Received.DropLastRow();
  Bound.DropLastRow();
  Wire.DropLastRow();
}

void TDBWriteExecutor::ClearPending() { Pending_.Clear(); }

bool TDBWriteExecutor::SendsWindows() const { return Batches() && Deferred_ && !RowByRowWindow_; }

bool TDBWriteExecutor::Streams() const { return SendsWindows() && Channel_->CanStream(); }

void TDBWriteExecutor::StreamPending() {
  // The connection is the previous window's until its verdict is taken, at
  // the end of this window (SendPending): the rows wait until then, so that
  // where a load stops depends on the rows, not on the server's speed.
  if (InFlight_) return;
  TWindow& w = Pending_;
  std::size_t first = w.Streamed;
  while (first < w.Entries.size() && w.Entries[first].Bound < 0) ++first;
  if (first == w.Entries.size()) return;  // nothing to send yet
  if (!w.Open) {
    // The window's savepoint, as SendPending would set it, comes before its rows.
    if (!WindowAtCommit_) Channel_->Savepoint();
    Channel_->StreamBegin();
    w.Open = true;
  }
  // A row taken by reference goes as its encoding where the window sends
  // encodings alone (fixed for the window once it is open); elsewhere as its
  // values.
  const bool encodingsAlone = Channel_->TakesEncodedRows();
  for (; w.Streamed < w.Entries.size(); ++w.Streamed) {
    Entry& e = w.Entries[w.Streamed];
    if (e.Bound < 0) continue;
    if (e.Held && !encodingsAlone) Materialize(e);
    std::string_view encoded;
    if (e.Held)
      encoded = e.Held->Encoding(e.HeldRow);
    else if (e.Encoded && e.Bound < w.Wire.RowCount())
      encoded = w.Wire.Value(e.Bound, 0).Data();
    Channel_->StreamRow(w.Bound, e.Bound, encoded);
  }
}

void TDBWriteExecutor::SwapFlight() { std::swap(Pending_, Flight_); }

void TDBWriteExecutor::Settle() {
  if (!InFlight_) return;
  InFlight_ = false;
  // The window in flight is judged on its own rows; the rows gathered since
  // wait aside, in the flight's place.
  SwapFlight();
  try {
    Judge(FlightCommit_);
  } catch (...) {
    SwapFlight();
    throw;
  }
  SwapFlight();
  // Rows begun after a stop are not written.
  if (Stopped_) ClearPending();
}

bool TDBWriteExecutor::Report(const Entry& e, TFailStage stage, const std::string& message) {
  ++RowsFailed_;
  TRowFailure f;
  f.Stage = stage;
  f.Tag = e.Tag;
  f.Column = stage == fsSetValue ? e.FailColumn : -1;
  f.Message = message;
  f.Values = &Pending_.Received;
  f.RowInBlock = e.Received;
  bool goOn = Report_ ? Report_(f) : throw Exception(message);
  if (!goOn) Stopped_ = true;
  return goOn;
}

void TDBWriteExecutor::CommitPending() {
  try {
    Channel_->Commit();
  } catch (const std::exception& e) {
    // A commit whose answer never came may still have been saved by the
    // server: saying "not saved" would invite the user to load them twice.
    if (UncommittedFirst_ >= 0) StoppedRows_ = {UncommittedFirst_, UncommittedLast_};
    if (Channel_->IsFatal(e)) {
      RowsInDoubt_ = PendingWritten_;
      throw Exception("Commit failed, the connection was lost; whether the " + std::to_string(PendingWritten_) +
                      " rows written since the last commit are saved is unknown\r\n" + e.what());
    }
    throw Exception("Commit failed; " + std::to_string(PendingWritten_) +
                    " rows written since the last commit are not saved\r\n" + e.what());
  }
  RowsCommitted_ += PendingWritten_;
  PendingWritten_ = 0;
  UncommittedFirst_ = UncommittedLast_ = -1;
}

void TDBWriteExecutor::CommitNow() {
  CommitPending();
  Channel_->StartTransaction();
  WindowAtCommit_ = true;
}

bool TDBWriteExecutor::SendOne(const Entry& e) {
  const bool guard = !Channel_->SurvivesFailedStatement();
  std::string error;
  if (guard) Channel_->Savepoint();
  try {
    Channel_->WriteOne(Pending_.Bound, e.Bound);
    if (guard) Channel_->ReleaseSavepoint();
    ++PendingWritten_;
    return true;
  } catch (const std::exception& ex) {
    if (Channel_->IsFatal(ex)) {
      StoppedRows_ = {e.Tag, e.Tag};
      throw Exception("Writing stopped at row " + std::to_string(e.Tag) + "\r\n" + ex.what());
    }
    error = ex.what();
  }
  if (guard) {
    Channel_->RollbackToSavepoint();
    Channel_->ReleaseSavepoint();
  }
  Report(e, fsWrite, Channel_->Describe() + "\r\n" + error);
  return false;
}

// Sends the entries from index `from` on, one by one, reporting value
// failures met on the way; returns true when a row was refused.
bool TDBWriteExecutor::SendRowByRow(std::size_t from) {
  MaterializeAll();
  bool refused = false;
  for (std::size_t k = from; k < Pending_.Entries.size() && !Stopped_; ++k) {
    const Entry& e = Pending_.Entries[k];
    if (e.Bound < 0) {
      Report(e, fsSetValue, e.FailMessage);
    } else if (!SendOne(e)) {
      refused = true;
    }
  }
  return refused;
}

void TDBWriteExecutor::SendPending(bool commitAfter) {
  Settle();  // drops the rows gathered since when its judging stops the load
  // Rows gathered while the previous window was in flight go out now.
  if (Streams() && !Pending_.Entries.empty()) StreamPending();
  if (Pending_.Open && Channel_->CanFinishAhead()) {
    Channel_->StreamFinish();
    // The window goes in flight with its stream open (closed when it is
    // judged); the flight's buffers, cleared when it was judged, gather the
    // next rows.
    SwapFlight();
    ClearPending();
    InFlight_ = true;
    FlightCommit_ = commitAfter;
    return;
  }
  Judge(commitAfter);
}

void TDBWriteExecutor::Judge(bool commitAfter) {
  TScopeExit clear{[this] { ClearPending(); }};
  const std::vector<Entry>& entries = Pending_.Entries;
  std::optional<std::exception_ptr> reportError;
  try {
    std::vector<int> rows;
    for (const Entry& e : entries)
      if (e.Bound >= 0) rows.push_back(e.Bound);
    // A window whose rows went out as they came is closed here; it holds
    // every bound row of the window, in order, and nothing else.
    const bool streamed = Pending_.Open;
    Pending_.Open = false;
    const bool many = streamed || (SendsWindows() && Channel_->CanWriteMany() && rows.size() > 1);
    if (!many) {
      bool refused = SendRowByRow(0);
      if (Batches()) RowByRowWindow_ = refused;
    } else {
      const bool savepoint = !WindowAtCommit_;
      if (savepoint && !streamed) Channel_->Savepoint();
      std::string error;
      bool sent = false;
      try {
        if (streamed) {
          Channel_->StreamEnd();
        } else {
          MaterializeAll();
          Channel_->WriteMany(Pending_.Bound, rows);
        }
        sent = true;
      } catch (const std::exception& ex) {
        if (Channel_->IsFatal(ex)) {
          // Which row of the window the server was at is not known here.
          StoppedRows_ = {entries.front().Tag, entries.back().Tag};
          throw Exception(std::string("Writing stopped\r\n") + ex.what());
        }
        error = ex.what();
      }
      auto undo = [&] {
        if (savepoint) {
          Channel_->RollbackToSavepoint();
        } else {
          Channel_->Rollback();
          Channel_->StartTransaction();
        }
      };
      if (sent) {
        // The window went through; report its value failures in order. When
        // the handler stops at one, rows begun after it must not stay written.
        std::size_t stopAt = entries.size();
        for (std::size_t k = 0; k < entries.size(); ++k) {
          if (entries[k].Bound >= 0) continue;
          if (!Report(entries[k], fsSetValue, entries[k].FailMessage)) {
            stopAt = k;
            break;
          }
        }
        bool rowsAfterStop = false;
        for (std::size_t k = stopAt; k < entries.size(); ++k) rowsAfterStop = rowsAfterStop || entries[k].Bound >= 0;
        if (!rowsAfterStop) {
          PendingWritten_ += static_cast<std::int64_t>(rows.size());
        } else {
          undo();
          MaterializeAll();
          // the rows before the stop went through once; send them again alone
          for (std::size_t k = 0; k < stopAt; ++k)
            if (entries[k].Bound >= 0) SendOne(entries[k]);
        }
        if (savepoint) Channel_->ReleaseSavepoint();
        RowByRowWindow_ = false;
      } else {
        TLog::Logger().Debug("Batch of " + std::to_string(rows.size()) +
                             " rows failed, replaying row by row: " + error);
        undo();
        if (savepoint) Channel_->ReleaseSavepoint();
        RowByRowWindow_ = SendRowByRow(0);
      }
    }
  } catch (...) {
    // A failure without a handler surfaces here; the rows before it stay
    // written and the commit rhythm is kept before it is raised.
    if (!commitAfter || Deferred_) throw;
    reportError = std::current_exception();
  }
  if (!entries.empty()) {
    if (UncommittedFirst_ < 0) UncommittedFirst_ = entries.front().Tag;
    UncommittedLast_ = entries.back().Tag;
  }
  if (commitAfter)
    CommitNow();
  else
    WindowAtCommit_ = entries.empty() ? WindowAtCommit_ : false;
  if (reportError) std::rethrow_exception(*reportError);
}

}  // namespace velmora
