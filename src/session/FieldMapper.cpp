/*
 * Builds, checks and applies the column mapping of one table. AutoMap makes one row per source
 * column and guesses each target, and FromMappingText loads stored rows instead. Check reports the
 * first problem in a fixed order. ApplyTo rewrites the source and destination models from the
 * included rows, in row order.
 */
#include "session/FieldMapper.h"

namespace velmora {

namespace {
// The target column matching a name without regard to case, as the list
// writes it; empty when none does.
std::string FindTarget(const std::vector<std::string>& targets, const std::string& name) {
  // The first case-blind match in list order wins, and the result keeps the target list's own
  // spelling.
  for (const std::string& t : targets) {
    if (SameText(t, name)) return t;
  }
  return {};
}
}  // namespace

TFieldMapper TFieldMapper::AutoMap(const std::vector<std::string>& sourceColumns,
                                   const std::vector<std::string>& targetColumns,
                                   const std::vector<std::vector<std::string>>& sampleRows,
                                   const TFormatProposer& proposer) {
  TFieldMapper mapper;
  mapper.TargetColumns = targetColumns;
  for (const std::string& name : sourceColumns) mapper.Rows.push_back({true, name, "", "", "NULL", false});
  // With no targets, every row stays included with an empty target.
  if (targetColumns.empty() || mapper.Rows.empty()) return mapper;
  for (std::size_t i = 0; i < mapper.Rows.size(); ++i) {
    TFieldMapRow& row = mapper.Rows[i];
    row.Format.clear();
    row.NullIf = "NULL";
    std::string name = Trim(row.Source);
    row.Target = FindTarget(targetColumns, name);
    if (row.Target.empty()) {
      // Second try: "Order.Date" becomes "Order_Date", with every ".", ":" and "\" replaced.
      std::string alt = ReplaceAll(ReplaceAll(ReplaceAll(name, ".", "_"), ":", "_"), "\\", "_");
      row.Target = FindTarget(targetColumns, alt);
    }
    // The positional fallback needs equal counts: with sources a,b and targets x,y, an unmatched
    // row 1 takes y. This can give two rows one target, which Check reports.
    if (row.Target.empty() && targetColumns.size() == mapper.Rows.size()) row.Target = targetColumns[i];
    if (!row.Target.empty() && proposer) {
      std::vector<std::string> samples;
      // Samples are taken by row index, so each sample row must list values in source-column
      // order; shorter sample rows just add fewer values.
      for (const auto& sample : sampleRows) {
        if (i < sample.size()) samples.push_back(sample[i]);
      }
      row.Format = proposer(row.Target, samples);
    }
  }
  return mapper;
}

TFieldMapper TFieldMapper::FromMappingText(const std::string& text, const std::vector<std::string>& targetColumns) {
  TFieldMapper mapper;
  mapper.TargetColumns = targetColumns;
  mapper.Rows = FieldMapRowsFromText(text);
  return mapper;
}

std::optional<TFieldMapProblem> TFieldMapper::Check(bool mapColumns, const std::string& updateKey,
                                                    bool allowEmptyTargets) const {
  if (!mapColumns) return std::nullopt;
  int first = -1;
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    if (Rows[i].Included) {
      first = static_cast<int>(i);
      break;
    }
  }
  // Reported at row 0 whatever the row count.
  if (first < 0) return TFieldMapProblem{0, "please select table fields."};
  if (!allowEmptyTargets) {
    for (std::size_t i = 0; i < Rows.size(); ++i) {
      if (Rows[i].Included && Rows[i].Target.empty()) {
        return TFieldMapProblem{static_cast<int>(i), "please config field #" + std::to_string(i + 1)};
      }
    }
  }
  // Targets are compared exactly here, unlike AutoMap's case-blind match; of two clashing rows the
  // later one is reported.
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    if (!Rows[i].Included || Rows[i].Target.empty()) continue;
    for (std::size_t j = i + 1; j < Rows.size(); ++j) {
      if (Rows[j].Included && Rows[j].Target == Rows[i].Target) {
        return TFieldMapProblem{static_cast<int>(j), "field #" + std::to_string(j + 1) + " should not same as field #" +
                                                         std::to_string(i + 1) + " please change it."};
      }
    }
  }
  if (!updateKey.empty()) {
    bool found = false;
    // The key must equal an included row's target exactly; the problem points at the first
    // included row.
    for (const TFieldMapRow& row : Rows) found = found || (row.Included && row.Target == updateKey);
    if (!found) return TFieldMapProblem{first, "Please check Update Key: " + updateKey};
  }
  return std::nullopt;
}

void TFieldMapper::ApplyTo(TSourceOptions& source, TDestOptions& dest, bool mapColumns) const {
  if (!mapColumns) {
    source.MapColumns = false;
    return;
  }
  source.MapColumns = true;
  // Both models are cleared before refilling, so no entry of an earlier mapping survives. The row
  // index is passed as the column index, so skipped rows keep later columns in place.
  source.ClearSelection();
  dest.ClearFields();
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    const TFieldMapRow& row = Rows[i];
    if (!row.Included) continue;
    source.ChooseColumn(static_cast<int>(i), row.Source);
    dest.AddDestItem({row.Target, row.Format, row.NullIf, row.Flag});
  }
}

}  // namespace velmora
