#pragma once
//! Readers that narrow another reader without copying data: a subset of its
//! columns, or a window of its rows. The inner reader is not owned.

#include <memory>
#include <string>
#include <vector>

#include "engine/readers/DataReader.h"

namespace velmora {

//! Forwards every operation to Inner.
class TFilterDataReader : public TDataReader {
 public:
  explicit TFilterDataReader(TDataReader* inner = nullptr) : Inner(inner) {}
  TDataReader* Inner;

  std::int64_t GetRecordIndex() const override { return Inner->GetRecordIndex(); }
  std::string GetPositionText() const override { return Inner->GetPositionText(); }
  bool GetHasHeaderRow() const override { return Inner->GetHasHeaderRow(); }
  //! "FilterDataReader class " + class name + "\r\n" + " " + the inner description.
  std::string GetDescription() override {
    return "FilterDataReader class " + ClassName() + "\r\n" + " " + Inner->GetDescription();
  }
  void Open() override { Inner->Open(); }
  void Close() override { Inner->Close(); }
  void GotoIndex(std::int64_t n) override { Inner->GotoIndex(n); }
  bool HasNext() override { return Inner->HasNext(); }
  void Next() override { Inner->Next(); }
  std::string GetFieldName(int i) override { return Inner->GetFieldName(i); }
  TDataValue GetValue(int i) override { return Inner->GetValue(i); }
  TDataValue FilteredValue(int i) override { return Inner->FilteredValue(i); }
  std::int64_t GetRecordCount() override { return Inner->GetRecordCount(); }
  int GetFieldCount() override { return Inner->GetFieldCount(); }
  bool IgnoreRecordCount() override { return Inner->IgnoreRecordCount(); }
  std::string GetSourceDesc() override { return Inner->GetSourceDesc(); }
  std::string GetBadFileName() override { return Inner->GetBadFileName(); }
};

//! The columns the user selected: entry k of ColumnMap is the inner index
//! (decimal) of visible column k; "-1" reads as NULL.
class TPartColumnDataReader : public TFilterDataReader {
 public:
  using TFilterDataReader::TFilterDataReader;
  std::vector<std::string> ColumnMap;
  std::string GetFieldName(int i) override;
  TDataValue GetValue(int i) override;
  TDataValue FilteredValue(int i) override;
  int GetFieldCount() override { return static_cast<int>(ColumnMap.size()); }

 private:
  int InnerIndex(int i) const;
};

//! A window of rows: skip FirstRow - 1 rows, then at most LoadRows rows.
//! The window itself keeps to these bounds, whatever count the converter
//! measured: HasNext passes over the skipped rows before it answers and says
//! false after the last row of the window, so that no skipped row and no row
//! past LoadRows is ever handed out (also when the count is unknown, or was
//! read while the source was closed).
class TPartRowDataReader : public TFilterDataReader {
 public:
  using TFilterDataReader::TFilterDataReader;
  std::int64_t FirstRow = 1;
  std::int64_t LoadRows = 0;
  std::int64_t GetRecordIndex() const override { return Inner->GetRecordIndex() - FirstRow + 1; }
  std::string GetPositionText() const override { return " Row " + std::to_string(GetRecordIndex()); }
  void GotoIndex(std::int64_t n) override { Inner->GotoIndex(n + FirstRow - 1); }
  //! Reads and drops the rows still to skip, then: a row of the window is
  //! current. Throws "Error: Skip rows (S) >= Total rows (N)" when the source
  //! ends among the skipped rows after N > 0 rows (a count not known before).
  bool HasNext() override;
  //! min(inner count - skipped, LoadRows), never below 0; LoadRows when the inner count is unknown.
  std::int64_t GetRecordCount() override;
  //! A window always has a count to stop at (LoadRows), even over an unknown inner count.
  bool IgnoreRecordCount() override { return false; }
};

//! "Error: Skip rows (skip) >= Total rows (total)": a row window that starts
//! past the end of its source.
std::string SkipRowsError(std::int64_t skip, std::int64_t total);

//! Owns the column subset it last made.
class TPartColumnDataReaderAdapter {
 public:
  TPartColumnDataReader* Make(TDataReader* inner, std::vector<std::string> columnMap);

 private:
  std::unique_ptr<TPartColumnDataReader> Last_;
};

}  // namespace velmora
