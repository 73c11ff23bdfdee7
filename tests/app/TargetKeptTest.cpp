// Runs that must not change the target, or only by the rows they report:
// a replacing load that can never write a row, or that fails before its
// first commit, keeps the table's old rows; a session file whose main
// section is misspelt is refused instead of running nothing; a row whose
// update or upsert key is NULL is rejected (it could never be matched)
// instead of being added again on every run. Through the real executable,
// on SQLite files and on the test PostgreSQL server (one body each).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ExeRunSupport.h"
#include "app/ExitStatus.h"

namespace velmora {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class TargetKept : public test::ExeFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  std::string SourceFile = Dir.File("source.sqlite");
  std::string TargetFile = Dir.File("target.sqlite");
  // Short and plain: the test's name holds "/" and may pass the length of a name.
  std::string Schema =
      "tk_" + std::to_string(::getpid()) + "_" + std::to_string(std::hash<std::string>{}(Tag) % 1000000);

  bool Pg() const { return GetParam() == "Postgres"; }

  void SetUp() override {
    ExeFixture::SetUp();
    if (Pg()) {
      VELMORA_REQUIRE_PG();
      Psql("drop schema if exists " + Schema + " cascade; create schema " + Schema);
    } else {
      test::WriteFile(SourceFile, "");
      test::WriteFile(TargetFile, "");
    }
  }
  void TearDown() override {
    if (Pg() && test::PgAvailable()) Psql("drop schema if exists " + Schema + " cascade");
  }

  // Statements on each side; both sides are one schema on PostgreSQL.
  std::string Src(const std::string& sql) { return Pg() ? PgValue(Scoped(sql)) : Sqlite(SourceFile, sql); }
  std::string Dst(const std::string& sql) { return Pg() ? PgValue(Scoped(sql)) : Sqlite(TargetFile, sql); }
  std::string Scoped(const std::string& sql) const { return "set search_path to " + Schema + "; " + sql; }
  std::string SchemaName() const { return Pg() ? Schema : "main"; }
  std::string Sections() const {
    return Pg() ? PgSection("SourceDB") + PgSection("TargetDB")
                : SqliteSection("SourceDB", SourceFile) + SqliteSection("TargetDB", TargetFile);
  }
  std::string OneTable(const std::string& source, const std::string& dest, const std::string& extra) const {
    return "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=" + SchemaName() +
           "\nSourceTable=" + source + "\nDestSchema=" + SchemaName() + "\nDestTable=" + dest + "\n" + extra +
           Sections();
  }
  test::ExeRun RunSession(const std::string& file, const std::string& text) {
    test::WriteFile(Dir.File(file), text);
    std::filesystem::remove(LogFile);
    return Velmora({"session=" + Dir.File(file), "logfile=" + LogFile});
  }
  // The non-empty lines of a text, without line ends and byte-order mark.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
      if (!line.empty()) out.push_back(line);
    }
    return out;
  }
  std::vector<std::string> BadLines(const std::string& table) const {
    return std::filesystem::exists(BadFile(table)) ? Lines(test::ReadFile(BadFile(table))) : std::vector<std::string>{};
  }
};

// The target makes a mapped column's values itself (PostgreSQL: an identity
// GENERATED ALWAYS; SQLite: a generated column): no row could ever be
// written, so the load is refused before the table is emptied.
TEST_P(TargetKept, ReplaceThatCouldWriteNoRowKeepsTheOldRows) {
  Src("create table src (id integer, v varchar(10), g integer)");
  Src("insert into src values (1, 'a', 2), (2, 'b', 4)");
  Dst(Pg() ? "create table dst (id integer generated always as identity primary key, v varchar(10), g integer)"
           : "create table dst (id integer primary key, v varchar(10), g integer generated always as (id * 2) stored)");
  Dst(Pg() ? "insert into dst (v, g) values ('o1', 0), ('o2', 0), ('o3', 0)"
           : "insert into dst (id, v) values (1, 'o1'), (2, 'o2'), (3, 'o3')");
  test::ExeRun r = RunSession("gen.uld", OneTable("src", "dst", "LoadType=1\n"));
  EXPECT_EQ(r.Status, kExitFailed) << r.Out << r.Err << r.Log;
  EXPECT_THAT(r.Log, HasSubstr(Pg() ? "the database makes the values of column id (GENERATED ALWAYS AS IDENTITY)"
                                    : "the database makes the values of column g (GENERATED ALWAYS AS (...) STORED)"));
  EXPECT_EQ(Dst("select v from dst order by v"), "o1\no2\no3");
}

