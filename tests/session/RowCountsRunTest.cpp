// What a run says it did against what the target holds, on SQLite and
// PostgreSQL: row windows that reach past the end of their source (with a
// measured count and with one that cannot be measured), and several tables
// loaded into one whose rejected rows are reported late, after the next
// table began. Per table, the rows in the target, the rows in its
// bad-record file and the counts in the log and the totals must agree, at
// any position of the tables in the writer's windows and any error limit.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "RunTestSupport.h"

namespace velmora {
namespace {

using test::R;
using test::TRow;

class RowCountsRun : public test::RunTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // A source table (id, v) with the ids first..last.
  void MakeSource(const std::string& table, int first, int last) {
    Src().ExecSQL("create table " + SrcTable(table) + " (id integer, v varchar(10))");
    if (last >= first)
      Src().ExecSQL("insert into " + SrcTable(table) + " with recursive n(i) as (select " + std::to_string(first) +
                    " union all select i + 1 from n where i < " + std::to_string(last) + ") select i, 'v' || i from n");
  }
  // The target table (id, v) refusing the given ids.
  void MakeTarget(const std::string& table, const std::string& refused) {
    Dst().ExecSQL("create table " + DstTable(table) + " (id integer, v varchar(10)" +
                  (refused.empty() ? "" : ", check (id not in (" + refused + "))") + ")");
  }
  std::set<int> TargetIds(const std::string& table) {
    std::set<int> ids;
    for (const TRow& r : Rows(Dst(), "select id from " + DstTable(table))) ids.insert(std::stoi(*r[0]));
    return ids;
  }
  // The ids of a bad-record file's lines ("12","v12").
  std::set<int> BadIds(const std::string& table) const {
    std::set<int> ids;
    for (const std::string& line : BadLines(table)) ids.insert(std::stoi(line.substr(line.find_first_of("0123456789"))));
    return ids;
  }
  // "N records" of each table in the log, by the table's "From Table:" line.
  static std::map<std::string, std::string> RecordsLines(const std::string& log) {
    std::map<std::string, std::string> by;
    std::regex from(R"(From Table: [^.\r\n]+\.(\w+)\r\n[^\r\n]*\r\n\[[^\]]*\] (\d+ records[^\r\n]*))");
    for (std::sregex_iterator it(log.begin(), log.end(), from), end; it != end; ++it) by[(*it)[1]] = (*it)[2];
    return by;
  }
  std::string SetIntoOne(const std::string& tables, const std::string& target, const std::string& extra) const {
    return "[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\nSourceSchema=" + SrcSchema() +
           "\nSelectedItems=" + tables + "\nDestSchema=" + DstSchema() + "\nDestTable=" + target + "\n" + extra;
  }
};

// ---- row windows

TEST_P(RowCountsRun, RowWindowNeverWritesASkippedRow) {
  VELMORA_START_RUN(GetParam(), GetParam());
  MakeSource("t20", 1, 20);
  MakeTarget("t20", "");
  // A query whose count cannot be measured: the count query wraps it, and
  // the comment then swallows the wrapping's end.
  const std::string uncounted =
      "[Load]\nConvertType=QueryToTable\nSourceType=Query\nDestType=Table\nSql=select id, v from " + SrcTable("t20") +
      " -- no count\nDestSchema=" + DstSchema() + "\nDestTable=t20\n";
  struct Case {
    const char* name;
    bool counted;
    int skip, load;
    // The target afterwards (a replacing load; 99 is the row it held). A
    // refusal leaves the target as it was: known before the first row, the
    // table is not emptied; found while skipping (no count), the emptying is
    // rolled back with the rest of the first transaction.
    std::set<int> rows;
    const char* refusal;
  } cases[] = {
      {"past_the_end", true, 25, 3, {99}, "Error: Skip rows (25) >= Total rows (20)"},
      {"skip_all", true, 20, 3, {99}, "Error: Skip rows (20) >= Total rows (20)"},
      {"load_none", true, 3, 0, {}, nullptr},
      {"tail_shorter_than_load", true, 18, 5, {19, 20}, nullptr},
      {"inside", true, 10, 5, {11, 12, 13, 14, 15}, nullptr},
      {"uncounted_past_the_end", false, 25, 3, {99}, "Error: Skip rows (25) >= Total rows (20)"},
      {"uncounted_load_none", false, 3, 0, {}, nullptr},
      {"uncounted_inside", false, 10, 5, {11, 12, 13, 14, 15}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dst().ExecSQL("delete from " + DstTable("t20"));
    Dst().ExecSQL("insert into " + DstTable("t20") + " values (99, 'old')");
    const std::string window = "LoadType=Replace\nLoadRowsType=Part\nLoadRows=" + std::to_string(c.load) +
                               "\nSkipRows=" + std::to_string(c.skip) + "\n";
    Outcome r = Run(c.counted ? TableToTable("t20", window) : uncounted + window);
    ASSERT_NE(r.exec, nullptr) << r.log;
    EXPECT_EQ(TargetIds("t20"), c.rows) << r.log;
    if (c.refusal) {
      EXPECT_EQ(r.exec->ItemsFailedOutright, 1) << r.log;
      EXPECT_NE(r.log.find(c.refusal), std::string::npos) << r.log;
      EXPECT_EQ(r.exec->CommittedRecords, 0);
    } else {
      EXPECT_EQ(r.exec->ItemsFailedOutright, 0) << r.log;
      EXPECT_EQ(r.exec->TotalRecords, static_cast<std::int64_t>(c.rows.size())) << r.log;
    }
  }
}

TEST_P(RowCountsRun, RowWindowOverASetOfTablesIntoOne) {
  VELMORA_START_RUN(GetParam(), GetParam());
  MakeSource("a2", 1, 2);
  MakeSource("b3", 3, 5);
  MakeSource("c1", 6, 6);
  MakeTarget("abc", "");
  // Skip 2, load 5, per table: a2 and c1 are refused, b3 gives its row 5;
  // the refused first table does not keep b3's rows from the target.
  Outcome r = Run(SetIntoOne("a2,b3,c1", "abc", "LoadType=Append\nLoadRowsType=Part\nLoadRows=5\nSkipRows=2\n"));
  ASSERT_NE(r.exec, nullptr) << r.log;
  EXPECT_EQ(TargetIds("abc"), (std::set<int>{5}));
  EXPECT_EQ(r.exec->TotalRecords, 1);
  EXPECT_EQ(r.exec->CommittedRecords, 1);
  EXPECT_EQ(r.exec->FailedItems, (std::vector<std::string>{"a2", "c1"}));
  EXPECT_NE(r.log.find("Error: Skip rows (2) >= Total rows (2)"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("Error: Skip rows (2) >= Total rows (1)"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("Rows committed in abc by all its tables: 1"), std::string::npos) << r.log;
}

// The error limit stops the load at row 2400, in a window the writer
// judges after the reader has gone on to the end: the log names row 2400,
// where the load ended, not the reader's position.
TEST_P(RowCountsRun, TheErrorLimitsStopRowIsTheOneNamed) {
  VELMORA_START_RUN(GetParam(), GetParam());
  MakeSource("big", 1, 3000);
  MakeTarget("big", "100, 2400");
  struct Case {
    int errorsToAllow;
    int endRow;
  } cases[] = {{1, 2400}, {0, 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE("ErrorsToAllow=" + std::to_string(c.errorsToAllow));
    Dst().ExecSQL("delete from " + DstTable("big"));
    Outcome r = Run(TableToTable("big", "LoadType=Append\nErrorsToAllow=" + std::to_string(c.errorsToAllow) + "\n"));
    ASSERT_NE(r.exec, nullptr) << r.log;
    EXPECT_EQ(Count(Dst(), DstTable("big")), c.endRow - 2);
    EXPECT_EQ(r.exec->TotalRecords, c.endRow - 2);
    EXPECT_EQ(BadIds("big"), (std::set<int>{100, 2400}));
    EXPECT_NE(r.log.find("On record index " + std::to_string(c.endRow) + ", Please see the Bad File"),
              std::string::npos)
        << r.log;
  }
}

// ---- several tables into one: late failures

TEST_P(RowCountsRun, EachTableOfASetIntoOneKeepsItsOwnFailuresAndErrorLimit) {
  VELMORA_START_RUN(GetParam(), GetParam());
  // e1 (rows 1-5) has rows 2, 3 and 4 refused, s2 (11-15) row 14. A filler
  // table before them moves them across the writer's 1000-row windows: all
  // in one window, e1 split by a window's end, s2 starting a window.
  MakeSource("e1", 1, 5);
  MakeSource("s2", 11, 15);
  MakeTarget("es", "2, 3, 4, 14");
  const int fillers[] = {0, 997, 1000 - 5};
  for (int k = 0; k < 3; ++k) MakeSource("f" + std::to_string(k), 100001, 100000 + fillers[k]);
  struct Limit {
    int errorsToAllow;
    std::set<int> e1Rows, e1Bad;
    int e1Records;
  } limits[] = {
      {0, {1, 5}, {2, 3, 4}, 2},   // no limit
      {1, {1}, {2, 3}, 1},         // the second failure (row 3) stops e1
      {2, {1}, {2, 3, 4}, 1},      // the third (row 4) stops it
      {3, {1, 5}, {2, 3, 4}, 2},   // never passed
  };
  for (int k = 0; k < 3; ++k) {
    for (const Limit& l : limits) {
      const std::string filler = "f" + std::to_string(k);
      SCOPED_TRACE("filler rows " + std::to_string(fillers[k]) + ", ErrorsToAllow=" + std::to_string(l.errorsToAllow));
      Dst().ExecSQL("delete from " + DstTable("es"));
      Outcome r = Run(SetIntoOne(filler + ",e1,s2", "es",
                                 "LoadType=Append\nErrorsToAllow=" + std::to_string(l.errorsToAllow) + "\n"));
      ASSERT_NE(r.exec, nullptr) << r.log;
      EXPECT_EQ(r.exec->ItemsFailedOutright, 0) << r.log;

      std::set<int> all = TargetIds("es");
      std::set<int> e1, s2;
      int fill = 0;
      for (int id : all) {
        if (id > 100000)
          ++fill;
        else
          (id <= 5 ? e1 : s2).insert(id);
      }
      EXPECT_EQ(fill, fillers[k]);
      EXPECT_EQ(e1, l.e1Rows);
      EXPECT_EQ(s2, (std::set<int>{11, 12, 13, 15}));
      EXPECT_EQ(BadIds("e1"), l.e1Bad);
      EXPECT_EQ(BadIds("s2"), (std::set<int>{14}));
      EXPECT_TRUE(BadLines(filler).empty());

      std::map<std::string, std::string> lines = RecordsLines(r.log);
      EXPECT_EQ(lines["e1"].substr(0, lines["e1"].find(' ')), std::to_string(l.e1Records)) << r.log;
      EXPECT_NE(lines["e1"].find(std::to_string(l.e1Bad.size()) + " rows can not convert."), std::string::npos)
          << lines["e1"];
      EXPECT_EQ(lines["s2"].substr(0, lines["s2"].find(' ')), "4") << r.log;
      EXPECT_NE(lines["s2"].find("1 rows can not convert."), std::string::npos) << lines["s2"];
      if (fillers[k] > 0) {
        EXPECT_EQ(lines[filler].substr(0, lines[filler].find(' ')), std::to_string(fillers[k]));
        EXPECT_EQ(lines[filler].find("can not convert"), std::string::npos) << lines[filler];
      }

      const std::int64_t rows = static_cast<std::int64_t>(all.size());
      EXPECT_EQ(r.exec->TotalRecords, rows);
      EXPECT_EQ(r.exec->CommittedRecords, rows);
      EXPECT_EQ(r.exec->TotalErrors, static_cast<std::int64_t>(l.e1Bad.size()) + 1);
      EXPECT_NE(r.log.find("Total Convert Records: " + std::to_string(rows)), std::string::npos) << r.log;
      EXPECT_EQ(r.exec->ErrorLimitReached, l.errorsToAllow == 1 || l.errorsToAllow == 2);
      std::vector<std::string> failed = {"e1", "s2"};
      EXPECT_EQ(r.exec->FailedItems, failed);
    }
  }
}

TEST_P(RowCountsRun, ALaterTableRefusedInAReplacingSetKeepsTheRowsOfTheOthers) {
  VELMORA_START_RUN(GetParam(), GetParam());
  MakeSource("s2", 11, 13);
  Src().ExecSQL("create table " + SrcTable("r1") + " (v varchar(10), id integer)");
  Src().ExecSQL("insert into " + SrcTable("r1") + " values ('x', 1)");
  MakeTarget("es", "");
  // The second table is refused, before it is read (it does not exist) or
  // before its first row (its columns come in another order, and the
  // session chose none). s2's rows stay committed, the old row replaced.
  struct Case {
    const char* second;
    const char* message;
  } cases[] = {
      {"nosuch", "nosuch"},
      {"r1", "are not those of DB: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    Dst().ExecSQL("delete from " + DstTable("es"));
    Dst().ExecSQL("insert into " + DstTable("es") + " values (99, 'old')");
    Outcome r = Run(SetIntoOne(std::string("s2,") + c.second, "es", "LoadType=Replace\n"));
    ASSERT_NE(r.exec, nullptr) << r.log;
    EXPECT_EQ(TargetIds("es"), (std::set<int>{11, 12, 13}));
    EXPECT_EQ(r.exec->ItemsFailedOutright, 1);
    EXPECT_EQ(r.exec->TotalRecords, 3);
    EXPECT_EQ(r.exec->CommittedRecords, 3);
    EXPECT_EQ(r.exec->FailedItems, (std::vector<std::string>{c.second})) << r.log;
    EXPECT_NE(r.log.find(c.message), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Total Committed Records: 3"), std::string::npos) << r.log;
  }
}

TEST_P(RowCountsRun, ReorderedColumnsOfASetAreRefusedNamingTheFirstTable) {
  VELMORA_START_RUN(GetParam(), GetParam());
  MakeSource("s2", 11, 13);
  Src().ExecSQL("create table " + SrcTable("r1") + " (v varchar(10), id integer)");
  MakeTarget("es", "");
  Outcome r = Run(SetIntoOne("s2,r1", "es", "LoadType=Append\n"));
  ASSERT_NE(r.exec, nullptr) << r.log;
  const std::string first = "Table: " + SrcSchema() + ".s2", second = "Table: " + SrcSchema() + ".r1";
  EXPECT_NE(r.log.find("The columns of DB: "), std::string::npos) << r.log;
  EXPECT_NE(r.log.find(second + " are not those of DB: "), std::string::npos) << r.log;
  EXPECT_NE(r.log.find(first + ", whose columns the rows of the set are written to in their order: column 1 is "
                               "\"v\", there \"id\"; column 2 is \"id\", there \"v\". Give the tables the same "
                               "columns in the same order, or choose the columns in the session."),
            std::string::npos)
      << r.log;
  EXPECT_EQ(r.log.find("the session chose"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("r1: failed before its first row"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("Rows committed in es by all its tables: 3"), std::string::npos) << r.log;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RowCountsRun, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora
