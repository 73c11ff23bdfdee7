// Read and write throughput of the ODBC layer on a real SQLite file and the
// test PostgreSQL server: block fetch by row-array size, and inserts one row
// per execution against parameter arrays.
//
//   bench_dbaccess --benchmark_filter=Fetch

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "dbaccess/DBClassInit.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBLogon.h"
#include "dbaccess/DBQuery.h"

namespace velmora {
namespace {

// Returns the default when the variable is unset and also when it is set to an empty string, so an
// empty VELMORA_PG_PORT still gives 54329.
std::string Env(const char* name, const char* def) {
  const char* v = std::getenv(name);
  return v && *v ? v : def;
}

// A logged-on database with a table of `rows` rows of four columns.
struct BenchDb {
  // Ok turns true only after the table has been created and filled; the benchmarks skip when it is
  // false, and the destructor drops the table only when it is true.
  std::unique_ptr<TDBLogon> Logon;
  std::string Table;
  std::string File;
  bool Ok = false;

  BenchDb(bool pg, int rows) {
    // The static initializer runs the registration once per process, on the first BenchDb, however
    // many benchmark runs construct one afterwards.
    static bool registered = (RegisterDBAccessClasses(), true);
    (void)registered;
    // Any std::exception from logon, create or fill is caught and printed, leaving Ok false so the
    // caller can skip instead of aborting the whole run.
    try {
      Logon = std::make_unique<TDBLogon>(pg ? "Postgres" : "Sqlite");
      if (pg) {
        Logon->LogonFromCmdParams({"pg_server=" + Env("VELMORA_PG_HOST", "127.0.0.1"),
                                   "pg_port=" + Env("VELMORA_PG_PORT", "54329"),
                                   "pg_database=" + Env("VELMORA_PG_DATABASE", "velmora_test"),
                                   "pg_username=" + Env("VELMORA_PG_USER", "velmora"),
                                   "pg_password=" + Env("VELMORA_PG_PASSWORD", "velmora")});
        // The server is shared, so the table name carries the process id; two runs at once then
        // use different tables.
        Table = "bench_fetch_" + std::to_string(::getpid());
      } else {
        // The SQLite file is per process in the temp directory, so its table can keep a fixed
        // name. Opening with "w" creates the file empty, or truncates one left over, before logon.
        File =
            (std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()) + ".db")).string();
        {
          std::FILE* f = std::fopen(File.c_str(), "w");
          if (f) std::fclose(f);
        }
        Logon->LogonFromCmdParams({"sqlite_database=" + File});
        Table = "bench_fetch";
      }
      TDBConnection& c = Logon->Connection();
      c.ExecSQL("drop table if exists " + Table);
      c.ExecSQL("create table " + Table + " (id integer, name varchar(40), amount decimal(12,2), note varchar(200))");
      Fill(rows, 1000);
      Ok = true;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench database not available: %s\n", e.what());
    }
  }
  // File is set before logon, so the file is removed even when logon or filling failed.
  ~BenchDb() {
    if (Ok) Logon->Connection().ExecSQL("drop table if exists " + Table);
    if (!File.empty()) std::filesystem::remove(File);
  }
  // Inserts rows with ids 0..rows-1 in windows of arraySize, all in one transaction. With rows
  // 2500 and arraySize 1000 the windows are 1000, 1000 and 500, and SetArraySize shrinks the
  // arrays before the last one. With rows 0 nothing executes, but the transaction still starts and
  // commits.
  void Fill(int rows, int arraySize) {
    TDBConnection& c = Logon->Connection();
    TDBQuery ins(c);
    ins.SetSQL("insert into " + Table + " values (:id, :name, :amount, :note)");
    c.StartTransaction();
    for (int start = 0; start < rows; start += arraySize) {
      int n = std::min(arraySize, rows - start);
      ins.SetArraySize(n);
      for (int r = 0; r < n; ++r) {
        int id = start + r;
        // The second argument is the row's slot within the current window, not its id.
        ins.ParamByName("id").SetInteger(id, r);
        ins.ParamByName("name").SetText("name " + std::to_string(id), r);
        ins.ParamByName("amount").SetText(std::to_string(id) + ".25", r);
        ins.ParamByName("note").SetText("Ünïcødé note 東京 " + std::to_string(id), r);
      }
      ins.Execute();
    }
    c.Commit();
  }
};

void Fetch(benchmark::State& state, bool pg) {
  // VELMORA_BENCH_ROWS: compare peak memory (e.g. /usr/bin/time -v) at two sizes.
  const int rows = std::atoi(Env("VELMORA_BENCH_ROWS", "20000").c_str());
  // The table is built and filled before the timed loop, so setup is not measured.
  BenchDb db(pg, rows);
  if (!db.Ok) {
    state.SkipWithError("database not available");
    return;
  }
  // Each iteration opens a new query and reads every row; the argument sets how many rows each
  // fetch brings back.
  for (auto _ : state) {
    TDBQuery q(db.Logon->Connection());
    q.SetFetchRows(static_cast<std::size_t>(state.range(0)));
    q.SetSQL("select id, name, amount, note from " + db.Table);
    std::size_t bytes = 0;
    for (q.Open(); !q.Eof(); q.Next())
      for (std::size_t i = 0; i < 4; ++i) bytes += q.AsString(i).size();
    // Summing the text lengths and passing the sum to DoNotOptimize keeps the conversion of all
    // four columns from being dropped.
    benchmark::DoNotOptimize(bytes);
  }
  // Items are rows, so the reported rate is rows per second.
  state.SetItemsProcessed(state.iterations() * rows);
}

void Insert(benchmark::State& state, bool pg) {
  BenchDb db(pg, 0);
  if (!db.Ok) {
    state.SkipWithError("database not available");
    return;
  }
  // With 5000 rows, the arguments 1, 100 and 1000 give 5000, 50 and 5 executions per iteration.
  const int rows = 5000;
  for (auto _ : state) {
    db.Fill(rows, static_cast<int>(state.range(0)));
    // The delete runs with the timer paused, so only the inserts are measured, and each iteration
    // starts from an empty table.
    state.PauseTiming();
    db.Logon->Connection().ExecSQL("delete from " + db.Table);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK_CAPTURE(Fetch, Sqlite, false)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fetch, Postgres, true)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Insert, Sqlite, false)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Insert, Postgres, true)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
