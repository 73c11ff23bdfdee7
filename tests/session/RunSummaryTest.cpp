// The closing lines of a run's log, which a run in one process and a run
// split over processes both write through WriteRunSummary: the committed
// total only when items failed and what they committed is known, the counts
// of a set only for several items.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/RunSummary.h"
#include "session/models/ConvertTypeOptions.h"

namespace velmora {
namespace {

// Collects each line that WriteRunSummary passes to its callback, in the order given.
std::vector<std::string> Lines(const TRunSummary& s) {
  std::vector<std::string> lines;
  WriteRunSummary(s, [&](const std::string& l) { lines.push_back(l); });
  return lines;
}

// Sets only the item count, the items run and the total records; every other field keeps its
// default.
TRunSummary Set(int count, int run, std::int64_t rows) {
  TRunSummary s;
  s.ItemCount = count;
  s.ItemsRun = run;
  s.TotalRecords = rows;
  return s;
}

TEST(RunSummary, Cases) {
  struct Case {
    const char* name;
    TRunSummary summary;
    std::vector<std::string> lines;
    std::int64_t committed;
  };
  // With the failed item's 535 committed rows known, the committed total is 100 + 535 = 635,
  // marked "failed items included". The set counts follow because there are three items.
  TRunSummary failedKnown = Set(3, 3, 100);
  failedKnown.ItemsFailedOutright = 1;
  failedKnown.FailedItemsCommitted = 535;
  failedKnown.FailedItems = {"B"};
  TRunSummary failedUnknown = failedKnown;
  // -1 means the failed item's committed rows are unknown. The committed line is then left out,
  // and CommittedRecords falls back to TotalRecords, 100.
  failedUnknown.FailedItemsCommitted = -1;
  TRunSummary shared = Set(2, 2, 10);
  shared.Word = "files";
  shared.ItemsFailedOutright = 1;
  shared.SharedCommitted = 7;
  // With SharedCommitted 7, the committed line shows 7 without the "failed items included" note,
  // and the 3 is not added. Word makes the lines count "files".
  shared.FailedItemsCommitted = 3;  // the shared target's own count wins
  shared.FailedItems = {"b.csv"};
  TRunSummary resumed = Set(4, 4, 20);
  // Three of the four items are reported as skipped, so Converted is 1. No failed list is printed,
  // because FailedItems is empty.
  resumed.ItemsSkipped = 3;
  TRunSummary partly = Set(3, 2, 60);  // stopped in the second item
  // ItemsFailedOutright stays 0, yet s2 is still counted and listed as failed, and Succeeded is 2
  // − 1.
  partly.FailedItems = {"s2"};
  const std::vector<Case> cases = {
      {"one item", Set(1, 1, 5), {"Total Convert Records: 5", "End Convert"}, 5},
      {"one failed item, committed unknown",
       [] {
         // With ItemCount 1, no set counts are written, even though the item failed.
         TRunSummary s = Set(1, 1, 0);
         s.ItemsFailedOutright = 1;
         s.FailedItemsCommitted = -1;
         s.FailedItems = {"A"};
         return s;
       }(),
       {"Total Convert Records: 0", "End Convert"},
       0},
      {"failed item's committed rows counted",
       failedKnown,
       {"Total Convert Records: 100", "Total Committed Records: 635 (failed items included)", "End Convert",
        "Total 3 tables", "Converted 3 tables", "Succeeded 2 tables", "Failed (partly) 1 tables",
        "Failed (partly) tables:", "B"},
       635},
      {"failed item's committed rows unknown",
       failedUnknown,
       {"Total Convert Records: 100", "End Convert", "Total 3 tables", "Converted 3 tables", "Succeeded 2 tables",
        "Failed (partly) 1 tables", "Failed (partly) tables:", "B"},
       100},
      {"shared target",
       shared,
       {"Total Convert Records: 10", "Total Committed Records: 7", "End Convert", "Total 2 files", "Converted 2 files",
        "Succeeded 1 files", "Failed (partly) 1 files", "Failed (partly) files:", "b.csv"},
       7},
      {"resumed",
       resumed,
       {"Total Convert Records: 20", "End Convert", "Total 4 tables", "Skipped 3 tables (done by the stopped run)",
        "Converted 1 tables", "Succeeded 1 tables", "Failed (partly) 0 tables"},
       20},
      {"stopped",
       partly,
       {"Total Convert Records: 60", "End Convert", "Total 3 tables", "Converted 2 tables", "Succeeded 1 tables",
        "Failed (partly) 1 tables", "Failed (partly) tables:", "s2"},
       60},
  };
  // Each case checks both the emitted lines and CommittedRecords.
  for (const Case& c : cases) {
    EXPECT_EQ(Lines(c.summary), c.lines) << c.name;
    EXPECT_EQ(c.summary.CommittedRecords(), c.committed) << c.name;
  }
}

TEST(RunSummary, UnitWord) {
  struct Case {
    const char* sourceType;
    const char* storeType;
    const char* word;
  };
  // A TableSet source gives "tables" whatever its store type. A Table source takes its word from
  // the store type, and "files" when the store type is empty.
  for (const Case& c : std::vector<Case>{{"TableSet", "", "tables"},
                                         {"Table", "TableSet", "tables"},
                                         {"Table", "MongoCollectionSet", "collections"},
                                         {"Table", "", "files"}}) {
    TConvertTypeOptions type;
    type.SourceType = c.sourceType;
    type.SourceStoreType = c.storeType;
    EXPECT_EQ(RunUnitWord(type), c.word) << c.sourceType << "/" << c.storeType;
  }
}

}  // namespace
}  // namespace velmora
