// Parse throughput of the common date and number layouts beside glibc's
// strptime/strtod on the same inputs. Each case runs twice, "velmora" and
// "glibc"; after the usual report a table prints the two side by side with
// their ratio. Run: build/bench/bench_parse [--benchmark_filter=Date]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "engine/parsing/DateFormatParser.h"
#include "engine/parsing/MsSqlDateFormatParser.h"
#include "engine/parsing/NumberFormatParser.h"

namespace {

using namespace velmora;

// Each generator makes this many values; the timed loops cycle through them and wrap back to the
// first.
constexpr int kValues = 4096;

// Values spread over many days and times, so that no branch predictor or
// cache learns one text.
std::vector<std::string> MakeDates(const char* printfFormat, bool withTime, bool withFraction) {
  std::vector<std::string> out;
  char buf[64];
  for (int i = 0; i < kValues; ++i) {
    // Fields step at different rates, so neighbouring values differ. For i = 13: 2003-02-14,
    // 13:31:49, and the microseconds below give 102947.
    int y = 1990 + i % 35, m = 1 + i % 12, d = 1 + i % 28, h = i % 24, n = (i * 7) % 60, s = (i * 13) % 60;
    int us = (i * 7919) % 1000000;
    // The fraction form takes precedence over the time form, so printfFormat must have the
    // conversions of the branch that is chosen.
    if (withFraction)
      std::snprintf(buf, sizeof buf, printfFormat, y, m, d, h, n, s, us);
    else if (withTime)
      std::snprintf(buf, sizeof buf, printfFormat, y, m, d, h, n, s);
    else
      std::snprintf(buf, sizeof buf, printfFormat, y, m, d);
    out.emplace_back(buf);
  }
  return out;
}

std::vector<std::string> MakeDayFirst() {
  std::vector<std::string> out;
  char buf[32];
  for (int i = 0; i < kValues; ++i) {
    // Day comes first, so i = 0 gives "01/01/1990" and i = 13 gives "14/02/1993".
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", 1 + i % 28, 1 + i % 12, 1990 + i % 35);
    out.emplace_back(buf);
  }
  return out;
}

std::vector<std::string> MakeDecimals() {
  std::vector<std::string> out;
  char buf[48];
  for (int i = 0; i < kValues; ++i) {
    // i is small and non-negative, so the product and the remainder stay positive. For i = 1,
    // whole is 54435761 and the fraction is 0037, giving "54435761.0037". Every fifth value,
    // including i = 0 ("-0.0000"), gets a minus sign.
    long long whole = (i * 2654435761LL) % 100000000;
    std::snprintf(buf, sizeof buf, "%s%lld.%04d", i % 5 == 0 ? "-" : "", whole, (i * 37) % 10000);
    out.emplace_back(buf);
  }
  return out;
}

std::vector<std::string> MakeIntegers() {
  std::vector<std::string> out;
  // For i = 1 this gives "654435761", so the lengths vary up to nine digits.
  for (int i = 0; i < kValues; ++i) out.push_back(std::to_string((i * 2654435761LL) % 1000000000));
  return out;
}

struct DateCase {
  const char* Name;
  std::vector<std::string> Values;
  const char* Layout;    // our format setting
  const char* Strptime;  // glibc's
  // When this is set, the glibc side reads the digits after the '.' with strtol, because its
  // pattern stops before the fraction.
  bool Fraction;         // glibc needs a second step for the fraction
};

const std::vector<DateCase>& DateCases() {
  // The vector is static and never changed after it is built, so the pointers main passes to
  // RegisterBenchmark stay valid for the whole run.
  static const std::vector<DateCase> cases = {
      {"iso_date", MakeDates("%04d-%02d-%02d", false, false), "yyyy-mm-dd", "%Y-%m-%d", false},
      {"iso_timestamp", MakeDates("%04d-%02d-%02d %02d:%02d:%02d", true, false), "yyyy-mm-dd hh24:mi:ss",
       "%Y-%m-%d %H:%M:%S", false},
      {"iso_timestamp_us", MakeDates("%04d-%02d-%02d %02d:%02d:%02d.%06d", true, true), "yyyy-mm-dd hh24:mi:ss.ffffff",
       "%Y-%m-%d %H:%M:%S", true},
      {"day_first", MakeDayFirst(), "dd/mm/yyyy", "%d/%m/%Y", false},
  };
  return cases;
}

void DateVelmora(benchmark::State& state, const DateCase* c) {
  // The parser is built once, outside the timed loop, so only the parsing of one value per
  // iteration is measured.
  TMsSqlDateFormatParser parser(TFormatLocale::English());
  std::size_t i = 0;
  for (auto _ : state) {
    auto v = parser.TryParseDate(c->Values[i], c->Layout);
    benchmark::DoNotOptimize(v);
    if (++i == c->Values.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void DateGlibc(benchmark::State& state, const DateCase* c) {
  std::size_t i = 0;
  for (auto _ : state) {
    // tm is zeroed on each iteration, so fields one value leaves unset do not carry over to the
    // next.
    std::tm tm{};
    const char* end = strptime(c->Values[i].c_str(), c->Strptime, &tm);
    long fraction = 0;
    // end is null when strptime fails, and the check keeps strtol from reading through it.
    if (c->Fraction && end && *end == '.') fraction = std::strtol(end + 1, nullptr, 10);
    benchmark::DoNotOptimize(end);
    benchmark::DoNotOptimize(tm);
    benchmark::DoNotOptimize(fraction);
    if (++i == c->Values.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// Detection runs once per column, not per value; measured for scale.
void DetectVelmora(benchmark::State& state, const DateCase* c) {
  // The detector is built once; each iteration detects the layout of one value.
  TDateFormatDetector detector;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(detector.DetectIndex(c->Values[i]));
    if (++i == c->Values.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

struct NumberCase {
  const char* Name;
  std::vector<std::string> Values;
};

const std::vector<NumberCase>& NumberCases() {
  static const std::vector<NumberCase> cases = {{"decimal", MakeDecimals()}, {"integer", MakeIntegers()}};
  return cases;
}

// Our path yields exact text (what is bound); strtod yields a double.
void NumberVelmora(benchmark::State& state, const NumberCase* c) {
  TNumberFormatParser parser(TFormatLocale::English());
  // out is reused across iterations, so the text it holds is replaced each time instead of a new
  // string being built.
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    parser.ConvertNumber(c->Values[i], nfNormal, "DB", out);
    benchmark::DoNotOptimize(out.data());
    if (++i == c->Values.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void NumberGlibc(benchmark::State& state, const NumberCase* c) {
  std::size_t i = 0;
  for (auto _ : state) {
    char* end = nullptr;
    double d = std::strtod(c->Values[i].c_str(), &end);
    benchmark::DoNotOptimize(d);
    benchmark::DoNotOptimize(end);
    if (++i == c->Values.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// Collects the per-item times of "<group>/<case>/<impl>" runs for the table.
class TSideBySide : public benchmark::ConsoleReporter {
 public:
  // Passes the runs to the console report first, then records each plain iteration run. Errored
  // runs and aggregates are skipped. The name is split at its last slash, so
  // "Date/iso_date/velmora" is filed as case "Date/iso_date", implementation "velmora". A later
  // run of the same name replaces an earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      std::string name = r.benchmark_name();
      std::size_t slash = name.rfind('/');
      if (slash == std::string::npos) continue;
      // Each iteration handles one value, so the adjusted CPU time per iteration is the time per
      // value.
      Times[name.substr(0, slash)][name.substr(slash + 1)] = r.GetAdjustedCPUTime();
    }
  }
  // Rows come in the map's name order. A case with no glibc run, such as the Detect cases, prints
  // dashes. A ratio prints as, for example, 40 / 80 = 0.50x.
  void PrintTable() const {
    std::printf("\n%-30s %14s %14s %10s\n", "case", "velmora ns", "glibc ns", "ratio");
    for (const auto& [name, impls] : Times) {
      auto v = impls.find("velmora"), g = impls.find("glibc");
      if (v == impls.end()) continue;
      if (g == impls.end()) {
        std::printf("%-30s %14.1f %14s %10s\n", name.c_str(), v->second, "-", "-");
      } else {
        std::printf("%-30s %14.1f %14.1f %9.2fx\n", name.c_str(), v->second, g->second, v->second / g->second);
      }
    }
    std::printf("ratio = velmora time / glibc time per value (below 1: faster than glibc)\n");
  }
  // Case name, then implementation name, to CPU time per value.
  std::map<std::string, std::map<std::string, double>> Times;
};

}  // namespace

int main(int argc, char** argv) {
  // All benchmarks are registered before Initialize, so the filter flag can select among them by
  // these names.
  for (const DateCase& c : DateCases()) {
    benchmark::RegisterBenchmark(("Date/" + std::string(c.Name) + "/velmora").c_str(), DateVelmora, &c);
    benchmark::RegisterBenchmark(("Date/" + std::string(c.Name) + "/glibc").c_str(), DateGlibc, &c);
    benchmark::RegisterBenchmark(("Detect/" + std::string(c.Name) + "/velmora").c_str(), DetectVelmora, &c);
  }
  for (const NumberCase& c : NumberCases()) {
    benchmark::RegisterBenchmark(("Number/" + std::string(c.Name) + "/velmora").c_str(), NumberVelmora, &c);
    benchmark::RegisterBenchmark(("Number/" + std::string(c.Name) + "/glibc").c_str(), NumberGlibc, &c);
  }
  benchmark::Initialize(&argc, argv);
  // Any argument the library does not take ends the program with status 1 before anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TSideBySide reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The table is printed after all runs, so it holds only the cases the filter let through.
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
