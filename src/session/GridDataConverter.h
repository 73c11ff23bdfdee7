#pragma once
//! The row loop of one item, with its error policy and stop conditions.
//!
//! TIterativeConverter is the loop as a template of steps; TGridDataConverter
//! fills the steps with the item's reader, writer and bad-record file.
//!
//! Row failures. The writer may send rows in batches, so a failing row can be
//! reported after later rows were handed over; it reports every failure
//! through a handler, in row order (see DataWriter.h). The handler counts the
//! failure, writes the failed row to the bad-record file and answers whether
//! the error limit still allows going on. Counts, bad-record lines, the
//! error limit and the row the run stops at are the same as when every row
//! is written on its own.
//!
//! Threads: Execute runs on one thread; Stop may be called from any thread
//! (an atomic flag checked between rows). Progress events are throttled to
//! a few per second; the counters at the end are exact.

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/DataValue.h"
#include "engine/PreparedRows.h"
#include "engine/writers/DataWriter.h"
#include "engine/writers/ValueBinder.h"
#include "session/ConvertStatus.h"

namespace velmora {

class TConvertItem;
class TDataReader;
class TDataWriter;
class TBadFileCreator;
struct TRowFailure;

class TIterativeConverter {
 public:
  virtual ~TIterativeConverter() = default;

  //! Runs the item: Init, StartConvert, the loop, EndConvert, then Done in
  //! every case. Errors propagate after Done. Returns true.
  bool Execute();
  //! Asks the loop to end before its next row. Any thread. A stop asked
  //! before Execute (while the item is being prepared) is kept: the loop then
  //! converts no row. It holds until ClearStop.
  void Stop() { Stopped_ = true; }
  //! Forgets a stop, for the next run (the executor calls it once a run ends).
  void ClearStop() { Stopped_ = false; }
  bool IsStopped() const { return Stopped_; }

  TConvertStatus& Status() { return Status_; }
  std::int64_t MaxErrors = 50;
  std::int64_t LoggedErrors = 0;
  std::int64_t LoopCount = 0;
  std::string CurrentStep;

 protected:
  virtual void Init() {}
  virtual void StartConvert();
  virtual void EndConvert();
  virtual void Done() {}
  virtual bool HasNext() = 0;
  virtual void Next() = 0;
  virtual void ConvertOneRecord() = 0;
  virtual void DoAfterConvertOneRecord() = 0;
  virtual bool IgnoreRecordCount() { return Status_.TotalRows < 0; }
  virtual void CalcTotalRows() = 0;
  virtual std::int64_t GetRecordIndex() = 0;
  virtual bool ShouldStop();

  //! Counts one failed row (text, then the error's message) and logs the
  //! first five at error level.
  void RecordError(const std::string& text, const std::string& message);
  //! An error around start and end: "On record index N, " + message, N
  //! the reader's position, or the row given.
  void ReportError(const std::string& message) { ReportError(message, GetRecordIndex()); }
  void ReportError(const std::string& message, std::int64_t recordIndex);
  //! Fires OnProgress at most every 200 ms (always for the first row).
  void MaybeProgress();

  TConvertStatus Status_;
  std::atomic<bool> Stopped_{false};
  bool LimitReached_ = false;
  double LastProgress_ = 0;
};

class TGridDataConverter : public TIterativeConverter {
 public:
  //! The item to convert (not owned).
  void SetConvertItem(TConvertItem* item) { Item_ = item; }
  TConvertItem* ConvertItem() const { return Item_; }
  //! Where the writer stopped the item that failed last (TDataWriter::
  //! StoppedRows, taken before the item's writer moved on or was closed).
  const TStoppedRows& StoppedRows() const { return StoppedRows_; }

 protected:
  void Init() override;
  void StartConvert() override;
  void EndConvert() override;
  void Done() override;
  bool HasNext() override;
  void Next() override;
  void ConvertOneRecord() override;
  void DoAfterConvertOneRecord() override;
  bool IgnoreRecordCount() override;
  void CalcTotalRows() override;
  std::int64_t GetRecordIndex() override;
  bool ShouldStop() override;

 private:
  TStoppedRows StoppedRows_;
  TConvertItem* Item_ = nullptr;
  TDataReader* Reader_ = nullptr;
  TDataWriter* Writer_ = nullptr;
  TBadFileCreator* BadFile_ = nullptr;
  int FieldCount_ = 0;
  //! The position of the row at which the error limit stopped the run.
  std::int64_t StopRow_ = -1;
  //! The position of the last row handed to the writer.
  std::int64_t LastRow_ = 0;
  //! The item's rows were settled with the writer (EndConvert, or Done
  //! after a failure).
  bool ItemEnded_ = false;
  //! The reader converts the writer's values as it reads ahead (see
  //! TValuePreparer); Prepared_ holds the current one.
  bool Preparing_ = false;
  TBoundValue Prepared_;
  //! A row converted and encoded whole, handed to the writer by reference.
  TPreparedRow PreparedRow_;
  //! Counts a failed row, describes it and keeps it in the bad file; false
  //! once the error limit is passed. Failures of rows the reader has moved
  //! past carry their values; otherwise the reader's current row is used.
  bool OnFailure(const TRowFailure& failure);
  void UpdateSucceeded(std::int64_t position);
};

}  // namespace velmora
