#include "engine/readers/PrefetchReader.h"

#include <algorithm>
#include <limits>

#include "base/Exception.h"
#include "engine/writers/ValueBinder.h"

namespace velmora {

void TPrefetchReader::Block::Clear(int columns) {
  ColumnCount = columns;
  Raw.Reset(columns);
  Filtered.Reset(columns);
  Index.clear();
  FailColumn.clear();
  FailMessage.clear();
  FilteredRow.clear();
  Bound.Reset(columns);
  BoundSame.clear();
  Prepared.clear();
  PrepareFailColumn.clear();
  PrepareFailures.clear();
  Wire.Reset(1);
  EndError = nullptr;
  EndErrorAtHasNext = false;
  Last = false;
  EndIndex = 0;
  Bytes = 0;
}

TPrefetchReader::TPrefetchReader(TDataReader* inner) : Inner_(inner) {
  if (!Inner_) throw Exception("TPrefetchReader: no inner reader");
}

TPrefetchReader::~TPrefetchReader() { StopStreaming(); }

void TPrefetchReader::Open() {
  StopStreaming();
  Inner_->Open();
  RecordIndex = Inner_->GetRecordIndex();
}

void TPrefetchReader::OpenFirst(int n) {
  StopStreaming();
  Inner_->OpenFirst(n);
}

void TPrefetchReader::Close() {
  StopStreaming();
  Preparer_ = nullptr;
  Inner_->Close();
}

bool TPrefetchReader::SetPreparer(TValuePreparer* preparer) {
  if (!preparer) {
    // Waits for the row being converted, if any: none follows.
    std::lock_guard<std::mutex> g(PrepareLock_);
    Preparer_ = nullptr;
    return false;
  }
  if (Streaming_) return false;  // rows already read ahead were not converted
  Preparer_ = preparer;
  return true;
}

bool TPrefetchReader::PreparedValue(int i, TBoundValue& out) {
  if (!Streaming_ || !OnRow()) return false;
  const Block& b = *Current_;
  if (b.Prepared.empty() || i < 0 || i >= b.Prepared[Row_]) return false;
  if (b.PrepareFailColumn[Row_] == i) {
    out.Ok = false;
    out.Value = TDataValue();
    out.Reason.clear();
    for (const auto& [row, reason] : b.PrepareFailures)
      if (row == Row_) out.Reason = reason;
    return true;
  }
  out.Ok = true;
  out.Value = b.Converted(Row_, i);
  out.Reason.clear();
  return true;
}

TDataValue TPrefetchReader::PreparedEncoding() {
  if (!Streaming_ || !OnRow()) return {};
  const Block& b = *Current_;
  return Row_ < b.Wire.RowCount() ? b.Wire.Value(Row_, 0) : TDataValue();
}

bool TPrefetchReader::PreparedRow(TPreparedRow& out) {
  if (!Streaming_ || !OnRow()) return false;
  const Block& b = *Current_;
  // Every column read and converted (so the preparer takes as many columns
  // as the reader has), and the row encoded.
  if (b.FailColumn[Row_] >= 0 || b.Prepared.empty() || b.Prepared[Row_] != Columns_ ||
      b.PrepareFailColumn[Row_] >= 0 || Row_ >= b.Wire.RowCount() || b.Wire.Value(Row_, 0).IsNull())
    return false;
  out.Rows = Current_;
  out.Row = Row_;
  return true;
}

void TPrefetchReader::GotoIndex(std::int64_t n) {
  if (!Streaming_) {
    Inner_->GotoIndex(n);
    return;
  }
  while (Index_ < n && HasNext()) Next();
}

std::int64_t TPrefetchReader::GetRecordIndex() const { return Streaming_ ? Index_ : Inner_->GetRecordIndex(); }

std::string TPrefetchReader::GetPositionText() const {
  return Streaming_ ? " Row " + std::to_string(Index_) : Inner_->GetPositionText();
}

std::string TPrefetchReader::GetFieldName(int i) {
  if (!Streaming_) return Inner_->GetFieldName(i);
  return i >= 0 && i < static_cast<int>(FieldNames_.size()) ? FieldNames_[i] : std::string();
}

int TPrefetchReader::GetFieldCount() { return Streaming_ ? Columns_ : Inner_->GetFieldCount(); }
std::int64_t TPrefetchReader::GetRecordCount() { return Streaming_ ? RecordCount_ : Inner_->GetRecordCount(); }
bool TPrefetchReader::IgnoreRecordCount() { return Streaming_ ? IgnoreCount_ : Inner_->IgnoreRecordCount(); }

void TPrefetchReader::StartStreaming() {
  Columns_ = Inner_->GetFieldCount();
  FieldNames_.clear();
  for (int i = 0; i < Columns_; ++i) FieldNames_.push_back(Inner_->GetFieldName(i));
  RecordCount_ = Inner_->GetRecordCount();
  IgnoreCount_ = Inner_->IgnoreRecordCount();
  // The converter stops once the position passes the count it measured; the
  // producer does not read further than the converter could use.
  Limit_ = (IgnoreCount_ || RecordCount_ < 0) ? -1 : RecordCount_;
  Index_ = Inner_->GetRecordIndex();
  Current_.reset();
  Row_ = 0;
  AtEnd_ = false;
  HasNextError_ = nullptr;
  Ready_.clear();
  ReadyBytes_ = 0;
  Cancel_ = false;
  PrepareStream_ = Preparer_ != nullptr;
  Streaming_ = true;
  Producer_ = std::thread([this] { Produce(); });
}

void TPrefetchReader::StopStreaming() noexcept {
  if (Producer_.joinable()) {
    {
      std::lock_guard<std::mutex> g(Lock_);
      Cancel_ = true;
    }
    Freed_.notify_all();
    Producer_.join();
  }
  Streaming_ = false;
  Ready_.clear();
  ReadyBytes_ = 0;
  Current_.reset();
}

// The producer walks the inner reader exactly as the converter's loop would:
// HasNext, the row's values, Next; a failure ends the stream at that point and
// is shown to the converter when it gets there.
void TPrefetchReader::Produce() {
  auto take = [this]() -> std::unique_ptr<Block> {
    std::unique_lock<std::mutex> g(Lock_);
    Freed_.wait(g, [this] {
      return Cancel_ ||
             (static_cast<int>(Ready_.size()) < QueueBlocks && (Ready_.empty() || ReadyBytes_ < QueueBytes));
    });
    if (Cancel_) return nullptr;
    g.unlock();
    std::unique_ptr<Block> b;
    {
      std::lock_guard<std::mutex> p(Pool_->Lock);
      if (!Pool_->Free.empty()) {
        b = std::move(Pool_->Free.back());
        Pool_->Free.pop_back();
      }
    }
    return b ? std::move(b) : std::make_unique<Block>();
  };
  auto hand = [this](std::unique_ptr<Block> b) {
    b->Bytes = b->Raw.ByteSize() + b->Filtered.ByteSize() + b->Bound.ByteSize() + b->Wire.ByteSize();
    {
      std::lock_guard<std::mutex> g(Lock_);
      ReadyBytes_ += b->Bytes;
      Ready_.push_back(std::move(b));
    }
    Filled_.notify_one();
  };

  std::unique_ptr<Block> b = take();
  if (!b) return;
  b->Clear(Columns_);
  for (;;) {
    bool more = false;
    try {
      more = Inner_->HasNext();
    } catch (...) {
      b->EndError = std::current_exception();
      b->EndErrorAtHasNext = true;
    }
    if (!more || b->EndError) {
      b->Last = true;
      b->EndIndex = Inner_->GetRecordIndex();
      hand(std::move(b));
      return;
    }
    const std::int64_t index = Inner_->GetRecordIndex();
    const int r = b->Raw.AddRow();
    b->Index.push_back(index);
    b->FailColumn.push_back(-1);
    b->FailMessage.emplace_back();
    b->FilteredRow.push_back(-1);
    int filteredRow = -1;
    try {
      for (int c = 0; c < Columns_; ++c) {
        TDataValue raw = Inner_->GetValue(c);
        b->Raw.Set(r, c, raw);
        if (b->FailColumn[r] >= 0) continue;
        try {
          TDataValue shown = Inner_->FilteredValue(c);
          if (!(shown == raw)) {
            if (filteredRow < 0) {
              filteredRow = b->Filtered.AddRow();
              for (int k = 0; k < c; ++k) b->Filtered.Set(filteredRow, k, b->Raw.Value(r, k));
            }
          }
          if (filteredRow >= 0) b->Filtered.Set(filteredRow, c, shown);
        } catch (const std::exception& e) {
          b->FailColumn[r] = c;
          b->FailMessage[r] = e.what();
        }
      }
    } catch (const std::exception& e) {
      // A value that cannot even be read raw (or held) fails the row on its
      // first column, as FilteredValue would have.
      if (b->FailColumn[r] < 0) {
        b->FailColumn[r] = 0;
        b->FailMessage[r] = e.what();
      }
    }
    b->FilteredRow[r] = filteredRow;
    PrepareRow(*b, r);

    bool end = Limit_ >= 0 && index >= Limit_;
    try {
      Inner_->Next();
    } catch (...) {
      b->EndError = std::current_exception();
      end = true;
    }
    if (end && !b->EndError) {
      // The converter asks HasNext once more before it stops at the count.
      try {
        Inner_->HasNext();
      } catch (...) {
        b->EndError = std::current_exception();
        b->EndErrorAtHasNext = true;
      }
    }
    if (end) {
      b->Last = true;
      b->EndIndex = Inner_->GetRecordIndex();
      hand(std::move(b));
      return;
    }
    if (b->Raw.RowCount() >= BlockRows || b->Raw.ByteSize() + b->Filtered.ByteSize() >= BlockBytes) {
      hand(std::move(b));
      b = take();
      if (!b) return;
      b->Clear(Columns_);
    }
    if (Cancel_.load(std::memory_order_relaxed)) return;
  }
}

void TPrefetchReader::PrepareRow(Block& b, int r) {
  if (!PrepareStream_) return;
  std::lock_guard<std::mutex> g(PrepareLock_);
  // Once a block has converted rows, every later row of it has its entries
  // (none converted after the preparer was taken away).
  if (!Preparer_ && b.Prepared.empty()) return;
  b.Bound.AddRow();
  b.Wire.AddRow();
  b.BoundSame.resize(b.BoundSame.size() + static_cast<std::size_t>(Columns_), 0);
  b.Prepared.push_back(0);
  b.PrepareFailColumn.push_back(-1);
  if (!Preparer_) return;
  // The values the converter sets: those before a column that could not be
  // read, up to the first that does not convert.
  const int failed = b.FailColumn[r];
  const int columns = std::min(failed >= 0 ? failed : Columns_, Preparer_->Columns());
  for (int c = 0; c < columns; ++c) {
    const TDataValue value = b.Written(r, c);
    b.Prepared[r] = c + 1;
    std::string reason;
    try {
      TBoundValue v = Preparer_->Prepare(c, value);
      if (v.Ok) {
        if (v.Value == value)
          b.BoundSame[static_cast<std::size_t>(r) * Columns_ + c] = 1;
        else
          b.Bound.Set(r, c, v.Value);
        continue;
      }
      reason = std::move(v.Reason);
    } catch (const std::exception& e) {
      // The writer reports what its conversion threw as the value's failure.
      reason = e.what();
    }
    b.PrepareFailColumn[r] = c;
    b.PrepareFailures.emplace_back(r, std::move(reason));
    return;
  }
  // Every value the writer takes converted: the row as it will be sent.
  if (columns != Preparer_->Columns()) return;
  EncodeValues_.clear();
  for (int c = 0; c < columns; ++c) EncodeValues_.push_back(b.Converted(r, c));
  EncodeBuffer_.clear();
  if (Preparer_->EncodeRow(EncodeValues_, EncodeBuffer_)) b.Wire.Set(r, 0, TDataValue::Bytes(EncodeBuffer_));
}

void TPrefetchReader::TakeBlock() {
  // The block goes back to the pool once the writer holds no row of it either.
  Current_.reset();
  std::unique_ptr<Block> next;
  {
    std::unique_lock<std::mutex> g(Lock_);
    Filled_.wait(g, [this] { return !Ready_.empty(); });
    next = std::move(Ready_.front());
    Ready_.pop_front();
    ReadyBytes_ -= next->Bytes;
  }
  Freed_.notify_one();
  // A block that grew past its size (rows of large objects) is freed, not
  // kept for reuse with its memory.
  Current_ = std::shared_ptr<Block>(next.release(), [pool = Pool_, keep = 2 * BlockBytes](Block* done) {
    if (done->Bytes > keep) {
      delete done;
      return;
    }
    std::lock_guard<std::mutex> g(pool->Lock);
    pool->Free.emplace_back(done);
  });
  Row_ = 0;
}

bool TPrefetchReader::HasNext() {
  if (!Streaming_) {
    StartStreaming();
    TakeBlock();
    while (!OnRow() && !Current_->Last) TakeBlock();
    if (!OnRow()) {
      AtEnd_ = true;
      Index_ = Current_->EndIndex;
      if (Current_->EndError && !Current_->EndErrorAtHasNext) std::rethrow_exception(Current_->EndError);
    }
  }
  if (OnRow()) return true;
  if (AtEnd_ && Current_ && Current_->EndError && Current_->EndErrorAtHasNext)
    std::rethrow_exception(Current_->EndError);
  return false;
}

void TPrefetchReader::Next() {
  if (!Streaming_) {
    Inner_->Next();
    return;
  }
  if (!OnRow()) return;
  ++Row_;
  if (OnRow()) {
    Index_ = Current_->Index[Row_];
    return;
  }
  while (!Current_->Last) {
    TakeBlock();
    if (OnRow()) {
      Index_ = Current_->Index[Row_];
      return;
    }
  }
  AtEnd_ = true;
  Index_ = Current_->EndIndex;
  if (Current_->EndError && !Current_->EndErrorAtHasNext) std::rethrow_exception(Current_->EndError);
}

TDataValue TPrefetchReader::GetValue(int i) {
  if (!Streaming_) return Inner_->GetValue(i);
  if (!OnRow()) throw Exception("No current row");
  if (i < 0 || i >= Columns_) throw Exception("Field index " + std::to_string(i) + " out of range");
  return Current_->Raw.Value(Row_, i);
}

TDataValue TPrefetchReader::FilteredValue(int i) {
  if (!Streaming_) return Inner_->FilteredValue(i);
  if (!OnRow()) throw Exception("No current row");
  if (i < 0 || i >= Columns_) throw Exception("Field index " + std::to_string(i) + " out of range");
  if (Current_->FailColumn[Row_] == i) throw Exception(Current_->FailMessage[Row_]);
  return Current_->Written(Row_, i);
}

}  // namespace velmora
