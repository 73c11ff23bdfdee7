/*
 * Builds the column map of an item that stores none. The target table's column names and the
 * source's origin column names go to TFieldMapper::AutoMap, and rows outside the chosen indexes
 * are switched off. The mapper's own check runs before the update-key and shared-writer rules.
 * Each failure throws an Exception that names source, target and column and asks for a saved map.
 * On success the included rows become parallel lists of source positions and target names.
 */
#include "session/AutoColumnMap.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "session/FieldMapper.h"

namespace velmora {

namespace {
std::string Quoted(const std::string& name) { return "\"" + name + "\""; }
bool HasName(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}
}  // namespace

TAutoColumnMap MapColumnsAutomatically(const TSourceOptions& source, const TTableDestOptions& dest,
                                       const std::vector<std::string>* keptWriterColumns) {
  std::vector<std::string> targets;
  for (const TColumnInfo& c : dest.TableColumns()) targets.push_back(c.Name);
  TFieldMapper mapper = TFieldMapper::AutoMap(source.OriginColumnNames, targets);
  // Only the chosen columns are written; the others keep their rows (and
  // numbers) so that the messages count the source's columns.
  if (!source.SelectedColumnIndexes.empty()) {
    // Row i stands for source column i, so a row stays included only when i appears in
    // SelectedColumnIndexes. With nothing chosen, every row keeps the Included value AutoMap gave
    // it.
    for (std::size_t i = 0; i < mapper.Rows.size(); ++i) {
      const bool chosen = std::find(source.SelectedColumnIndexes.begin(), source.SelectedColumnIndexes.end(),
                                    static_cast<int>(i)) != source.SelectedColumnIndexes.end();
      mapper.Rows[i].Included = chosen;
    }
  }
  const std::string context = "No column map is stored for " + source.GetItemCaption() + " into " +
                              dest.GetItemCaption() + ", and its columns do not match by name or position";
  // A reported Row picks the detail text: an empty Target means that source column found no match,
  // and a set Target means it collides with an earlier row. A Row outside the rows leaves only the
  // check's own message after the context.
  if (std::optional<TFieldMapProblem> problem = mapper.Check(true)) {
    std::string detail;
    if (problem->Row >= 0 && static_cast<std::size_t>(problem->Row) < mapper.Rows.size()) {
      const TFieldMapRow& row = mapper.Rows[static_cast<std::size_t>(problem->Row)];
      detail = row.Target.empty() ? ": the source column " + Quoted(row.Source) + " has no target column (" +
                                        std::to_string(mapper.Rows.size()) + " source columns, " +
                                        std::to_string(targets.size()) + " target columns)"
                                  : ": the source column " + Quoted(row.Source) + " goes to " + Quoted(row.Target) +
                                        " as an earlier one does";
    }
    throw Exception(context + detail + ". Map the columns and save the session.\r\n" + problem->Message);
  }
  // The run matches key columns without regard to case (as statements do),
  // so the key is looked for the same way here.
  const TDestTableOptions& table = dest.TableOptions();
  if (table.UsesUpdateKey()) {
    // Empty parts are skipped, so "id,,code" checks id and code. A part counts only when an
    // included row writes it, with case ignored.
    for (const std::string& part : Split(table.UpdateKey, ",")) {
      const std::string key = Trim(part);
      if (key.empty()) continue;
      const bool written = std::any_of(mapper.Rows.begin(), mapper.Rows.end(), [&](const TFieldMapRow& row) {
        return row.Included && SameText(row.Target, key);
      });
      if (!written) {
        throw Exception("No column map is stored for " + source.GetItemCaption() + " into " + dest.GetItemCaption() +
                        ", and no source column goes to its key column " + Quoted(key) +
                        ". Map the columns and save the session.\r\nPlease check Update Key: " + table.UpdateKey);
      }
    }
  }

  TAutoColumnMap map;
  // Without a kept writer the map follows source order: rows 0 and 2 included give SourceIndexes
  // {0, 2} and their two targets.
  if (!keptWriterColumns) {
    for (std::size_t i = 0; i < mapper.Rows.size(); ++i) {
      if (!mapper.Rows[i].Included) continue;
      map.SourceIndexes.push_back(static_cast<int>(i));
      map.Targets.push_back(mapper.Rows[i].Target);
    }
    return map;
  }
  // Several tables into one: the writer of the first table writes its
  // columns in its order; this table must fill exactly those.
  const std::string keptContext = "The target columns of " + dest.GetItemCaption() + " were chosen by the first " +
                                  "table of the session (" + Join(*keptWriterColumns, ", ") + "), and " +
                                  source.GetItemCaption();
  // The kept writer's columns set the order. For each one, the first included row whose target
  // matches (case ignored) supplies the source position, and the writer's own spelling is kept as
  // the target.
  for (const std::string& column : *keptWriterColumns) {
    auto row = std::find_if(mapper.Rows.begin(), mapper.Rows.end(),
                            [&](const TFieldMapRow& r) { return r.Included && SameText(r.Target, column); });
    if (row == mapper.Rows.end())
      throw Exception(keptContext + " has no column for " + Quoted(column) + ". Map the columns and save the session.");
    map.SourceIndexes.push_back(static_cast<int>(row - mapper.Rows.begin()));
    map.Targets.push_back(column);
  }
  // Any included row whose target the writer lacks is refused, so the map writes exactly the
  // writer's columns and nothing more.
  for (const TFieldMapRow& row : mapper.Rows) {
    if (row.Included && !HasName(*keptWriterColumns, row.Target))
      throw Exception(keptContext + " also has the column " + Quoted(row.Source) + " for " + Quoted(row.Target) +
                      ". Map the columns and save the session.");
  }
  return map;
}

}  // namespace velmora
