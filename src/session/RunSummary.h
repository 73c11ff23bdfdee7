#pragma once
//! The closing lines of a run's log: the totals and, for a session of
//! several items, how many were converted, succeeded and failed. A run in
//! one process and a run split over processes fill the same summary from
//! their own counts and write it here, so both end their logs alike.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

class TConvertTypeOptions;

struct TRunSummary {
  std::string Word = "tables";  //!< what the items are called (RunUnitWord)
  int ItemCount = 0;            //!< the session's items
  //! Items the run reached, skipped ones included; an item the run stopped
  //! at before it was run is not among them.
  int ItemsRun = 0;
  int ItemsSkipped = 0;  //!< done by the stopped run (resume)
  std::int64_t TotalRecords = 0;
  int ItemsFailedOutright = 0;
  //! Rows committed in a shared target by all its items when one of them
  //! failed; -1 when no item of a shared target failed.
  std::int64_t SharedCommitted = -1;
  //! Rows committed by items that failed (not in TotalRecords); -1 unknown.
  std::int64_t FailedItemsCommitted = 0;
  std::vector<std::string> FailedItems;  //!< failed or partly converted, in item order

  //! The rows the run left in its targets: TotalRecords, with what failed
  //! items committed when that is known.
  std::int64_t CommittedRecords() const;
};

//! "tables" for a table set, "collections" for a collection set, "files" otherwise.
std::string RunUnitWord(const TConvertTypeOptions& type);

//! Writes the summary from "Total Convert Records" to the list of failed
//! items, one line per call of line.
void WriteRunSummary(const TRunSummary& summary, const std::function<void(const std::string&)>& line);

}  // namespace velmora
