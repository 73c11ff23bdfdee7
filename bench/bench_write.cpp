// Writes N rows (default 1,000,000) into a PostgreSQL table through each write
// strategy and prints rows per second side by side:
//   row by row  - one INSERT per row over ODBC (under a savepoint each)
//   arrays      - ODBC parameter arrays in windows of 1000 rows (statements of
//                 many rows each where the kind takes them)
//   COPY        - libpq COPY in windows of 1000 rows
// Every strategy commits every 1000 rows. Settings come from VELMORA_PG_*
// (scripts/pg-test-server env); VELMORA_BENCH_ODBC_EXTRA is appended to the
// ODBC connection string (";BatchSize=1000", to compare driver settings).
// Usage: bench_write [rows] [row-by-row rows] (the second number shortens the
// row-by-row run, the slow one; default: rows).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "dbaccess/odbc/Connection.h"
#include "dbaccess/odbc/Statement.h"
#include "dbaccess/kinds/PgConnection.h"
#include "engine/writers/OdbcWriteChannel.h"
#include "engine/writers/PgCopyChannel.h"
#include "engine/writers/WriteExecutor.h"

using namespace velmora;

namespace {

std::string Env(const char* name, const char* def) {
  const char* v = std::getenv(name);
  return v && *v ? v : def;
}

std::vector<TColumnBinding> Columns() {
  std::vector<TColumnBinding> c(4);
  c[0].Name = "id", c[0].Type = ftLargeint;
  c[1].Name = "name", c[1].Type = ftString, c[1].Size = 60;
  c[2].Name = "amount", c[2].Type = ftBCD, c[2].Size = 18, c[2].Scale = 2;
  c[3].Name = "created", c[3].Type = ftDateTime;
  return c;
}

double Run(TDBWriteExecutor& ex, long rows) {
  ex.SetReport(
      [](const TRowFailure& f) -> bool {
        std::fprintf(stderr, "row %lld failed: %s\n", (long long)f.Tag, f.Message.c_str());
        return true;
      },
      true);
  auto start = std::chrono::steady_clock::now();
  ex.Prepare();
  char id[24], name[64], amount[32], created[32];
  for (long i = 1; i <= rows; ++i) {
    std::snprintf(id, sizeof id, "%ld", i);
    std::snprintf(name, sizeof name, "customer %ld Müller", i);
    std::snprintf(amount, sizeof amount, "%ld.%02ld", i % 100000, i % 100);
    std::snprintf(created, sizeof created, "2024-%02ld-%02ld 12:34:56", i % 12 + 1, i % 28 + 1);
    ex.BeginRow(i);
    ex.SetValue(0, TDataValue::Text(id));
    ex.SetValue(1, TDataValue::Text(name));
    ex.SetValue(2, TDataValue::Text(amount));
    ex.SetValue(3, TDataValue::Text(created));
    ex.Write();
  }
  ex.Finish();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return rows / s;
}

}  // namespace

int main(int argc, char** argv) {
  long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  long slowRows = argc > 2 ? std::atol(argv[2]) : rows;
  std::string host = Env("VELMORA_PG_HOST", "127.0.0.1"), port = Env("VELMORA_PG_PORT", "54329"),
              user = Env("VELMORA_PG_USER", "velmora"), pw = Env("VELMORA_PG_PASSWORD", "velmora"),
              db = Env("VELMORA_PG_DATABASE", "velmora_test");
  std::string table = "bench_write_" + std::to_string(getpid());
  try {
    odbc::Connection conn;
    conn.Connect("Driver={PostgreSQL Unicode};Server=" + host + ";Port=" + port + ";Database=" + db + ";Uid=" + user +
                 ";Pwd=" + pw + ";UseDeclareFetch=1;Fetch=1000" + Env("VELMORA_BENCH_ODBC_EXTRA", ""));
    TPgConnection pq({{"host", host}, {"port", port}, {"user", user}, {"password", pw}, {"dbname", db}});
    auto recreate = [&] {
      pq.Exec("drop table if exists " + table);
      pq.Exec("create table " + table +
              " (id bigint primary key, name varchar(60), amount numeric(18,2), created timestamp)");
    };
    struct Result {
      const char* name;
      long rows;
      double rate;
    } results[3];
    recreate();
    TOneByOneExecutor one(
        std::make_unique<TOdbcWriteChannel>(conn, TOdbcTargetDialect::ForKind("Postgres"), "", table, Columns()),
        Columns());
    results[0] = {"row by row", slowRows, Run(one, slowRows)};
    recreate();
    TBatchExecutor arrays(
        std::make_unique<TOdbcWriteChannel>(conn, TOdbcTargetDialect::ForKind("Postgres"), "", table, Columns()),
        Columns());
    results[1] = {"arrays", rows, Run(arrays, rows)};
    recreate();
    TBatchExecutor copy(std::make_unique<TPgCopyChannel>(pq.Handle(), "", table, Columns()), Columns());
    results[2] = {"COPY", rows, Run(copy, rows)};
    pq.Exec("drop table if exists " + table);
    std::printf("%-12s %10s %12s\n", "executor", "rows", "rows/s");
    for (const Result& r : results) std::printf("%-12s %10ld %12.0f\n", r.name, r.rows, r.rate);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_write: %s\n", e.what());
    return 1;
  }
  return 0;
}
