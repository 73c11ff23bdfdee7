// A stop that reaches a process of a split run while it prepares one of its
// tables: the process reports no result for that table, so the run's
// summary counts it as one process counts it: not converted (before, it was
// reported as a complete table of 0 rows and counted as converted and
// succeeded). SQLite to SQLite, through the session executor the processes run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CmdLineProcessor.h"
#include "app/ParallelTableRun.h"
#include "session/RunTestSupport.h"

namespace velmora {
namespace {

class ParallelPartStop : public test::RunTest {
 protected:
  std::string ThreeTables() {
    for (const char* t : {"s1", "s2", "s3"}) {
      Src().ExecSQL(std::string("create table ") + t + " (id integer primary key, v varchar(20))");
      Src().ExecSQL(std::string("insert into ") + t + " values (1, 'a'), (2, 'b')");
      Dst().ExecSQL(std::string("create table ") + t + " (id integer primary key, v varchar(20))");
    }
    return "[Load]\nConvertType=TableSetToTableSet\nSourceType=TableSet\nDestType=TableSet\nSourceSchema=main\n"
           "SelectedItems=s1,s2,s3\nDestSchema=main\nLoadType=Append\nTableMaps=-1;s1;s1|-1;s2;s2|-1;s3;s3\n";
  }
};

TEST_F(ParallelPartStop, TableStoppedWhilePreparedIsNotCounted) {
  VELMORA_START_RUN("Sqlite", "Sqlite");
  const std::string session = ThreeTables();
  // Stops as the second table begins, after whatever else the hook does.
  auto stopAtSecond = [](TConvertSessionExecutor& e) {
    e.OnItemBegin = [&e, before = e.OnItemBegin](int i) {
      const bool run = before ? before(i) : true;
      if (i == 1) e.Stop();
      return run;
    };
  };

  Outcome serial = Run(session, stopAtSecond);
  ASSERT_TRUE(serial.ok) << serial.log;
  EXPECT_EQ(serial.exec->ItemsAttempted, 1);
  EXPECT_NE(serial.log.find("Converted 1 tables"), std::string::npos) << serial.log;
  EXPECT_NE(serial.log.find("Succeeded 1 tables"), std::string::npos) << serial.log;

  // The same stop in a process copying all three tables of a split run.
  Dst().ExecSQL("delete from s1");
  const std::string dir = Dir.File("part");
  std::filesystem::create_directories(dir);
  TParallelPart part;
  ASSERT_TRUE(part.FromArguments(TCmdArguments({"parallel_items=0,1,2", "parallel_dir=" + dir, "parallel_part=0"})));
  TPartOutputer partOut;
  partOut.OutputFileName = Dir.File("part.log");
  Outcome split = Run(session, [&](TConvertSessionExecutor& e) {
    e.SetOutputer(&partOut);
    part.Attach(e, partOut);
    stopAtSecond(e);
  });
  ASSERT_TRUE(split.ok);
  part.Finish(*split.exec, split.ok);

  std::vector<int> reported;
  bool ended = false;
  std::ifstream in(TParallelPart::ResultFile(dir, 0));
  for (std::string line; std::getline(in, line);) {
    TPartItemResult r;
    if (TPartItemResult::Parse(line, r)) reported.push_back(r.Index);
    if (line.rfind("end\t", 0) == 0) {
      ended = true;
      EXPECT_EQ(line, "end\t1\t1") << "ended normally, stopped";
    }
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(reported, std::vector<int>{0}) << "only the table that was run has a result";
}

}  // namespace
}  // namespace velmora
