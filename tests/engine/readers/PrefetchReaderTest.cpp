// The read-ahead reader must show the converter exactly what the reader it
// wraps shows: positions, values, failed values, failed fetches, the stop at
// the record count. Each case drives both through the converter's loop and
// compares what was seen, row by row.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <stdexcept>

#include "../MemoryReader.h"
#include "base/Exception.h"
#include "engine/PreparedRows.h"
#include "engine/readers/PrefetchReader.h"
#include "engine/writers/ValueBinder.h"

namespace velmora::test {
namespace {

struct Faults {
  std::int64_t ValueFailRow = 0;  // FilteredValue throws for this row ...
  int ValueFailColumn = 1;        // ... and column
  std::int64_t NextFailRow = 0;   // Next throws when leaving this row
  std::int64_t HasNextFailRow = 0;
  std::int64_t Count = -2;     // record count reported; -2: the real one
  bool Ignore = false;         // IgnoreRecordCount
  bool UpperFiltered = false;  // FilteredValue differs from GetValue in column 0
};

class TScriptedReader : public TMemoryReader {
 public:
  TScriptedReader(int rows, Faults f) : TMemoryReader({"id", "name"}, MakeRows(rows), "/dev/null"), F(f) {}
  Faults F;
  std::atomic<std::int64_t> Furthest{0};

  bool HasNext() override {
    if (F.HasNextFailRow && RecordIndex == F.HasNextFailRow) throw Exception("cannot tell at row " + Pos());
    return TMemoryReader::HasNext();
  }
  void Next() override {
    if (F.NextFailRow && RecordIndex == F.NextFailRow) {
      ++RecordIndex;
      throw Exception("fetch failed after row " + std::to_string(F.NextFailRow));
    }
    TMemoryReader::Next();
    if (RecordIndex > Furthest) Furthest = RecordIndex;
  }
  TDataValue FilteredValue(int i) override {
    if (RecordIndex == F.ValueFailRow && i == F.ValueFailColumn) throw Exception("bad value at row " + Pos());
    if (F.UpperFiltered && i == 0) {
      Upper_ = "#" + std::string(GetValue(0).Data());
      return TDataValue::Text(Upper_);
    }
    return GetValue(i);
  }
  std::int64_t GetRecordCount() override { return F.Count == -2 ? TMemoryReader::GetRecordCount() : F.Count; }
  bool IgnoreRecordCount() override { return F.Ignore; }

