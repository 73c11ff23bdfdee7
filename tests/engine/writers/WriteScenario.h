#pragma once
// A small stand-in for the converter's row loop over a write executor: rows
// of text in, failures, bad-record file and counts out. Used to run the same
// input through every executor and channel and compare what comes out.

#include <string>
#include <vector>

#include "base/Log.h"
#include "engine/PreparedRows.h"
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

// One row converted ahead, as the read-ahead thread keeps it: its values,
// their conversions (owned here) and, when they all converted, its encoding.
class TOneRowAhead : public TPreparedRows {
 public:
  TOneRowAhead(const std::vector<std::string>& row, TValuePreparer& preparer) {
    for (const std::string& v : row) Values.push_back(v == "<null>" ? TDataValue() : TDataValue::Text(v));
    Texts_.reserve(Values.size());  // the conversions' views stay valid
    for (std::size_t c = 0; c < Values.size(); ++c) {
      TBoundValue b = preparer.Prepare(static_cast<int>(c), Values[c]);
      const std::string& text = Texts_.emplace_back(b.Value.Data());
      b.Value = b.Value.IsNull() ? TDataValue() : b.Value.IsBytes() ? TDataValue::Bytes(text) : TDataValue::Text(text);
      AllConverted = AllConverted && b.Ok;
      Bound.push_back(std::move(b));
    }
  }
  std::vector<TDataValue> Values;
  std::vector<TBoundValue> Bound;
  bool AllConverted = true;
  std::string Encoded;
  int Columns() const override { return static_cast<int>(Values.size()); }
  TDataValue Written(int r, int c) const override { return Values[c]; }
  TDataValue Converted(int r, int c) const override { return Bound[c].Value; }
  std::string_view Encoding(int r) const override { return Encoded; }

 private:
  std::vector<std::string> Texts_;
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
    if (!s.Prepared) {
      for (std::size_t c = 0; c < s.Rows[i].size(); ++c) {
        const std::string& v = s.Rows[i][c];
        ex.SetValue(static_cast<int>(c), v == "<null>" ? TDataValue() : TDataValue::Text(v));
      }
      ex.Write();
      continue;
    }
    // Converted as the read-ahead thread converts it, and encoded when every
    // value converted; then handed over whole (the executor's reference is
    // the only one left after), or value by value with its encoding.
    auto ahead = std::make_shared<TOneRowAhead>(s.Rows[i], *ex.Preparer());
    bool encoded = false;
    if (ahead->AllConverted && ahead->Values.size() == ex.Columns().size()) {
      std::vector<TDataValue> values;
      for (const TBoundValue& b : ahead->Bound) values.push_back(b.Value);
      encoded = ex.Preparer()->EncodeRow(values, ahead->Encoded);
    }
    r.Encoded += encoded;
    if (encoded && s.Whole && ex.SetPreparedRow(TPreparedRow{ahead, 0})) {
      ++r.Whole;
    } else {
      for (std::size_t c = 0; c < ahead->Values.size(); ++c)
        ex.SetPreparedValue(static_cast<int>(c), ahead->Values[c], ahead->Bound[c]);
      if (encoded) ex.SetEncodedRow(TDataValue::Bytes(ahead->Encoded));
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
