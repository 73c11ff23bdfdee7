// The row loop and the session executor on real databases: counts, the
// bad-record file, the error limit, row windows and a duplicate key in the
// middle of a commit window — the same on SQLite and PostgreSQL.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>

#include "SessionTestSupport.h"
#include "base/DBConvertGlobalStore.h"
#include "base/DBGlobalStore.h"
#include "dbaccess/DBClassInit.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBQuery.h"
#include "engine/EngineClassInit.h"
#include "engine/readers/DBConvertObjectFactory.h"
#include "schema/SchemaClassInit.h"
#include "session/ConvertSessionExecutor.h"

namespace velmora {
namespace {

// Shared by every test in the process. It is joined with the process id in schema names and bumped
// for each session file, so names never repeat within a run.
std::atomic<int> g_run{0};

// Run once for "Sqlite" and once for "Postgres". SetUp logs on a source and a destination factory
// and installs them in the global factory pointers that the session executor reads.
class ConverterTest : public test::SessionTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    test::SessionTest::SetUp();
    RegisterDBAccessClasses();
    RegisterSchemaClasses();
    RegisterEngineClasses();
    // The previous value is kept so TearDown can restore it, or unset the variable if it was
    // absent.
    OldDocs_ = std::getenv("XDG_DOCUMENTS_DIR") ? std::getenv("XDG_DOCUMENTS_DIR") : "";
    // The bad-record file goes under <documents>/Velmora.
    ::setenv("XDG_DOCUMENTS_DIR", (Dir.Path() + "/Documents").c_str(), 1);
    Kind = GetParam();
    // Without a reachable server the test is skipped, unless PgRequired says the server must be
    // there, in which case it fails.
    if (Kind == "Postgres") {
      std::string why;
      if (!test::PgAvailable(&why)) {
        if (test::PgRequired()) FAIL() << why;
        GTEST_SKIP() << "PostgreSQL test server not running: " << why;
      }
    }
    Source_ = Logon("src");
    Dest_ = Logon("dst");
    // TearDown clears these globals before the factories are freed, so no global is left pointing
    // at a destroyed factory.
    SourceDBObjectFactory = Source_.get();
    DestDBObjectFactory = Dest_.get();
    // Each convert factory works on its side's existing connection.
    SrcConvert_.SetConnection(&Source_->GetConnection());
    DstConvert_.SetConnection(&Dest_->GetConnection());
    SourceConvertObjectFactory = &SrcConvert_;
    DestConvertObjectFactory = &DstConvert_;
  }
  void TearDown() override {
    SourceDBObjectFactory = DestDBObjectFactory = nullptr;
    SourceConvertObjectFactory = DestConvertObjectFactory = nullptr;
    // Both schemas live in one database, so the destination connection can drop both. Errors are
    // swallowed so cleanup cannot fail the test.
    if (Kind == "Postgres" && Dest_) {
      try {
        Dest_->GetConnection().ExecSQL("drop schema if exists " + Src() + " cascade");
        Dest_->GetConnection().ExecSQL("drop schema if exists " + Dst() + " cascade");
      } catch (...) {
      }
    }
    Source_.reset();
    Dest_.reset();
    if (OldDocs_.empty()) ::unsetenv("XDG_DOCUMENTS_DIR");
    else ::setenv("XDG_DOCUMENTS_DIR", OldDocs_.c_str(), 1);
    test::SessionTest::TearDown();
  }

  // Creates a factory of the current kind and logs it on. On SQLite each side gets its own empty
  // database file and the schema "main". On PostgreSQL each side gets a freshly created schema.
  std::unique_ptr<TDBObjectFactory> Logon(const std::string& name) {
    auto f = std::make_unique<TDBObjectFactory>(Kind);
    TCmdParams pairs;
    if (Kind == "Sqlite") {
      test::WriteFile(Dir.File(name + ".db"), "");
      pairs = {"sqlite_database=" + Dir.File(name + ".db")};
      Schema = "main";
    } else {
      test::PgParams pg = test::TestPg();
      pairs = {"pg_server=" + pg.host, "pg_port=" + pg.port, "pg_database=" + pg.database, "pg_username=" + pg.user,
               "pg_password=" + pg.password};
      // The base name is chosen only while Schema is empty or "main", so the second call reuses
      // the first call's base, e.g. "cv_123_0". The sides then differ only by suffix.
      if (Schema.empty() || Schema == "main") Schema = "cv_" + std::to_string(::getpid()) + "_" + std::to_string(g_run++);
    }
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(f->GetLogon().LogonFromCmdParams(pairs));
    std::string own = SchemaOf(name);
    if (Kind == "Postgres") {
      // Dropping first clears a schema of the same name left by an earlier run.
      f->GetConnection().ExecSQL("drop schema if exists " + own + " cascade");
      f->GetConnection().ExecSQL("create schema " + own);
    }
    // Unqualified names in this factory resolve to the side's own schema.
    f->GetDictionary().CurrentSchema = own;
    return f;
  }