// A failure at the first commit (a deferred foreign key the new rows break):
// the rows of the load are not saved, and neither is the emptying of the
// table, which was part of the same transaction.
TEST_P(TargetKept, ReplaceThatFailsBeforeItsFirstCommitKeepsTheOldRows) {
  Src("create table src (id integer, p integer)");
  Src("insert into src values (1, 1), (2, 99)");
  Dst("create table par (id integer primary key)");
  Dst("insert into par values (1)");
  Dst(std::string("create table dst (id integer primary key, p integer references par") + (Pg() ? "" : " (id)") +
      " deferrable initially deferred)");
  Dst("insert into dst values (7, 1), (8, 1), (9, 1)");
  test::ExeRun r = RunSession("fk.uld", OneTable("src", "dst", "LoadType=1\n"));
  EXPECT_EQ(r.Status, kExitFailed) << r.Out << r.Err << r.Log;
  EXPECT_THAT(r.Log, HasSubstr("Commit failed"));
  EXPECT_THAT(r.Log, HasSubstr("src: failed in source rows 1 to 2; rows committed in dst: 0"));
  EXPECT_EQ(Dst("select id from dst order by id"), "7\n8\n9");

  // Without the broken key the same load replaces the rows.
  Src("delete from src where id = 2");
  r = RunSession("fk.uld", OneTable("src", "dst", "LoadType=1\n"));
  EXPECT_EQ(r.Status, kExitOk) << r.Out << r.Err << r.Log;
  EXPECT_EQ(Dst("select id from dst order by id"), "1");
}

// "[Lead]" for "[Load]": the file is refused by the section it lacks, for a
// set of tables into one (".uls") as for one table (".uld"); the target keeps
// its rows and the run fails.
TEST_P(TargetKept, SessionFileWithoutItsMainSectionIsRefused) {
  Src("create table s1 (id integer)");
  Src("insert into s1 values (1), (2)");
  Dst("create table dst (id integer)");
  Dst("insert into dst values (9)");
  std::string body = OneTable("s1", "dst", "LoadType=1\n");
  std::string uls =
      "[Lead]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\nSourceSchema=" + SchemaName() +
      "\nSelectedItems=s1\nDestSchema=" + SchemaName() + "\nDestTable=dst\nLoadType=1\n" + Sections();
  std::string uld = "[Lead]" + body.substr(body.find('\n'));
  for (const auto& [file, text] : {std::pair<std::string, std::string>{"typo.uls", uls}, {"typo.uld", uld}}) {
    SCOPED_TRACE(file);
    test::ExeRun r = RunSession(file, text);
    EXPECT_EQ(r.Status, kExitFailed) << r.Out << r.Err << r.Log;
    std::string says = "Session file \"" + Dir.File(file) +
                       "\" has no main section [Load]; its sections are [Lead], "
                       "[SourceDB], [TargetDB]";
    EXPECT_THAT(r.Err, HasSubstr(says));
    EXPECT_THAT(r.Log, HasSubstr(says));
    EXPECT_THAT(r.Out, Not(HasSubstr("0 rows converted")));
    EXPECT_EQ(Dst("select id from dst"), "9");
  }
}

// A NULL key matches no row: an upsert would add the row again on every run,
// an update would change nothing and say nothing. The row is rejected into
// the bad-record file with the key named; the other rows are applied.
TEST_P(TargetKept, UpdateAndUpsertRejectARowWhoseKeyIsNull) {
  Src("create table src (id integer, v varchar(10))");
  Src("insert into src values (1, 'a'), (NULL, 'b'), (2, 'c')");
  Dst("create table dst (id integer unique, v varchar(10))");
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("upsert, run " + std::to_string(run));
    test::ExeRun r = RunSession("up.uld", OneTable("src", "dst", "LoadType=3\nUpdateKey=id\n"));
    EXPECT_EQ(r.Status, kExitRowsRejected) << r.Out << r.Err << r.Log;
    EXPECT_THAT(r.Out, HasSubstr("2 rows converted, 1 rejected"));
    EXPECT_THAT(r.Log, HasSubstr("Column id: NULL in a key column; a row whose key holds NULL cannot be matched"));
    EXPECT_EQ(Dst("select coalesce(cast(id as varchar(5)), 'NULL') || '|' || v from dst order by v"), "1|a\n2|c");
    EXPECT_EQ(BadLines("src"), (std::vector<std::string>{",\"b\""}));
    std::filesystem::remove(BadFile("src"));
  }
  Dst("insert into dst values (NULL, 'old')");
  Src("update src set v = v || '2'");
  test::ExeRun r = RunSession("upd.uld", OneTable("src", "dst", "LoadType=2\nUpdateKey=id\n"));
  EXPECT_EQ(r.Status, kExitRowsRejected) << r.Out << r.Err << r.Log;
  EXPECT_THAT(r.Log, HasSubstr("Column id: NULL in a key column"));
  EXPECT_EQ(Dst("select coalesce(cast(id as varchar(5)), 'NULL') || '|' || v from dst order by v"),
            "1|a2\n2|c2\nNULL|old");
  EXPECT_EQ(BadLines("src"), (std::vector<std::string>{",\"b2\""}));
}

