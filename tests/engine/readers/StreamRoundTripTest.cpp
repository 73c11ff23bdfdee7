// The whole data path on real databases, one body for SQLite and PostgreSQL:
// 100k rows are read in blocks and written through the batch executor into a
// second table, and every value comes back as it went in: NULL stays NULL
// (never ''), bytes stay bytes, Unicode survives, and a 1 MB text and a 1 MB
// binary value arrive whole.

#include <gtest/gtest.h>

#include "engine/OdbcTestTargets.h"
#include "engine/readers/OdbcRowCursor.h"
#include "engine/writers/OdbcWriteChannel.h"
#include "engine/writers/WriteExecutor.h"

namespace velmora {
namespace {

constexpr int kRows = 100000;

std::vector<TColumnBinding> Columns() {
  std::vector<TColumnBinding> c(5);
  c[0].Name = "id", c[0].Type = ftInteger;
  c[1].Name = "t", c[1].Type = ftWideMemo;
  c[2].Name = "b", c[2].Type = ftVarBytes;
  c[3].Name = "bigt", c[3].Type = ftWideMemo;
  c[4].Name = "bigb", c[4].Type = ftBlob;
  return c;
}

std::string BigText() {
  std::string s;
  while (s.size() < (1u << 20)) s += "Größe 東京 😀 line\r\n\t\\ end ";
  return s;
}

std::string BigBytes() {
  std::string s(1u << 20, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 7919) % 251);
  return s;
}

// Row i of the source, as values.
void SourceRow(int i, std::vector<std::string>& keep, std::vector<TDataValue>& v) {
  static const std::string big = BigText(), bigBytes = BigBytes();
  keep.assign(3, {});
  keep[0] = std::to_string(i);
  keep[1] = i % 11 == 0 ? "" : "ü東😀 " + std::to_string(i);
  keep[2] = std::string({static_cast<char>(i % 256), '\0', static_cast<char>(255)});
  v.assign(5, TDataValue());
  v[0] = TDataValue::Text(keep[0]);
  if (i % 7 != 0) v[1] = TDataValue::Text(keep[1]);
  if (i % 5 != 0) v[2] = TDataValue::Bytes(keep[2]);
  if (i == 1) v[3] = TDataValue::Text(big), v[4] = TDataValue::Bytes(bigBytes);
}

class StreamRoundTripTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    T_.Kind = GetParam();
    std::string why;
    if (!test::OpenOdbcTarget(T_, why)) {
      if (test::PgRequired()) FAIL() << why;
      GTEST_SKIP() << "PostgreSQL test server not running: " << why;
    }
    // The copy goes to a second connection: for SQLite a second file, since
    // a reader and a writer on one file would wait on each other's locks.
    Out_.Kind = T_.Kind;
    ASSERT_TRUE(test::OpenOdbcTarget(Out_, why)) << why;
    Create(T_, T_.Table("src"));
    Create(Out_, T_.Table("dst"));
  }
  void Create(test::OdbcTarget& t, const std::string& name) {
    const std::string bin = T_.Kind == "Postgres" ? "bytea" : "blob";
    try {
      t.Exec("drop table " + name);
    } catch (...) {
    }
    t.Exec("create table " + name + " (id integer primary key, t text, b " + bin + ", bigt text, bigb " + bin + ")");
  }
  void TearDown() override {
    try {
      if (T_.Conn) T_.Exec("drop table " + T_.Table("src"));
      if (Out_.Conn) Out_.Exec("drop table " + T_.Table("dst"));
    } catch (...) {
    }
  }
  std::unique_ptr<TDBWriteExecutor> Writer(const std::string& table) {
    auto ex = std::make_unique<TBatchExecutor>(
        std::make_unique<TOdbcWriteChannel>(*T_.Conn, TOdbcTargetDialect::ForKind(T_.Kind), "", table, Columns()),
        Columns());
    ex->SetReport(
        [](const TRowFailure& f) -> bool { throw Exception("row " + std::to_string(f.Tag) + ": " + f.Message); }, true);
    return ex;
  }
  test::OdbcTarget T_, Out_;
};

TEST_P(StreamRoundTripTest, EveryValueArrivesAsItWasRead) {
  // Fill the source.
  {
    auto w = Writer(T_.Table("src"));
    w->Prepare();
    std::vector<std::string> keep;
    std::vector<TDataValue> v;
    for (int i = 1; i <= kRows; ++i) {
      SourceRow(i, keep, v);
      w->BeginRow(i);
      for (int c = 0; c < 5; ++c) w->SetValue(c, v[c]);
      w->Write();
    }
    w->Finish();
    ASSERT_EQ(w->RowsCommitted(), kRows);
  }
  // Copy it: read in blocks, write in batches.
  {
    TOdbcRowCursor in;
    in.Open(*T_.Conn, "select id, t, b, bigt, bigb from " + T_.Table("src") + " order by id", 500);
    auto ex = std::make_unique<TBatchExecutor>(
        std::make_unique<TOdbcWriteChannel>(*Out_.Conn, TOdbcTargetDialect::ForKind(T_.Kind), "", T_.Table("dst"),
                                            Columns()),
        Columns());
    ex->SetReport([](const TRowFailure& f) -> bool { throw Exception(f.Message); }, true);
    ex->Prepare();
    std::int64_t n = 0;
    while (in.HasRow()) {
      ex->BeginRow(++n);
      for (int c = 0; c < 5; ++c) ex->SetValue(c, in.Value(c));
      ex->Write();
      in.Next();
    }
    ex->Finish();
    in.Close();
    ASSERT_EQ(n, kRows);
  }
  // Compare what landed with what was meant.
  TOdbcRowCursor check;
  check.Open(*Out_.Conn, "select id, t, b, bigt, bigb from " + T_.Table("dst") + " order by id", 1000);
  std::vector<std::string> keep;
  std::vector<TDataValue> expected;
  int i = 0;
  while (check.HasRow()) {
    ++i;
    SourceRow(i, keep, expected);
    for (int c = 0; c < 5; ++c) {
      TDataValue got = check.Value(c);
      if (c == 0) {
        ASSERT_EQ(got.Data(), keep[0]);
        continue;
      }
      ASSERT_EQ(got.Kind(), expected[c].Kind()) << "row " << i << " column " << c;
      ASSERT_TRUE(got.Data() == expected[c].Data()) << "row " << i << " column " << c << " size " << got.Size();
    }
    check.Next();
  }
  EXPECT_EQ(i, kRows);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamRoundTripTest, ::testing::Values("Sqlite", "Postgres"));

}  // namespace
}  // namespace velmora
