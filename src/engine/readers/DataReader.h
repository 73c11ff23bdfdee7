#pragma once
//! The row source of every conversion: values by 0-based column, rows by
//! 1-based position. Values are TDataValue (NULL, text or bytes).
//!
//! A reader is used by one thread at a time. Values returned by GetValue stay
//! valid until the reader moves (Next, GotoIndex, Close).

#include <cstdint>
#include <string>

#include "base/RttiUtil.h"
#include "engine/DataValue.h"

namespace velmora {

class TValuePreparer;
struct TBoundValue;
struct TPreparedRow;

class TDataReader : public TObject {
 public:
  //! The current 1-based position; 0 before the first Open.
  virtual std::int64_t GetRecordIndex() const { return RecordIndex; }
  //! " Row " + position, for messages.
  virtual std::string GetPositionText() const { return " Row " + std::to_string(GetRecordIndex()); }
  //! True when the bad-record file should start with a line of column names.
  virtual bool GetHasHeaderRow() const { return HasHeaderRow; }
  //! "DataReader class " + class name + "\r\n" + " Desc: " + GetSourceDesc().
  virtual std::string GetDescription() {
    return "DataReader class " + ClassName() + "\r\n" + " Desc: " + GetSourceDesc();
  }

  //! Opens the source and positions on row 1. Throws Exception on failure.
  virtual void Open() = 0;
  //! Closes the source; never throws.
  virtual void Close() = 0;
  virtual void OpenDefault() { Open(); }
  //! Opens with at most n rows (a sample); the base ignores n.
  virtual void OpenFirst(int n) { Open(); }
  //! Moves forward to position n (rows between are read and dropped).
  virtual void GotoIndex(std::int64_t n) = 0;
  //! True while there is a current row. Throws when an earlier fetch failed:
  //! the rest of the source cannot be read, and a silent end would look like success.
  virtual bool HasNext() = 0;
  //! Moves to the next row. Throws Exception when the fetch fails; the
  //! previous row is then no longer current (its values are not handed out again).
  virtual void Next() = 0;
  virtual std::string GetFieldName(int i) = 0;
  //! The value of column i of the current row.
  virtual TDataValue GetValue(int i) = 0;
  //! The value as the converter writes it; the same as GetValue unless a reader says otherwise.
  virtual TDataValue FilteredValue(int i) { return GetValue(i); }
  //! Rows expected; -1 when unknown.
  virtual std::int64_t GetRecordCount() = 0;
  virtual int GetFieldCount() = 0;
  //! True when the converter must neither position on row 1 nor stop at the
  //! record count, but read to the end (also whenever the count is unknown).
  virtual bool IgnoreRecordCount() { return false; }
  virtual std::string GetSourceDesc() = 0;
  //! Full path of the bad-record file of this source.
  virtual std::string GetBadFileName() = 0;

  //! Asks the reader to convert the rows it reads ahead with the writer's
  //! preparer (not owned); true when it will (before its first HasNext).
  //! nullptr stops it: when this returns, no conversion is under way and
  //! none follows. The base reads nothing ahead and converts nothing.
  virtual bool SetPreparer(TValuePreparer* preparer) { return false; }
  //! The current row's value of column i as the preparer converted it;
  //! false when it was not converted (the caller converts it itself).
  virtual bool PreparedValue(int i, TBoundValue& out) { return false; }
  //! The current row as the preparer encoded it (TValuePreparer::EncodeRow),
  //! valid until the next row; NULL when it did not.
  virtual TDataValue PreparedEncoding() { return {}; }
  //! The current row whole, by reference, when the preparer converted every
  //! value of it and encoded it (the values FilteredValue, PreparedValue and
  //! PreparedEncoding give); false otherwise (out unchanged).
  virtual bool PreparedRow(TPreparedRow& out) { return false; }

  std::int64_t RecordIndex = 0;
  bool HasHeaderRow = false;
};

}  // namespace velmora
