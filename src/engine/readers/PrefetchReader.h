#pragma once
//! A reader that reads ahead on a thread of its own, so that fetching and
//! converting the source's rows overlaps with writing them.
//!
//! The inner reader is driven by the converter's thread until the first
//! HasNext after Open; from then on a producer thread reads rows (their values
//! and the values as the converter writes them, FilteredValue) into blocks and
//! hands the blocks over through a bounded queue: at most a few blocks of at
//! most BlockRows rows or about BlockBytes characters, and no more than about
//! QueueBytes characters in all, are held ahead at any time, so memory stays
//! flat however long the source is, and rows of large objects are held ahead
//! one block at a time.
//!
//! Everything the converter sees is what the inner reader would have shown it,
//! row by row and in the same order: positions, values, a value that could not
//! be read (FilteredValue throws the same message for that row and column), and
//! a failed fetch (Next or HasNext throws at the row where the inner reader
//! threw). The producer stops at the record count when the converter stops
//! there, so a window of rows does not read the rest of the source.
//!
//! With a writer's preparer (SetPreparer), the producer also converts each
//! row's values as the writer would, right after reading them, so that the
//! converter's thread only hands them on. It converts exactly the values the
//! converter would set, in the same order: a row's columns up to the one
//! that could not be read, and up to the first one that does not convert.
//! A row whose values the writer takes all converted is also encoded as the
//! writer will send it, when the preparer can say so (PreparedEncoding).
//! Such a row can be handed over whole, by reference to its block
//! (PreparedRow): the writer may keep it, and the block is filled again only
//! once no reference to it is left, so the blocks a writer holds come on top
//! of those read ahead.
//!
//! Threads: every public function is called by the converter's thread. The
//! inner reader is used by the producer while it runs and by the converter's
//! thread otherwise; Close (or the destructor) stops and joins the producer
//! before closing the inner reader. The inner reader is not owned; nor is
//! the preparer, which the producer uses until SetPreparer(nullptr) or Close.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/PreparedRows.h"
#include "engine/readers/DataReader.h"
#include "engine/writers/ValueBinder.h"

namespace velmora {

class TPrefetchReader : public TDataReader {
 public:
  explicit TPrefetchReader(TDataReader* inner);
  ~TPrefetchReader() override;
  TPrefetchReader(const TPrefetchReader&) = delete;
  TPrefetchReader& operator=(const TPrefetchReader&) = delete;

  //! Rows per block handed over, and the characters after which a block ends early.
  int BlockRows = 512;
  std::size_t BlockBytes = 2u << 20;
  //! Blocks filled ahead of the converter at most.
  int QueueBlocks = 4;
  //! Characters in the blocks filled ahead at most; one block is always
  //! allowed, however large its rows.
  std::size_t QueueBytes = 8u << 20;

  std::int64_t GetRecordIndex() const override;
  std::string GetPositionText() const override;
  bool GetHasHeaderRow() const override { return Inner_->GetHasHeaderRow(); }
  std::string GetDescription() override { return Inner_->GetDescription(); }
  void Open() override;
  //! Stops and joins the producer, then closes the inner reader. Never throws.
  void Close() override;
  void OpenFirst(int n) override;
  void GotoIndex(std::int64_t n) override;
  bool HasNext() override;
  void Next() override;
  std::string GetFieldName(int i) override;
  TDataValue GetValue(int i) override;
  TDataValue FilteredValue(int i) override;
  std::int64_t GetRecordCount() override;
  int GetFieldCount() override;
  bool IgnoreRecordCount() override;
  std::string GetSourceDesc() override { return Inner_->GetSourceDesc(); }
  std::string GetBadFileName() override { return Inner_->GetBadFileName(); }
  bool SetPreparer(TValuePreparer* preparer) override;
  bool PreparedValue(int i, TBoundValue& out) override;
  TDataValue PreparedEncoding() override;
  //! The current row's block, which the writer may keep: it is reused only
  //! once no reference to it is left.
  bool PreparedRow(TPreparedRow& out) override;

