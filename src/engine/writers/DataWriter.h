#pragma once
//! The row sink of every conversion. The converter calls, in this rhythm:
//! BeforeWork once; per row SetRecordTag (optional), BeginRecord, SetValue for
//! every column, Write; AfterWork once.
//!
//! Failed rows. A database writer may send rows in batches, so a row's failure
//! can become known only after later rows were handed over. Every failure is
//! therefore reported through the row-failure handler, always in the order in
//! which the rows were begun, and never twice: a value that cannot be set
//! (stage fsSetValue) and a row the target refused (stage fsWrite). A writer
//! without a handler throws the failure from SetValue / Write instead (the
//! row-by-row behaviour). The handler answers whether to go on; when it says
//! stop (error limit), the writer writes no row begun after the failed one,
//! exactly as if the converter had stopped right there.
//!
//! Not thread-safe; one thread drives a writer.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/RttiUtil.h"
#include "engine/DataValue.h"

namespace velmora {

class TValuePreparer;
struct TBoundValue;
struct TPreparedRow;

class TTableStruct;

//! Rows of a source sample, each a list of texts by column position.
using TSampleRows = std::vector<std::vector<std::string>>;

enum TFailStage : std::uint8_t { fsSetValue, fsWrite };

//! One failed row, as reported to the handler.
struct TRowFailure {
  TFailStage Stage = fsWrite;
  //! The tag given with SetRecordTag before the row was begun (the converter
  //! passes the reader's position).
  std::int64_t Tag = 0;
  //! The column whose value could not be set (fsSetValue); -1 for fsWrite.
  int Column = -1;
  //! The error message (the server's message for fsWrite).
  std::string Message;
  //! The row's values as the writer received them (for the bad-record file
  //! and the error text); row RowInBlock of Values. Valid during the call.
  const TRowBlock* Values = nullptr;
  int RowInBlock = 0;
};

//! The source rows (tags) of what was being written when a failure ended
//! the load (a lost connection, a failed commit): one row when the writer
//! sent it alone, else the rows of the window or commit that failed.
struct TStoppedRows {
  std::int64_t First = -1;  //!< -1: no such failure, or the writer cannot tell
  std::int64_t Last = -1;
  //! "at source row F", "in source rows F to L", or empty when unknown.
  std::string Text() const {
    if (First < 0) return {};
    if (Last <= First) return "at source row " + std::to_string(First);
    return "in source rows " + std::to_string(First) + " to " + std::to_string(Last);
  }
};

//! Returns true to go on, false to stop (no later row is written).
using TRowFailureHandler = std::function<bool(const TRowFailure&)>;

class TDataWriter : public TObject {
 public:
  virtual std::vector<std::string> GetFieldNames() = 0;
  //! Opens the target; throws Exception when the load cannot start.
  virtual void BeforeWork() {}
  //! Sends what is still pending, commits and closes. Throws Exception when
  //! that fails (rows not committed are then reported lost in the message).
  virtual void AfterWork() {}
  //! Ends a load that failed without AfterWork: what is not committed is
  //! rolled back and the target released (its locks, an emptying inside the
  //! open transaction), at once rather than when the writer is freed.
  //! RowsCommitted still answers afterwards. Never throws.
  virtual void AbortWork() noexcept {}
  virtual void BeginRecord() {}
  //! Column i of the current row (position in GetFieldNames).
  virtual void SetValue(int i, const TDataValue& value) {}
  void SetValue(int i, std::string_view text) { SetValue(i, TDataValue::Text(text)); }
  //! What converts this writer's values ahead of it on another thread
  //! (TValuePreparer); nullptr when the writer converts in SetValue only.
  //! Valid from BeforeWork to AfterWork. While a reader uses it, every value
  //! it converted must come through SetPreparedValue, so that the writer's
  //! thread and the reader's never convert at the same time.
  virtual TValuePreparer* ValuePreparer() { return nullptr; }
  //! SetValue with the value as the preparer converted it.
  virtual void SetPreparedValue(int i, const TDataValue& value, const TBoundValue& bound) { SetValue(i, value); }
  //! After every value of the row came through SetPreparedValue: the row as
  //! the preparer encoded it (TValuePreparer::EncodeRow).
  virtual void SetPreparedEncoding(const TDataValue& encoded) {}
  //! The whole current row, converted and encoded ahead (TDataReader::
  //! PreparedRow), in place of SetPreparedValue for each column and
  //! SetPreparedEncoding; the writer may keep the reference. False when the
  //! writer does not take it: nothing was set, and the values come one by one.
  virtual bool SetPreparedRow(const TPreparedRow& row) { return false; }
  virtual void Write() {}
  //! Reports now the failures of rows written but not yet judged (a writer
  //! that judges a window after the next one is gathered): called before a
  //! failure found outside the writer is counted. Throws as Write does.
  virtual void SettleWrites() {}
  //! Ends the rows of one source while the writer stays open for the next
  //! source's (several sources into one target): sends what is pending and
  //! reports its failures now, to the handler of the source they belong to,
  //! without a commit (the commit rhythm runs on across sources). A stop the
  //! handler asked for ends with the source. Throws as Write does.
  virtual void EndItem() { StopRequested_ = false; }
  virtual bool KeepsFailedRowsText() { return false; }
  virtual std::string GetFailedRowsText() { return {}; }
  virtual std::string GetDescription() { return {}; }
  virtual bool NeedInitBySourceTableStruct() { return true; }
  virtual void InitBySourceTableStruct(TTableStruct& source) {}
  virtual bool NeedReadSourceSample() { return false; }
  virtual void ReadSourceSample(const TSampleRows& sample) {}

  //! "DataWriter class " + class name + "\r\n" + " Desc: " + GetDescription().
  std::string GetWriterDescription() {
    return "DataWriter class " + ClassName() + "\r\n" + " Desc: " + GetDescription();
  }

  //! Tags the next row begun (reported back in TRowFailure::Tag).
  void SetRecordTag(std::int64_t tag) { NextTag_ = tag; }
  void SetRowFailureHandler(TRowFailureHandler handler) { FailureHandler_ = std::move(handler); }
  bool HasRowFailureHandler() const { return static_cast<bool>(FailureHandler_); }
  //! True once a handler answered stop; the converter ends its loop.
  bool StopRequested() const { return StopRequested_; }
  //! Rows of this load known to be saved in the target (committed), also
  //! after a failure ended the load; -1 when the writer cannot tell.
  virtual std::int64_t RowsCommitted() const { return -1; }
  //! Rows whose commit was under way when the connection was lost: they may
  //! or may not be saved. 0 when none.
  virtual std::int64_t RowsInDoubt() const { return 0; }
  //! Where a failure that ended the current or last load stopped it (kept
  //! after AfterWork and AbortWork).
  virtual TStoppedRows StoppedRows() const { return {}; }

 protected:
  //! Reports a failure: to the handler when there is one (returns its answer),
  //! else throws Exception with the message.
  bool ReportFailure(const TRowFailure& failure) {
    if (!FailureHandler_) throw Exception(failure.Message);
    bool goOn = FailureHandler_(failure);
    if (!goOn) StopRequested_ = true;
    return goOn;
  }
  std::int64_t NextTag_ = 0;
  bool StopRequested_ = false;

 private:
  TRowFailureHandler FailureHandler_;
};

}  // namespace velmora
