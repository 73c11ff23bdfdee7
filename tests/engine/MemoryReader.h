/*
 * Serves in-memory rows through the TDataReader interface, so writer and bad-record tests can run
 * without a database. Open moves to record 1, HasNext stays true while the 1-based RecordIndex
 * lies within the rows, and GetValue reads row RecordIndex - 1. Each MemoryCell's kind decides
 * whether GetValue returns a null value, text or bytes, and the Null, Text and Bytes helpers build
 * those cells.
 */
#pragma once
// A reader over rows held in memory, for the tests of the bad-record file and
// the writers' failure reporting (the database readers are tested for real).

#include <string>
#include <vector>

#include "engine/readers/DataReader.h"

namespace velmora::test {

struct MemoryCell {
  TValueKind Kind = TValueKind::Text;
  std::string Data;
};
inline MemoryCell Null() { return {TValueKind::Null, {}}; }
inline MemoryCell Text(std::string s) { return {TValueKind::Text, std::move(s)}; }
inline MemoryCell Bytes(std::string s) { return {TValueKind::Bytes, std::move(s)}; }

class TMemoryReader : public TDataReader {
 public:
  TMemoryReader(std::vector<std::string> names, std::vector<std::vector<MemoryCell>> rows, std::string badFile)
      : Names_(std::move(names)), Rows_(std::move(rows)), BadFile_(std::move(badFile)) {}
  void Open() override { RecordIndex = 1; }
  void Close() override {}
  void GotoIndex(std::int64_t n) override { RecordIndex = n; }
  // Any index outside 1 to size ends the reading, including one set through GotoIndex, so an empty
  // list has no records.
  bool HasNext() override { return RecordIndex >= 1 && RecordIndex <= static_cast<std::int64_t>(Rows_.size()); }
  void Next() override { ++RecordIndex; }
  std::string GetFieldName(int i) override { return Names_[i]; }
  TDataValue GetValue(int i) override {
    // Only indexes that HasNext accepts are valid here; column i must exist in that row.
    const MemoryCell& c = Rows_[RecordIndex - 1][i];
    if (c.Kind == TValueKind::Null) return TDataValue();
    return c.Kind == TValueKind::Text ? TDataValue::Text(c.Data) : TDataValue::Bytes(c.Data);
  }
  std::int64_t GetRecordCount() override { return static_cast<std::int64_t>(Rows_.size()); }
  int GetFieldCount() override { return static_cast<int>(Names_.size()); }
  std::string GetSourceDesc() override { return "From Memory"; }
  std::string GetBadFileName() override { return BadFile_; }

 private:
  std::vector<std::string> Names_;
  std::vector<std::vector<MemoryCell>> Rows_;
  std::string BadFile_;
};

}  // namespace velmora::test