 private:
  // Read-only once handed to the converter's thread.
  struct Block : TPreparedRows {
    int ColumnCount = 0;
    TRowBlock Raw;
    //! Set when the inner reader's written values differ from its values.
    TRowBlock Filtered;
    std::vector<std::int64_t> Index;
    //! Per row: the column whose FilteredValue threw (-1: none) and its message.
    std::vector<int> FailColumn;
    std::vector<std::string> FailMessage;
    //! Per row: its row in Filtered, or -1 when the written values are the values.
    std::vector<int> FilteredRow;
    //! With a preparer: per row, the columns it converted (the first one that
    //! did not convert included) into Bound, and the one that did not (-1:
    //! none), its reason kept in PrepareFailures (row, reason). Empty without.
    //! Per cell, BoundSame is 1 where the converted value is the value as read
    //! (it is not copied into Bound).
    TRowBlock Bound;
    std::vector<std::uint8_t> BoundSame;
    std::vector<int> Prepared;
    std::vector<int> PrepareFailColumn;
    std::vector<std::pair<int, std::string>> PrepareFailures;
    //! Per row with entries above, the row as the preparer encoded it when
    //! all its values converted (one column; NULL: not encoded).
    TRowBlock Wire;
    //! After the last row: the inner reader failed to move on (Next) or to
    //! tell whether there is a row (HasNext); EndIndex is its position then.
    std::exception_ptr EndError;
    bool EndErrorAtHasNext = false;
    bool Last = false;
    std::int64_t EndIndex = 0;
    //! Characters the block held when it was handed over.
    std::size_t Bytes = 0;
    void Clear(int columns);
    //! Row r's value of column c as the converter writes it (FilteredValue).
    TDataValue Written(int r, int c) const override {
      const int f = FilteredRow[r];
      return f >= 0 ? Filtered.Value(f, c) : Raw.Value(r, c);
    }
    //! Its conversion, for a column the preparer converted.
    TDataValue Converted(int r, int c) const override {
      return BoundSame[static_cast<std::size_t>(r) * ColumnCount + c] ? Written(r, c) : Bound.Value(r, c);
    }
    int Columns() const override { return ColumnCount; }
    std::string_view Encoding(int r) const override { return Wire.Value(r, 0).Data(); }
  };
  //! Blocks the converter's thread and the writer are done with, for the
  //! producer to fill again; shared with the blocks handed out, which may
  //! outlive the reader.
  struct BlockPool {
    std::mutex Lock;
    std::vector<std::unique_ptr<Block>> Free;
  };

  TDataReader* Inner_;
  bool Streaming_ = false;
  int Columns_ = 0;
  std::int64_t Limit_ = -1;  // the last position the converter reads; -1 none
  std::vector<std::string> FieldNames_;
  std::int64_t RecordCount_ = 0;
  bool IgnoreCount_ = false;

  // producer side
  std::thread Producer_;
  std::mutex Lock_;
  std::condition_variable Filled_, Freed_;
  std::deque<std::unique_ptr<Block>> Ready_;
  std::shared_ptr<BlockPool> Pool_ = std::make_shared<BlockPool>();
  std::size_t ReadyBytes_ = 0;  // characters in Ready_
  // Set under Lock_ (the waits read it there); the producer also reads it
  // once a row without the lock.
  std::atomic<bool> Cancel_{false};

  // The writer's preparer: set by the converter's thread before streaming,
  // cleared under PrepareLock_, which the producer holds while it converts a
  // row. PrepareStream_: the stream began with one (else rows go without the lock).
  std::mutex PrepareLock_;
  TValuePreparer* Preparer_ = nullptr;
  bool PrepareStream_ = false;
  // The producer's scratch for encoding a row.
  std::vector<TDataValue> EncodeValues_;
  std::string EncodeBuffer_;

  // converter side
  std::shared_ptr<Block> Current_;
  int Row_ = 0;             // row of Current_
  std::int64_t Index_ = 0;  // the position shown
  bool AtEnd_ = false;      // past the last row of the last block
  std::exception_ptr HasNextError_;

  void StartStreaming();
  void StopStreaming() noexcept;
  void Produce();
  //! Converts the values of row r of b the converter will set, with the preparer if there is one.
  void PrepareRow(Block& b, int r);
  //! Takes the next block from the queue (waits); false when none will come.
  void TakeBlock();
  bool OnRow() const { return Current_ && Row_ < Current_->Raw.RowCount(); }
};

}  // namespace velmora
