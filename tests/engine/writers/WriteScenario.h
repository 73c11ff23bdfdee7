#pragma once
// A small stand-in for the converter's row loop over a write executor: rows
// of text in, failures, bad-record file and counts out. Used to run the same
// input through every executor and channel and compare what comes out.

#include <string>
#include <vector>

#include "base/Log.h"
#include "engine/writers/BadFileCreator.h"
#include "engine/writers/WriteExecutor.h"
#include "support/TestEnv.h"

namespace velmora::test {

struct Scenario {
  std::vector<std::vector<std::string>> Rows;  // "<null>" stands for NULL
  int MaxErrors = 0;                           // 0: no limit
  // Values converted ahead by the executor's preparer, as the read-ahead
  // thread converts them, instead of by SetValue; a row whose values all
  // converted is also encoded ahead, as that thread encodes it.
  bool Prepared = false;
  // With Prepared: a row converted and encoded whole is handed over whole,
  // by reference (SetPreparedRow), as the converter hands such a row on.
  bool Whole = false;
  // Rows id, "name <id>", "<id>.50".
  static Scenario Numbered(int n) {
    Scenario s;
    for (int i = 1; i <= n; ++i)
      s.Rows.push_back({std::to_string(i), "name " + std::to_string(i), std::to_string(i) + ".50"});
    return s;
  }
};

struct ScenarioResult {
  std::vector<std::string> Failures;  // "<tag> value|write <first line of message>"
  std::string BadFile;
  std::vector<std::string> TargetRows;
  std::int64_t Handed = 0, Committed = 0;
  // Windows that failed as a whole and went again row by row.
  int Replays = 0;
  // Rows handed over with their encoding made ahead (Scenario::Prepared),
  // and of those, rows taken whole (Scenario::Whole).
  int Encoded = 0;
  int Whole = 0;
};

// One row converted ahead, as the read-ahead thread keeps it.
class TOneRowAhead : public TPreparedRows {
 public:
  std::vector<TDataValue> Values;
  std::vector<std::pair<TValueKind, std::string>> Converted_;
  std::string Encoded;
  int Columns() const override { return static_cast<int>(Values.size()); }
  TDataValue Written(int r, int c) const override { return Values[c]; }
  TDataValue Converted(int r, int c) const override {
    const auto& [kind, text] = Converted_[c];
    return kind == TValueKind::Null ? TDataValue() : kind == TValueKind::Bytes ? TDataValue::Bytes(text) : TDataValue::Text(text);
  }
  std::string_view Encoding(int r) const override { return Encoded; }
};

inline ScenarioResult RunScenario(TDBWriteExecutor& ex, const Scenario& s) {
  ScenarioResult r;
  ScopedTempDir dir;
  std::string badName = dir.File("bad.csv");
  // The bad file is written from the values the executor hands back.
  TTxtWriter bad;
  bad.SetFileName(badName);
  bad.SetFieldNames({"a", "b", "c"});
  bad.BeforeWork();
  int errors = 0;
  ex.SetReport(
      [&](const TRowFailure& f) {
        ++errors;
        std::string msg = f.Message.substr(0, f.Message.find("\r\n"));
        if (f.Stage == fsWrite) msg = "";  // server texts differ in detail; the row and stage must not
        r.Failures.push_back(std::to_string(f.Tag) + (f.Stage == fsSetValue ? " value " : " write ") + msg);
        bad.BeginRecord();
        for (int c = 0; c < f.Values->ColumnCount(); ++c) bad.SetValue(c, f.Values->Value(f.RowInBlock, c));
        bad.Write();
        return !(s.MaxErrors > 0 && errors > s.MaxErrors);
      },
      true);
  // The debug log tells which windows went again row by row.
  struct TListen {
    TMemoryLogAppender Log;
    TListen() { TLog::Logger().AddAppender(&Log); }
    ~TListen() { TLog::Logger().RemoveAppender(&Log); }
  } listen;
  ex.Prepare();
  for (std::size_t i = 0; i < s.Rows.size() && !ex.Stopped(); ++i) {
    ex.BeginRow(static_cast<std::int64_t>(i + 1));
    if (s.Prepared && s.Whole) {
      // Converted and encoded as the read-ahead thread does it, then handed
      // over whole; the executor's reference is the only one left after.
      auto ahead = std::make_shared<TOneRowAhead>();
      for (const std::string& v : s.Rows[i]) ahead->Values.push_back(v == "<null>" ? TDataValue() : TDataValue::Text(v));
      bool whole = s.Rows[i].size() == ex.Columns().size();
      std::vector<TDataValue> converted;
      for (std::size_t c = 0; c < ahead->Values.size() && whole; ++c) {
        const TBoundValue b = ex.Preparer()->Prepare(static_cast<int>(c), ahead->Values[c]);
        whole = b.Ok;
        ahead->Converted_.emplace_back(b.Value.Kind(), std::string(b.Value.Data()));
      }
      for (std::size_t c = 0; c < ahead->Converted_.size(); ++c) converted.push_back(ahead->Converted(0, c));
      if (whole && ex.Preparer()->EncodeRow(converted, ahead->Encoded) &&
          ex.SetPreparedRow(TPreparedRow{std::move(ahead), 0})) {
        ++r.Encoded;
        ++r.Whole;
        ex.Write();
        continue;
      }
    }
    // The converted values, kept for the encoding (a conversion's text lasts until the next one).
    std::vector<std::pair<TValueKind, std::string>> converted;
    bool whole = s.Rows[i].size() == ex.Columns().size();
    for (std::size_t c = 0; c < s.Rows[i].size(); ++c) {
      const std::string& v = s.Rows[i][c];
      const TDataValue value = v == "<null>" ? TDataValue() : TDataValue::Text(v);
      if (s.Prepared) {
        const TBoundValue b = ex.Preparer()->Prepare(static_cast<int>(c), value);
        whole = whole && b.Ok;
        converted.emplace_back(b.Value.Kind(), std::string(b.Value.Data()));
        ex.SetPreparedValue(static_cast<int>(c), value, b);
      } else {
        ex.SetValue(static_cast<int>(c), value);
      }
    }
    if (s.Prepared && whole) {
      std::vector<TDataValue> values;
      for (const auto& [kind, text] : converted)
        values.push_back(kind == TValueKind::Null    ? TDataValue()
                         : kind == TValueKind::Bytes ? TDataValue::Bytes(text)
                                                     : TDataValue::Text(text));
      std::string encoded;
      if (ex.Preparer()->EncodeRow(values, encoded)) {
        ex.SetEncodedRow(TDataValue::Bytes(encoded));
        ++r.Encoded;
      }
    }
    ex.Write();
  }
  ex.Finish();
  for (const std::string& line : listen.Log.Lines()) r.Replays += line.find("replaying row by row") != std::string::npos;
  bad.AfterWork();
  r.BadFile = ReadFile(badName);
  r.Handed = ex.RowsHanded();
  r.Committed = ex.RowsCommitted();
  return r;
}

}  // namespace velmora::test
