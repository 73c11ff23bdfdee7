// Stop during a run, from the converter's own progress event and from
// another thread: the run ends early, every row counted as converted is in
// the target and no other, the later items of a set are not started, and the
// log and summary say so.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "RunTestSupport.h"

namespace velmora {
namespace {

class StopRun : public test::RunTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void MakeTable(const std::string& name, int rows) {
    Src().ExecSQL("create table " + SrcTable(name) + " (id integer primary key, v varchar(20))");
    Src().ExecSQL("insert into " + SrcTable(name) + " with recursive n(i) as (select 1 union all select i + 1 " +
                  "from n where i < " + std::to_string(rows) + ") select i, 'v' || i from n");
    Dst().ExecSQL("create table " + DstTable(name) + " (id integer primary key, v varchar(20))");
  }
  // The target's ids are exactly 1..n.
  void ExpectFirstRows(const std::string& table, long long n) {
    auto rows = Rows(Dst(), "select count(*), min(id), max(id), count(distinct id) from " + DstTable(table));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], std::to_string(n)) << table;
    if (n > 0) {
      EXPECT_EQ(rows[0][1], "1") << table;
      EXPECT_EQ(rows[0][2], std::to_string(n)) << table;
      EXPECT_EQ(rows[0][3], std::to_string(n)) << table;
    }
  }
};

// Stop from the first progress event of the second of three tables.
TEST_P(StopRun, StopFromProgressEndsTheItemAndTheSet) {
  VELMORA_START_RUN(GetParam(), GetParam());
  const int kRows = 20000;
  MakeTable("s1", 50);
  MakeTable("s2", kRows);
  MakeTable("s3", 50);
  TConvertSessionExecutor* running = nullptr;
  bool stopped = false;
  long long seenAtStop = -1;
  Outputer.OnProgress = [&](TConvertStatus& s) {
    const std::string& d = s.SourceDesc;
    if (stopped || d.size() < 3 || d.compare(d.size() - 3, 3, ".s2") != 0) return;
    stopped = true;
    seenAtStop = s.SucceededRows;
    running->Stop();
  };
  std::string session =
      "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\n"
      "SourceSchema=" +
      SrcSchema() + "\nSelectedItems=s1,s2,s3\nDestSchema=" + DstSchema() +
      "\nLoadType=Append\nTableMaps=-1;s1;s1|-1;s2;s2|-1;s3;s3\n";
  Outcome r = Run(session, [&](TConvertSessionExecutor& e) { running = &e; });
  ASSERT_TRUE(r.ok) << r.log;
  ASSERT_TRUE(stopped) << "no progress event during the second table\n" << r.log;
  const TConvertStatus& st = r.status();
  EXPECT_TRUE(r.exec->WasStopped);
  EXPECT_EQ(st.ErrorCount, 0);
  EXPECT_GE(st.SucceededRows, seenAtStop);
  EXPECT_GE(st.SucceededRows, 1);
  EXPECT_LT(st.SucceededRows, kRows) << "the stop came too late to end the item early";
  // What was counted is what the target holds, and the count is the total.
  ExpectFirstRows("s1", 50);
  ExpectFirstRows("s2", st.SucceededRows);
  ExpectFirstRows("s3", 0);
  EXPECT_EQ(r.exec->TotalRecords, 50 + st.SucceededRows);
  EXPECT_EQ(r.exec->ItemsAttempted, 2);
  EXPECT_EQ(r.exec->FailedItems, (std::vector<std::string>{"s2"}));
  for (const char* line :
       {"Stopped", "Total 3 tables", "Converted 2 tables", "Succeeded 1 tables", "Failed (partly) 1 tables"})
    EXPECT_NE(r.log.find(line), std::string::npos) << line << "\n" << r.log;
  EXPECT_NE(r.log.find("Total Convert Records: " + std::to_string(50 + st.SucceededRows)), std::string::npos) << r.log;
  EXPECT_TRUE(BadLines("s2").empty());
}

// Stop from a thread of its own once the run has reported converted rows
// (the window's Stop button runs on another thread than the conversion;
// progress events come a few times a second, the first at the first row).
TEST_P(StopRun, StopFromAnotherThreadKeepsEveryCountedRow) {
  VELMORA_START_RUN(GetParam(), GetParam());
  const int kRows = 60000;
  const long long kAfter = 1;
  MakeTable("t", kRows);
  std::mutex m;
  std::condition_variable cv;
  bool passed = false, finished = false;
  TConvertSessionExecutor* running = nullptr;
  Outputer.OnProgress = [&](TConvertStatus& s) {
    if (s.SucceededRows < kAfter) return;
    std::lock_guard<std::mutex> lock(m);
    passed = true;
    cv.notify_all();
  };
  std::thread stopper([&] {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return passed || finished; });
    if (passed && !finished) running->Stop();
  });
  Outcome r = Run(TableToTable("t", "LoadType=Append\n"), [&](TConvertSessionExecutor& e) { running = &e; });
  {
    std::lock_guard<std::mutex> lock(m);
    finished = true;
    cv.notify_all();
  }
  stopper.join();
  ASSERT_TRUE(r.ok) << r.log;
  ASSERT_TRUE(passed) << "the run never reported " << kAfter << " rows\n" << r.log;
  const TConvertStatus& st = r.status();
  EXPECT_TRUE(r.exec->WasStopped);
  EXPECT_EQ(st.ErrorCount, 0);
  EXPECT_GE(st.SucceededRows, kAfter);
  EXPECT_LT(st.SucceededRows, kRows) << "the stop came too late to end the item early";
  ExpectFirstRows("t", st.SucceededRows);
  EXPECT_EQ(r.exec->TotalRecords, st.SucceededRows);
  EXPECT_EQ(r.exec->FailedItems, (std::vector<std::string>{"t"}));
  EXPECT_NE(r.log.find("Stopped"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("Total Convert Records: " + std::to_string(st.SucceededRows)), std::string::npos) << r.log;
  // A second run on the same executor is not stopped by the first one's Stop.
  Dst().ExecSQL("delete from " + DstTable("t"));
  ASSERT_TRUE(r.exec->Execute());
  EXPECT_FALSE(r.exec->WasStopped);
  EXPECT_EQ(r.exec->TotalRecords, kRows);
  ExpectFirstRows("t", kRows);
}

// A Stop that arrives while an item is being prepared (here: just before it)
// is kept: nothing of the item reaches the target, and the run says it stopped.
TEST_P(StopRun, StopWhileAnItemIsPreparedIsKept) {
  VELMORA_START_RUN(GetParam(), GetParam());
  MakeTable("t", 50);
  Outcome r = Run(TableToTable("t", "LoadType=Append\n"), [&](TConvertSessionExecutor& e) {
    e.OnItemBegin = [&e](int i) {
      if (i == 0) e.Stop();
      return true;
    };
  });
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_TRUE(r.exec->WasStopped);
  EXPECT_EQ(r.exec->TotalRecords, 0);
  ExpectFirstRows("t", 0);
  EXPECT_NE(r.log.find("Stopped"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("Total Convert Records: 0"), std::string::npos) << r.log;
  // The next run is not stopped by it.
  r.exec->OnItemBegin = nullptr;
  ASSERT_TRUE(r.exec->Execute());
  EXPECT_FALSE(r.exec->WasStopped);
  ExpectFirstRows("t", 50);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StopRun, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora
