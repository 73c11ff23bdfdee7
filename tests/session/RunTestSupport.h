#pragma once
// Fixture of the conversion-run tests: a source and a target database of any
// kind (a SQLite file each, or a schema each on the test PostgreSQL server),
// logged on as the command line logs on, session files written as text and
// run through the session executor, and what a run leaves behind read back
// (target rows, the bad-record file, the run log).

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

namespace velmora::test {

//! One value as read back: nullopt for NULL.
using TCell = std::optional<std::string>;
using TRow = std::vector<TCell>;

//! The run log's outputer with a hook on the converter's progress events
//! (they run on the converter's thread).
class THookOutputer : public TLogConvertOutputer {
 public:
  std::function<void(TConvertStatus&)> OnProgress;
  void HandleProgress(TConvertStatus& s) override {
    TLogConvertOutputer::HandleProgress(s);
    if (OnProgress) OnProgress(s);
  }
};

class RunTest : public SessionTest {
 protected:
  void TearDown() override {
    SourceDBObjectFactory = DestDBObjectFactory = nullptr;
    SourceConvertObjectFactory = DestConvertObjectFactory = nullptr;
    Exec_.reset();
    Loaded_.reset();
    for (auto* side : {&Source_, &Dest_}) {
      if (side->Kind == "Postgres" && side->Factory) {
        try {
          side->Factory->GetConnection().ExecSQL("drop schema if exists " + side->Schema + " cascade");
        } catch (...) {
        }
      }
      side->Factory.reset();
    }
    if (OldDocs_)
      ::setenv("XDG_DOCUMENTS_DIR", OldDocs_->c_str(), 1);
    else
      ::unsetenv("XDG_DOCUMENTS_DIR");
    SessionTest::TearDown();
  }

  //! Logs on to both sides. Skips the test (fails it under
  //! VELMORA_REQUIRE_PG=1) when the PostgreSQL server is needed and absent;
  //! tests call it through VELMORA_START_RUN, which then returns.
  void Start(const std::string& sourceKind, const std::string& destKind) {
    RegisterDBAccessClasses();
    RegisterSchemaClasses();
    RegisterEngineClasses();
    if (const char* d = std::getenv("XDG_DOCUMENTS_DIR")) OldDocs_ = d;
    // The bad-record files go under <documents>/Velmora.
    ::setenv("XDG_DOCUMENTS_DIR", (Dir.Path() + "/Documents").c_str(), 1);
    if (sourceKind == "Postgres" || destKind == "Postgres") {
      std::string why;
      if (!PgAvailable(&why)) {
        if (PgRequired()) FAIL() << "PostgreSQL test server: " << why;
        GTEST_SKIP() << "PostgreSQL test server not running: " << why;
      }
    }
    Logon(Source_, sourceKind, "src");
    Logon(Dest_, destKind, "dst");
    SourceDBObjectFactory = Source_.Factory.get();
    DestDBObjectFactory = Dest_.Factory.get();
    SrcConvert_.SetConnection(&Source_.Factory->GetConnection());
    DstConvert_.SetConnection(&Dest_.Factory->GetConnection());
    SourceConvertObjectFactory = &SrcConvert_;
    DestConvertObjectFactory = &DstConvert_;
  }

  TDBConnection& Src() { return Source_.Factory->GetConnection(); }
  TDBConnection& Dst() { return Dest_.Factory->GetConnection(); }
  const std::string& SrcSchema() const { return Source_.Schema; }
  const std::string& DstSchema() const { return Dest_.Schema; }
  const std::string& SrcKind() const { return Source_.Kind; }
  const std::string& DstKind() const { return Dest_.Kind; }
  //! schema.table on a side, for statements the tests run themselves.
  std::string SrcTable(const std::string& t) const { return Source_.Schema + "." + t; }
  std::string DstTable(const std::string& t) const { return Dest_.Schema + "." + t; }

  //! A [Load] section for one table into one existing table; extra lines follow.
  std::string TableToTable(const std::string& table, const std::string& extra) const {
    return "[Load]\nConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceSchema=" + SrcSchema() +
           "\nSourceTable=" + table + "\nDestSchema=" + DstSchema() + "\nDestTable=" + table + "\n" + extra;
  }

  struct Outcome {
    bool ok = false;
    TConvertSessionExecutor* exec = nullptr;
    std::string log;
    const TConvertStatus& status() const { return exec->Converter().Status(); }
  };

  //! Writes the session text to a file, loads and runs it; the run log is
  //! returned with the executor. A session that cannot be loaded gives ok
  //! false, no executor and the error as log.
  Outcome Run(const std::string& sessionText, const std::function<void(TConvertSessionExecutor&)>& beforeRun = {}) {
    std::string path = Dir.File("s" + std::to_string(Runs_++) + ".uld");
    WriteFile(path, sessionText);
    try {
      Loaded_ = Factory.LoadSession(path);
    } catch (const std::exception& e) {
      return {false, nullptr, e.what()};
    }
    std::string logPath = Dir.File("run" + std::to_string(Runs_) + ".log");
    Outputer.OutputFileName = logPath;
    Exec_ = std::make_unique<TConvertSessionExecutor>();
    Exec_->SetSession(Loaded_.get());
    Exec_->SetOutputer(&Outputer);
    if (beforeRun) beforeRun(*Exec_);
    bool ok = Exec_->Execute();
    return {ok, Exec_.get(), ReadFile(logPath)};
  }

  //! Every row of a query, each value as text (nullopt for NULL).
  static std::vector<TRow> Rows(TDBConnection& c, const std::string& sql) {
    TDBQuery q(c);
    q.SetSQL(sql);
    q.Open();
    std::vector<TRow> rows;
    while (!q.Eof()) {
      TRow r;
      for (std::size_t i = 0; i < q.FieldCount(); ++i) r.push_back(q.IsNull(i) ? TCell() : TCell(q.AsString(i)));
      rows.push_back(std::move(r));
      q.Next();
    }
    return rows;
  }
  static long long Count(TDBConnection& c, const std::string& table) {
    TDBQuery q(c);
    q.SetSQL("select count(*) from " + table);
    q.Open();
    return q.AsInteger(0, -1);
  }

  //! The lines of a table's bad-record file without the byte-order mark and
  //! line ends; empty when there is no file.
  std::vector<std::string> BadLines(const std::string& table) const {
    std::ifstream in(Dir.Path() + "/Documents/Velmora/" + table + "_bad.csv");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }

  THookOutputer Outputer;

 private:
  struct TSide {
    std::string Kind, Schema;
    std::unique_ptr<TDBObjectFactory> Factory;
  };

  void Logon(TSide& side, const std::string& kind, const std::string& name) {
    static std::atomic<int> serial{0};
    side.Kind = kind;
    side.Factory = std::make_unique<TDBObjectFactory>(kind);
    TCmdParams pairs;
    if (kind == "Sqlite") {
      WriteFile(Dir.File(name + ".db"), "");
      pairs = {"sqlite_database=" + Dir.File(name + ".db")};
      side.Schema = "main";
    } else {
      PgParams pg = TestPg();
      pairs = {"pg_server=" + pg.host, "pg_port=" + pg.port, "pg_database=" + pg.database, "pg_username=" + pg.user,
               "pg_password=" + pg.password};
      side.Schema = "rt_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + "_" + name;
    }
    ASSERT_TRUE(side.Factory->GetLogon().LogonFromCmdParams(pairs)) << kind;
    if (kind == "Postgres") {
      side.Factory->GetConnection().ExecSQL("drop schema if exists " + side.Schema + " cascade");
      side.Factory->GetConnection().ExecSQL("create schema " + side.Schema);
    }
    side.Factory->GetDictionary().CurrentSchema = side.Schema;
  }

  TSide Source_, Dest_;
  TDBConvertObjectFactory SrcConvert_, DstConvert_;
  std::unique_ptr<TConvertSession> Loaded_;
  std::unique_ptr<TConvertSessionExecutor> Exec_;
  std::optional<std::string> OldDocs_;
  int Runs_ = 0;
};

//! A row of expected values; nullptr stands for NULL.
inline TRow R(std::initializer_list<const char*> values) {
  TRow r;
  for (const char* v : values) r.push_back(v == nullptr ? TCell() : TCell(v));
  return r;
}

}  // namespace velmora::test

//! Starts both sides and returns from the test when it was skipped or failed.
#define VELMORA_START_RUN(sourceKind, destKind)                    \
  do {                                                             \
    Start(sourceKind, destKind);                                   \
    if (::testing::Test::IsSkipped() || HasFatalFailure()) return; \
  } while (0)
