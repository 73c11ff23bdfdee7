/*
 * Keeps the clock stamps and counters of one run. Start clears the counters and texts and stamps
 * the precise clock. End stamps it again, and ElapsedMs measures between the two stamps, or up to
 * now while no end is stamped.
 */
#include "session/ConvertStatus.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace velmora {

double TConvertStatus::Now() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double TConvertStatus::CoarseNow() {
  // A few milliseconds' resolution, at a fraction of the precise clock's cost.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void TConvertStatus::Start() {
  SucceededRows = 0;
  ErrorCount = 0;
  StopMessage.clear();
  ErrorText.clear();
  StartTick = Now();
  // An EndTick of 0 marks the run as still going for ElapsedMs.
  EndTick = 0;
  Fire(OnStart);
}

void TConvertStatus::End() {
  EndTick = Now();
  Fire(OnEnd);
}

void TConvertStatus::FixTotal() {
  if (SucceededRows != TotalRows && ErrorCount == 0) TotalRows = SucceededRows;
}

double TConvertStatus::ElapsedMs() const { return (EndTick > 0 ? EndTick : Now()) - StartTick; }

std::string FormatElapsed(double ms) {
  // Rounds to whole seconds before splitting: 3,599,600 ms gives 3600 s, printed 01:00:00. A
  // negative span prints 00:00:00.
  long long total = std::llround(ms / 1000.0);
  if (total < 0) total = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2lld:%.2lld:%.2lld", total / 3600, (total / 60) % 60, total % 60);
  return buf;
}

}  // namespace velmora