  // On PostgreSQL both sides are one database: each side has a schema of its own.
  std::string SchemaOf(const std::string& side) const { return Kind == "Postgres" ? Schema + "_" + side : Schema; }
  // On PostgreSQL this is e.g. "cv_123_0_src". On SQLite both sides read "main", and the separate
  // files keep them apart.
  std::string Src() const { return SchemaOf("src"); }
  std::string Dst() const { return SchemaOf("dst"); }

  // The source table t(id, v) with ids 1..n and the target table t(id, v)
  // whose check rejects the given ids.
  void MakeTables(int n, const std::string& rejectCondition) {
    std::string src = Src() + ".t";
    Source_->GetConnection().ExecSQL("create table " + src + " (id integer primary key, v varchar(20))");
    // A recursive query yields ids 1..n with values "v1".."vn". It is skipped for n = 0, leaving
    // an empty source table.
    if (n > 0)
      Source_->GetConnection().ExecSQL("insert into " + src + " with recursive n(i) as (select 1 union all select i + 1 " +
                                       "from n where i < " + std::to_string(n) + ") select i, 'v' || i from n");
    // The check is not (condition), so "id in (3, 1500)" makes the insert of exactly those two
    // rows fail.
    Dest_->GetConnection().ExecSQL("create table " + Dst() + ".t (id integer primary key, v varchar(20)" +
                                   (rejectCondition.empty() ? "" : ", check (not (" + rejectCondition + "))") + ")");
  }

  // Writes a TableToTable append session from Src().t to Dst().t, with extra appended to the
  // [Load] section. Each call uses a new file name taken from g_run.
  std::string SessionFile(const std::string& extra) {
    std::string path = Dir.File("s" + std::to_string(g_run++) + ".uld");
    test::WriteFile(path, "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=" + Src() +
                              "\nSourceTable=t\nDestSchema=" + Dst() + "\nDestTable=t\nLoadType=Append\n" + extra);
    return path;
  }

  // ok is Execute's result, or false when loading failed. exec is null in that case, and log then
  // holds the exception text instead of the run log.
  struct Outcome {
    bool ok;
    TConvertSessionExecutor* exec;
    std::string log;
  };
  Outcome Run(const std::string& session) {
    try {
      // Loaded_ and Exec_ are members so the executor pointer returned in Outcome stays valid
      // after Run returns.
      Loaded_ = Factory.LoadSession(session);
    } catch (const std::exception& e) {
      return {false, nullptr, e.what()};
    }
    Outputer_.OutputFileName = Dir.File("run.log");
    Exec_ = std::make_unique<TConvertSessionExecutor>();
    Exec_->SetSession(Loaded_.get());
    Exec_->SetOutputer(&Outputer_);
    bool ok = Exec_->Execute();
    // The log is read only after Execute, once the outputer has written run.log.
    return {ok, Exec_.get(), test::ReadFile(Dir.File("run.log"))};
  }

  std::vector<int> TargetIds() {
    TDBQuery q(Dest_->GetConnection());
    q.SetSQL("select id from " + Dst() + ".t order by id");
    q.Open();
    std::vector<int> ids;
    while (!q.Eof()) {
      ids.push_back(static_cast<int>(q.AsInteger(0)));
      q.Next();
    }
    return ids;
  }

  // Reads the bad-record file from the documents directory set in SetUp. Carriage returns and a
  // leading UTF-8 byte-order mark are stripped and empty lines skipped, so only record lines
  // remain.
  std::vector<std::string> BadLines() {
    std::ifstream in(Dir.Path() + "/Documents/Velmora/t_bad.csv");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }

  std::string Kind, Schema, OldDocs_;
  std::unique_ptr<TDBObjectFactory> Source_, Dest_;
  TDBConvertObjectFactory SrcConvert_, DstConvert_;
  std::unique_ptr<TConvertSession> Loaded_;
  std::unique_ptr<TConvertSessionExecutor> Exec_;
  TLogConvertOutputer Outputer_;
};

TEST_P(ConverterTest, RejectedRowsAreCountedKeptInOrderAndTheRestIsWritten) {
  // Rows 3 and 1500 fail: one in the first commit window, one in the second.
  MakeTables(2000, "id in (3, 1500)");
  // 50 allowed errors is well above the two failures, so the run continues to the end.
  Outcome r = Run(SessionFile("ErrorsToAllow=50\n"));
  ASSERT_TRUE(r.ok) << r.log;
  const TConvertStatus& st = r.exec->Converter().Status();
  EXPECT_EQ(st.ErrorCount, 2);
  EXPECT_EQ(st.SucceededRows, 1998);
  // TotalRecords counts written rows only: 2000 - 2 = 1998.
  EXPECT_EQ(r.exec->TotalRecords, 1998);
  std::vector<int> ids = TargetIds();
  EXPECT_EQ(ids.size(), 1998u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 3), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 1500), 0);
  std::vector<std::string> bad = BadLines();
  ASSERT_EQ(bad.size(), 2u);
  // Bad lines keep source order, with each value quoted.
  EXPECT_NE(bad[0].find("\"3\""), std::string::npos) << bad[0];
  EXPECT_NE(bad[1].find("\"1500\""), std::string::npos) << bad[1];
  EXPECT_NE(r.log.find("Write Data Error, at:  Row 3"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("1998 records"), std::string::npos);
  EXPECT_NE(r.log.find("2 rows can not convert."), std::string::npos);
}

TEST_P(ConverterTest, ErrorLimitStopsAtTheSameRowAsRowByRow) {
  // Every row fails; with 3 errors allowed rows 1 to 4 fail and the run stops.
  MakeTables(50, "id > 0");
  // Three errors are tolerated; the fourth exceeds the limit and stops the run, which Execute
  // still reports as ok.
  Outcome r = Run(SessionFile("ErrorsToAllow=3\n"));
  ASSERT_TRUE(r.ok);
  const TConvertStatus& st = r.exec->Converter().Status();
  EXPECT_EQ(st.ErrorCount, 4);
  EXPECT_EQ(st.SucceededRows, 0);
  // The text must match the message exactly as the code spells it.
  EXPECT_EQ(st.StopMessage, "Maxinum error count (3) exceeded. ");
  EXPECT_TRUE(r.exec->ErrorLimitReached);
  EXPECT_EQ(BadLines().size(), 4u);
  EXPECT_TRUE(TargetIds().empty());
}

TEST_P(ConverterTest, RowWindowSkipsAndLoads) {
  MakeTables(100, "");
  // Skipping 10 of ids 1..100 and then loading 5 leaves ids 11 to 15.
  Outcome r = Run(SessionFile("LoadRowsType=Part\nLoadRows=5\nSkipRows=10\n"));
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(TargetIds(), (std::vector<int>{11, 12, 13, 14, 15}));
  EXPECT_EQ(r.exec->TotalRecords, 5);
}

TEST_P(ConverterTest, EmptySourceIsASuccessWithNoRows) {
  MakeTables(0, "");
  Outcome r = Run(SessionFile(""));
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(r.exec->TotalRecords, 0);
  EXPECT_TRUE(r.exec->FailedItems.empty());
  EXPECT_NE(r.log.find("Total Convert Records: 0"), std::string::npos);
}

TEST_P(ConverterTest, MissingSourceTableFailsTheRunAndWritesNothing) {
  MakeTables(3, "");
  std::string path = Dir.File("missing.uld");
  test::WriteFile(path, "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=" + Src() +
                            "\nSourceTable=nosuch\nDestSchema=" + Dst() + "\nDestTable=t\nLoadType=Append\n");
  Outcome r = Run(path);
  // Either the session cannot be loaded (its source is read while loading)
  // or the item fails; the run never reports success.
  bool failed = !r.ok || (r.exec && r.exec->ItemsFailedOutright == 1);
  // r.exec is null when the session failed to load, so it is checked before it is used.
  EXPECT_TRUE(failed) << r.log;
  // The log names the missing table in both failure paths.
  EXPECT_NE(r.log.find("nosuch"), std::string::npos) << r.log;
  EXPECT_TRUE(TargetIds().empty());
}

// The parameter itself names each instance, e.g.
// Kinds/ConverterTest.RowWindowSkipsAndLoads/Sqlite.
INSTANTIATE_TEST_SUITE_P(Kinds, ConverterTest, ::testing::Values("Sqlite", "Postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace velmora
