/*
 * Turns a run's counts into the closing log lines. CommittedRecords picks the best known committed
 * total, and WriteRunSummary prints the totals and, for more than one item, the per-item
 * breakdown.
 */
#include "session/RunSummary.h"

#include "session/models/ConvertTypeOptions.h"

namespace velmora {

std::int64_t TRunSummary::CommittedRecords() const {
  // The priority is: no failed items gives TotalRecords; a known shared-target count replaces the
  // total outright; a known count from failed items is added to it; otherwise the total alone is
  // returned.
  if (ItemsFailedOutright == 0) return TotalRecords;
  if (SharedCommitted >= 0) return SharedCommitted;
  if (FailedItemsCommitted >= 0) return TotalRecords + FailedItemsCommitted;
  return TotalRecords;
}

std::string RunUnitWord(const TConvertTypeOptions& type) {
  // A table set is recognised from either the store type or the source type.
  if (type.SourceStoreType == "TableSet" || type.SourceType == "TableSet") return "tables";
  if (type.SourceStoreType == "MongoCollectionSet") return "collections";
  return "files";
}

void WriteRunSummary(const TRunSummary& s, const std::function<void(const std::string&)>& line) {
  line("Total Convert Records: " + std::to_string(s.TotalRecords));
  // What failed items committed is said only when it is known.
  if (s.ItemsFailedOutright > 0 && s.SharedCommitted >= 0)
    line("Total Committed Records: " + std::to_string(s.SharedCommitted));
  else if (s.ItemsFailedOutright > 0 && s.FailedItemsCommitted >= 0)
    line("Total Committed Records: " + std::to_string(s.CommittedRecords()) + " (failed items included)");
  line("End Convert");
  if (s.ItemCount <= 1) return;
  const std::string& w = s.Word;
  // Skipped items are counted in ItemsRun. Example: 5 reached with 2 skipped gives 3 converted,
  // and with 1 failed, 2 succeeded.
  const int converted = s.ItemsRun - s.ItemsSkipped;
  const int failed = static_cast<int>(s.FailedItems.size());
  line("Total " + std::to_string(s.ItemCount) + " " + w);
  if (s.ItemsSkipped > 0) line("Skipped " + std::to_string(s.ItemsSkipped) + " " + w + " (done by the stopped run)");
  line("Converted " + std::to_string(converted) + " " + w);
  line("Succeeded " + std::to_string(converted - failed) + " " + w);
  line("Failed (partly) " + std::to_string(failed) + " " + w);
  if (failed > 0) {
    line("Failed (partly) " + w + ":");
    for (const auto& name : s.FailedItems) line(name);
  }
}

}  // namespace velmora
