#pragma once
//! The counters and texts of one running item and the five events through
//! which outputers follow it. Counters are 64-bit: a table may hold more than
//! 2^31 rows.
//!
//! Events run on the converter's thread. Progress events are throttled by
//! the converter (see TIterativeConverter), the counters at the end are exact.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

class TConvertStatus {
 public:
  using Event = std::function<void(TConvertStatus&)>;
  Event OnStart, OnEnd, OnError, OnStop, OnProgress;

  std::int64_t TotalRows = -1;        //!< rows expected; -1 when unknown
  std::int64_t SucceededRows = 0;     //!< rows read minus failed rows, never below 0
  std::int64_t ErrorCount = 0;        //!< failed rows
  double StartTick = 0, EndTick = 0;  //!< milliseconds of a steady clock
  std::string StopMessage;
  std::string ErrorText;
  std::string SourceDesc, DestDesc;

  //! Milliseconds of a steady clock.
  static double Now();
  //! Milliseconds of a steady clock of a few milliseconds' resolution, cheap
  //! enough to ask after every row (not comparable with Now).
  static double CoarseNow();
  //! Resets counters and texts, records the start, fires OnStart.
  void Start();
  //! Records the end, fires OnEnd.
  void End();
  //! When no row failed and the count differs from the rows done, the rows
  //! done are the total (a count taken before rows were added or removed).
  void FixTotal();
  //! Milliseconds since Start (until End once ended).
  double ElapsedMs() const;

  void FireError() { Fire(OnError); }
  void FireStop() { Fire(OnStop); }
  void FireProgress() { Fire(OnProgress); }

 private:
  void Fire(const Event& e) {
    if (e) e(*this);
  }
};

//! "hh:mm:ss" from milliseconds, seconds rounded to the nearest.
std::string FormatElapsed(double ms);

}  // namespace velmora