 private:
  std::string Upper_;
  std::string Pos() const { return std::to_string(RecordIndex); }
  static std::vector<std::vector<MemoryCell>> MakeRows(int n) {
    std::vector<std::vector<MemoryCell>> rows;
    for (int i = 1; i <= n; ++i)
      rows.push_back({Text(std::to_string(i)), i % 3 == 0 ? Null() : Text("name " + std::to_string(i))});
    return rows;
  }
};

// The converter's loop, written down as what it sees.
std::vector<std::string> Drive(TDataReader& r) {
  std::vector<std::string> seen;
  try {
    r.Open();
    std::int64_t total = r.GetRecordCount();
    bool ignore = r.IgnoreRecordCount() || total < 0;
    if (!ignore && total > 0) r.GotoIndex(1);
    while (r.HasNext()) {
      if (!ignore && r.GetRecordIndex() > total) break;
      std::string row = std::to_string(r.GetRecordIndex()) + r.GetPositionText() + ":";
      for (int i = 0; i < r.GetFieldCount(); ++i) {
        try {
          TDataValue v = r.FilteredValue(i);
          row += v.IsNull() ? "|NULL" : "|" + std::string(v.Data());
        } catch (const std::exception& e) {
          row += "|read error: " + std::string(e.what()) + " raw=" + std::string(r.GetValue(i).Data());
          break;
        }
      }
      seen.push_back(row);
      r.Next();
    }
    seen.push_back("end at " + std::to_string(r.GetRecordIndex()));
  } catch (const std::exception& e) {
    seen.push_back("error at " + std::to_string(r.GetRecordIndex()) + ": " + e.what());
  }
  r.Close();
  return seen;
}

TEST(PrefetchReaderTest, ShowsWhatTheInnerReaderShows) {
  struct Case {
    const char* Name;
    int Rows;
    Faults F;
  };
  const Case cases[] = {
      {"plain", 7, {}},
      {"empty", 0, {}},
      {"value fails", 7, {.ValueFailRow = 4}},
      {"value fails on the first column", 7, {.ValueFailRow = 1, .ValueFailColumn = 0}},
      {"fetch fails", 7, {.NextFailRow = 5}},
      {"fetch fails after the last row", 7, {.NextFailRow = 7}},
      {"has-next fails", 7, {.HasNextFailRow = 3}},
      {"stops at the count", 7, {.Count = 4}},
      {"count 0", 7, {.Count = 0}},
      {"count unknown", 7, {.Count = -1}},
      {"count ignored", 7, {.Count = 3, .Ignore = true}},
      {"fetch fails right after the count", 7, {.NextFailRow = 4, .Count = 4}},
      {"written values differ", 7, {.UpperFiltered = true}},
      {"written values differ and one fails", 7, {.ValueFailRow = 2, .UpperFiltered = true}},
  };
  for (const Case& c : cases) {
    for (int blockRows : {1, 2, 3, 512}) {
      SCOPED_TRACE(std::string(c.Name) + ", blocks of " + std::to_string(blockRows));
      TScriptedReader direct(c.Rows, c.F);
      TScriptedReader inner(c.Rows, c.F);
      TPrefetchReader ahead(&inner);
      ahead.BlockRows = blockRows;
      ahead.QueueBlocks = 2;
      EXPECT_EQ(Drive(ahead), Drive(direct));
    }
  }
}

TEST(PrefetchReaderTest, ReadsNoFurtherThanTheCount) {
  // A window of rows must not read the rest of a large source.
  TScriptedReader inner(1000, {.Count = 10});
  TPrefetchReader ahead(&inner);
  ahead.BlockRows = 4;
  Drive(ahead);
  EXPECT_EQ(inner.Furthest, 11);  // moved past row 10 once, as the converter's loop does
}

TEST(PrefetchReaderTest, StopsWhenClosedEarly) {
  // The converter stops (Stop, error limit) while the producer waits on a full queue.
  TScriptedReader inner(100000, {});
  TPrefetchReader ahead(&inner);
  ahead.BlockRows = 8;
  ahead.QueueBlocks = 1;
  ahead.Open();
  ASSERT_TRUE(ahead.HasNext());
  ahead.Next();
  EXPECT_EQ(ahead.GetRecordIndex(), 2);
  EXPECT_EQ(std::string(ahead.GetValue(1).Data()), "name 2");
  ahead.Close();
  EXPECT_LT(inner.Furthest, 100);
  // and it can be opened and read again
  EXPECT_EQ(Drive(ahead).size(), 100001u);
}

// Rows of large objects are read ahead one block at a time: the queue holds
// about QueueBytes at most, however few blocks that is.
TEST(PrefetchReaderTest, LargeRowsAreReadAheadOneBlockAtATime) {
  class TLargeRows : public TMemoryReader {
   public:
    explicit TLargeRows(std::vector<std::vector<MemoryCell>> rows)
        : TMemoryReader({"id", "body"}, std::move(rows), "/dev/null") {}
    std::atomic<std::int64_t> Furthest{0};
    void Next() override {
      TMemoryReader::Next();
      if (RecordIndex > Furthest) Furthest = RecordIndex;
    }
  };
  std::vector<std::vector<MemoryCell>> rows;
  for (int i = 1; i <= 20; ++i) rows.push_back({Text(std::to_string(i)), Text(std::string(1u << 20, 'a' + i % 26))});
  TLargeRows inner(rows);
  TPrefetchReader ahead(&inner);
  ahead.BlockBytes = 64u << 10;  // a block per row
  ahead.QueueBytes = 1u << 20;
  ahead.Open();
  ASSERT_TRUE(ahead.HasNext());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // as far ahead as it may go
  EXPECT_LE(inner.Furthest, 3);  // row 1 taken, row 2 waiting, the move past it
  int seen = 0;
  for (; ahead.HasNext(); ahead.Next()) {
    ++seen;
    EXPECT_EQ(std::string(ahead.FilteredValue(1).Data()), rows[seen - 1][1].Data);
  }
  EXPECT_EQ(seen, 20);
  ahead.Close();
}

// A writer's conversion for the tests: column 0 as it is, column 1 marked;
// the 5 of column 0 does not convert. It notes what it was given, in order.
// It encodes a row as its values between brackets, except row 3's.
class TNotingPreparer : public TValuePreparer {
 public:
  std::vector<std::string> Calls;
  int Columns() const override { return 2; }
  TBoundValue Prepare(int col, const TDataValue& value) override {
    std::string text = value.IsNull() ? "NULL" : std::string(value.Data());
    Calls.push_back(std::to_string(col) + "=" + text);
    if (col == 0 && text == "5") return {false, TDataValue(), "not convertible: " + text};
    if (col == 0 || value.IsNull()) return {true, value, {}};
    Made_ = "<" + text + ">";
    return {true, TDataValue::Text(Made_), {}};
  }
  // Encodes whatever it is given: the reader must ask only for whole rows.
  bool EncodeRow(const std::vector<TDataValue>& values, std::string& out) override {
    if (!values.empty() && values[0].Data() == "3") return false;
    out += "[";
    for (const TDataValue& v : values) out += (v.IsNull() ? std::string("NULL") : std::string(v.Data())) + "|";
    out += "]";
    return true;
  }

 private:
  std::string Made_;
};

std::string Shown(const TDataValue& v) { return v.IsNull() ? "NULL" : std::string(v.Data()); }

// A row handed out whole: its encoding, then per column its value as written
// and as converted.
std::string Describe(const TPreparedRow& row) {
  std::string out(row.Rows->Encoding(row.Row));
  for (int c = 0; c < row.Rows->Columns(); ++c)
    out += "|" + Shown(row.Rows->Written(row.Row, c)) + ">" + Shown(row.Rows->Converted(row.Row, c));
  return out;
}

// The converter's loop with a writer that converts as it sets, as the
// executor does: a row's values up to one that cannot be read, and none
// after the first that does not convert. Returns what the writer was given,
// and per row its encoding (made by the writer for a row whose values all
// converted, or taken from the reader).
std::vector<std::string> DriveConverting(TDataReader& r, TNotingPreparer& direct, bool prepared) {
  std::vector<std::string> set;
  // Rows handed out whole, kept past the end of the reader, and what they held.
  std::vector<std::pair<TPreparedRow, std::string>> held;
  try {
    r.Open();
    const bool preparing = prepared && r.SetPreparer(&direct);
    std::int64_t total = r.GetRecordCount();
    bool ignore = r.IgnoreRecordCount() || total < 0;
    if (!ignore && total > 0) r.GotoIndex(1);
    while (r.HasNext()) {
      if (!ignore && r.GetRecordIndex() > total) break;
      std::vector<std::string> converted;
      std::string described;  // as Describe gives it, without the encoding
      bool whole = r.GetFieldCount() == direct.Columns();
      for (int i = 0; i < r.GetFieldCount(); ++i) {
        TDataValue v;
        try {
          v = r.FilteredValue(i);
        } catch (const std::exception&) {
          whole = false;
          break;
        }
        TBoundValue b;
        if (preparing) {
          if (!r.PreparedValue(i, b)) ADD_FAILURE() << "row " << r.GetRecordIndex() << " column " << i << " not prepared";
        } else {
          b = direct.Prepare(i, v);
        }
        set.push_back(std::to_string(r.GetRecordIndex()) + ":" + std::to_string(i) + " " +
                      (b.Ok ? (b.Value.IsNull() ? "NULL" : std::string(b.Value.Data())) : "failed: " + b.Reason));
        if (!b.Ok) {
          whole = false;
          break;
        }
        converted.push_back(b.Value.IsNull() ? "\\N" : std::string(b.Value.Data()));
        described += "|" + Shown(v) + ">" + Shown(b.Value);
      }
      std::string encoded = "none";
      if (preparing) {
        const TDataValue e = r.PreparedEncoding();
        if (!e.IsNull()) encoded = std::string(e.Data());
        // Whole exactly when every value was read and converted and the row
        // encoded, and then holding what was handed out value by value.
        TPreparedRow row;
        const bool byReference = r.PreparedRow(row);
        EXPECT_EQ(byReference, whole && !e.IsNull()) << "row " << r.GetRecordIndex();
        if (byReference) {
          EXPECT_EQ(Describe(row), encoded + described) << "row " << r.GetRecordIndex();
          held.emplace_back(std::move(row), encoded + described);
        }
      } else if (whole) {
        std::vector<TDataValue> values;
        for (const std::string& c : converted) values.push_back(c == "\\N" ? TDataValue() : TDataValue::Text(c));
        std::string out;
        if (direct.EncodeRow(values, out)) encoded = out;
      }
      set.push_back(std::to_string(r.GetRecordIndex()) + " encoded " + encoded);
      r.Next();
    }
  } catch (const std::exception& e) {
    set.push_back("error: " + std::string(e.what()));
  }
  r.SetPreparer(nullptr);
  r.Close();
  // The blocks are reused for later rows only once no row of them is held.
  for (const auto& [row, was] : held) EXPECT_EQ(Describe(row), was) << "a row held after the reader closed";
  return set;
}

TEST(PrefetchReaderTest, ConvertsAheadExactlyWhatTheConverterSets) {
  // The same values, converted in the same order, whether the writer converts
  // them as they are set or the producer converts them ahead: a conversion
  // with side effects (a date format detected from the first value) must not
  // see a value the converter never sets.
  struct Case {
    const char* Name;
    int Rows;
    Faults F;
  };
  const Case cases[] = {
      {"plain (row 5 does not convert in its first column)", 7, {}},
      {"value fails", 7, {.ValueFailRow = 4}},
      {"value fails on the first column", 7, {.ValueFailRow = 2, .ValueFailColumn = 0}},
      {"value fails where the conversion would", 7, {.ValueFailRow = 5}},
      {"fetch fails", 7, {.NextFailRow = 3}},
      {"has-next fails", 7, {.HasNextFailRow = 6}},
      {"stops at the count", 7, {.Count = 4}},
      {"written values differ", 7, {.UpperFiltered = true}},
  };
  for (const Case& c : cases) {
    for (int blockRows : {1, 3, 512}) {
      SCOPED_TRACE(std::string(c.Name) + ", blocks of " + std::to_string(blockRows));
      TScriptedReader directReader(c.Rows, c.F);
      TNotingPreparer direct;
      const std::vector<std::string> expected = DriveConverting(directReader, direct, false);
      TScriptedReader inner(c.Rows, c.F);
      TPrefetchReader ahead(&inner);
      ahead.BlockRows = blockRows;
      ahead.QueueBlocks = 2;
      TNotingPreparer early;
      EXPECT_EQ(DriveConverting(ahead, early, true), expected);
      EXPECT_EQ(early.Calls, direct.Calls);
    }
  }
}

// A reader that reads ahead in small blocks, opened, and a preparer for it
// (which outlives the reader's thread).
struct TSmallBlocksAhead {
  explicit TSmallBlocksAhead(int rows) : Inner(rows, {}), Ahead(&Inner) {
    Ahead.BlockRows = 4;
    Ahead.QueueBlocks = 2;
    Ahead.Open();
  }
  TScriptedReader Inner;
  TNotingPreparer Preparer;
  TPrefetchReader Ahead;
};

TEST(PrefetchReaderTest, ConvertsNothingOnceThePreparerIsTakenAway) {
  TSmallBlocksAhead small(5000);
  TPrefetchReader& ahead = small.Ahead;
  TNotingPreparer& preparer = small.Preparer;
  ASSERT_TRUE(ahead.SetPreparer(&preparer));
  ASSERT_TRUE(ahead.HasNext());
  EXPECT_FALSE(ahead.SetPreparer(&preparer)) << "rows read ahead before it were not converted";
  ahead.SetPreparer(nullptr);
  const std::size_t calls = preparer.Calls.size();
  int rows = 0;
  for (; ahead.HasNext(); ahead.Next()) ++rows;
  EXPECT_EQ(rows, 5000);
  EXPECT_EQ(preparer.Calls.size(), calls) << "converted after it was taken away";
  EXPECT_LT(calls, 100u);
  TBoundValue b;
  EXPECT_FALSE(ahead.PreparedValue(0, b)) << "past the end";
  ahead.Close();
}

// With several sources into one table the writer outlives each reader: a row
// it holds stays whole when its reader is gone, and a block is filled again
// only once its rows are let go.
TEST(PrefetchReaderTest, ARowHeldOutlivesItsReader) {
  TPreparedRow kept;
  std::string was;
  {
    TSmallBlocksAhead small(400);
    TPrefetchReader& ahead = small.Ahead;
    ASSERT_TRUE(ahead.SetPreparer(&small.Preparer));
    int rows = 0;
    for (; ahead.HasNext(); ahead.Next()) {
      TPreparedRow row;
      ++rows;
      // Row 3 is not encoded, row 5 does not convert.
      EXPECT_EQ(ahead.PreparedRow(row), rows != 3 && rows != 5) << "row " << rows;
      if (rows == 2) {
        kept = row;
        was = Describe(row);
      } else if (rows > 2 && row.Rows) {
        // Later rows, in blocks filled again, are their own.
        EXPECT_EQ(Describe(row).rfind("[" + std::to_string(rows) + "|", 0), 0u) << Describe(row);
      }
    }
    EXPECT_EQ(rows, 400);
    ahead.SetPreparer(nullptr);
    ahead.Close();
  }
  EXPECT_EQ(was, "[2|<name 2>|]|2>2|name 2><name 2>");
  EXPECT_EQ(Describe(kept), was);
}

}  // namespace
}  // namespace velmora::test