// The connection is lost while rows 1001-2000 are written (the target's
// trigger ends its own server process at row 1500); rows 1-1000 are
// committed. Standard output and the table's log line count those, and the
// log names the rows being written, not the row the reader had reached:
// the window when it went whole, the row itself when the window before
// had a refused row and this one goes row by row.
TEST_P(TargetKept, ALostConnectionReportsTheRowsCommittedAndWhereItStopped) {
  if (!Pg()) GTEST_SKIP() << "a SQLite file has no connection to lose";
  Src("create table big (id integer, v varchar(10))");
  Src("insert into big select i, 'v' || i from generate_series(1, 3000) i");
  Dst("create function die() returns trigger language plpgsql as $$ begin "
      "if new.id = 1500 then perform pg_terminate_backend(pg_backend_pid()); end if; return new; end $$");
  struct Case {
    const char* name;
    const char* refused;  // a row the target refuses before the loss
    const char* where;
  } cases[] = {
      {"window", "0", "in source rows 1001 to 2000"},
      {"row_by_row", "1200", "at source row 1500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dst(std::string("drop table if exists bigt; create table bigt (id integer check (id <> ") + c.refused +
        "), v varchar(10)); create trigger die before insert on bigt for each row execute function die()");
    test::WriteFile(Dir.File("lost.uld"), OneTable("big", "bigt", "LoadType=0\n"));
    std::filesystem::remove(LogFile);
    std::filesystem::remove(BadFile("big"));
    test::ExeRun r = Velmora({"session=" + Dir.File("lost.uld"), "logfile=" + LogFile});
    EXPECT_EQ(r.Status, kExitFailed) << r.Out << r.Err << r.Log;
    const bool refused = std::string(c.refused) != "0";
    EXPECT_THAT(r.Out, HasSubstr(std::string("lost.uld: 1000 rows converted") + (refused ? ", 1 rejected" : "\n")));
    EXPECT_THAT(r.Log, HasSubstr(std::string("The load stopped ") + c.where + "\r\n"));
    EXPECT_THAT(r.Log, HasSubstr(std::string("big: failed ") + c.where + "; rows committed in bigt: 1000\r\n"));
    EXPECT_EQ(Dst("select count(*) || ' ' || min(id) || ' ' || max(id) from bigt"), "1000 1 1000");
    EXPECT_EQ(BadLines("big"), refused ? std::vector<std::string>{"\"1200\",\"v1200\""} : std::vector<std::string>{});
  }
}

// A set of tables into one, replacing its rows, whose second table is
// missing: the first table's rows stay (the old row replaced), standard
// output counts them, and the missing table is named by its name.
TEST_P(TargetKept, ASetWhoseSecondTableIsMissingKeepsAndCountsTheFirstTablesRows) {
  Src("create table s2 (id integer, v varchar(10))");
  Src("insert into s2 values (11, 'a'), (12, 'b')");
  Dst("create table dst (id integer, v varchar(10))");
  Dst("insert into dst values (99, 'old')");
  std::string uls = "[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\nSourceSchema=" +
                    SchemaName() + "\nSelectedItems=s2,nosuch\nDestSchema=" + SchemaName() +
                    "\nDestTable=dst\nLoadType=1\n" + Sections();
  test::ExeRun r = RunSession("set.uls", uls);
  EXPECT_EQ(r.Status, kExitFailed) << r.Out << r.Err << r.Log;
  EXPECT_THAT(r.Out, HasSubstr("set.uls: 2 rows converted\n"));
  EXPECT_THAT(r.Err, HasSubstr("failed or partly converted: nosuch"));
  EXPECT_THAT(r.Log, HasSubstr("Failed (partly) tables:\r\n"));
  EXPECT_THAT(r.Log, Not(HasSubstr("Item on index")));
  EXPECT_EQ(Dst("select id from dst order by id"), "11\n12");
}

// Several tables into one, with rows the target refuses near the ends of
// the writer's 1000-row windows, so that their failures come back after
// the next table began. Per table, the rows in the target, its bad-record
// file and its log line, and the totals on standard output and in the log,
// are what the table's own rows and its own error limit give, whatever the
// filler before it moves the windows to.
TEST_P(TargetKept, EachTableOfASetIntoOneCountsItsOwnRowsInEveryWindowing) {
  struct Table {
    std::string name;
    int base, rows;         // ids base+1 .. base+rows, in source row order
    std::vector<int> bad;   // source rows the target refuses, in order
  };
  auto make = [&](const Table& t) {
    Src("create table " + t.name + " (id integer, v varchar(10))");
    if (t.rows > 0)
      Src("insert into " + t.name + " with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
          std::to_string(t.rows) + ") select " + std::to_string(t.base) + " + i, 'v' || i from n");
  };
  const Table e1{"e1", 10000, 1200, {3, 4, 1000, 1001}}, s2{"s2", 20000, 1500, {1, 700, 1499}};
  std::string refused;
  for (const Table* t : {&e1, &s2})
    for (int row : t->bad) refused += (refused.empty() ? "" : ", ") + std::to_string(t->base + row);
  make(e1);
  make(s2);
  for (int rows : {500, 997}) make({"f" + std::to_string(rows), 30000, rows, {}});
  Dst("create table dst (id integer check (id not in (" + refused + ")), v varchar(10))");

  struct Case {
    int filler;  // rows of a table loaded first (0: none)
    int errorsToAllow;
  } cases[] = {
      {0, 0}, {0, 1}, {0, 2}, {500, 1}, {500, 2}, {997, 0}, {997, 1}, {997, 2},
  };
  for (const Case& c : cases) {
    std::string trace = "filler " + std::to_string(c.filler) + ", ErrorsToAllow=" + std::to_string(c.errorsToAllow);
    SCOPED_TRACE(trace);
    Dst("delete from dst");
    std::vector<Table> set = {e1, s2};
    if (c.filler > 0) set.insert(set.begin(), Table{"f" + std::to_string(c.filler), 30000, c.filler, {}});
    std::string names;
    for (const Table& t : set) {
      names += (names.empty() ? "" : ",") + t.name;
      std::filesystem::remove(BadFile(t.name));
    }
    test::WriteFile(Dir.File("set.uls"),
                    "[Load]\nConvertType=TableSetToTable\nSourceType=TableSet\nDestType=Table\nSourceSchema=" +
                        SchemaName() + "\nSelectedItems=" + names + "\nDestSchema=" + SchemaName() +
                        "\nDestTable=dst\nLoadType=0\nErrorsToAllow=" + std::to_string(c.errorsToAllow) + "\n" +
                        Sections());
    std::filesystem::remove(LogFile);
    test::ExeRun r = Velmora({"session=" + Dir.File("set.uls"), "logfile=" + LogFile});

    long long converted = 0, rejected = 0;
    bool limitReached = false;
    for (const Table& t : set) {
      SCOPED_TRACE(t.name);
      // What the table's own rows and limit give: the rows before the
      // failure past the limit, but the refused ones.
      int end = t.rows;
      std::vector<int> bad = t.bad;
      if (c.errorsToAllow > 0 && static_cast<int>(t.bad.size()) > c.errorsToAllow) {
        end = t.bad[c.errorsToAllow];
        bad.resize(c.errorsToAllow + 1);
        limitReached = true;
      }
      const long long rows = end - static_cast<long long>(bad.size());
      converted += rows;
      rejected += static_cast<long long>(bad.size());
      // The rows 1..end but the refused ones, by their count and sum.
      long long sum = 0;
      for (int row = 1; row <= end; ++row) sum += t.base + row;
      for (int row : bad) sum -= t.base + row;
      EXPECT_EQ(Dst("select count(*) || ' ' || coalesce(sum(id), 0) from dst where id > " + std::to_string(t.base) +
                    " and id <= " + std::to_string(t.base + t.rows)),
                std::to_string(rows) + " " + std::to_string(sum));
      std::vector<std::string> badLines;
      for (int row : bad)
        badLines.push_back("\"" + std::to_string(t.base + row) + "\",\"v" + std::to_string(row) + "\"");
      EXPECT_EQ(BadLines(t.name), badLines);
      std::string records = std::to_string(rows) + " records    Elapsed: ";
      std::smatch m;
      std::regex line("From Table: [^\r\n]*\\." + t.name + "\r\n[^\r\n]*\r\n\\[[^\\]]*\\] (\\d+ records[^\r\n]*)");
      ASSERT_TRUE(std::regex_search(r.Log, m, line)) << r.Log;
      EXPECT_THAT(m[1].str(), HasSubstr(records));
      if (bad.empty())
        EXPECT_THAT(m[1].str(), Not(HasSubstr("can not convert")));
      else
        EXPECT_THAT(m[1].str(), HasSubstr(".  " + std::to_string(bad.size()) + " rows can not convert."));
    }
    EXPECT_EQ(Dst("select count(*) from dst"), std::to_string(converted));
    EXPECT_EQ(r.Status, limitReached ? kExitFailed : kExitRowsRejected) << r.Out << r.Err;
    EXPECT_THAT(r.Out, HasSubstr("set.uls: " + std::to_string(converted) + " rows converted, " +
                                 std::to_string(rejected) + " rejected\n"));
    EXPECT_THAT(r.Log, HasSubstr("Total Convert Records: " + std::to_string(converted) + "\r\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TargetKept, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora
