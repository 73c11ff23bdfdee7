/*
 * Keeps a source item's column choice consistent with the source as it is now. Refresh reads the
 * column names and a sample through the bound side. Prepare then drops positions beyond those
 * columns, checks the remaining positions against the saved names, chooses every column when
 * nothing is chosen, and has the kind-specific model describe the choice. The choice is saved as
 * 1-based positions and as names, each joined with "|", and loading either one forgets
 * AllChosenFor.
 */
#include "session/models/SourceOptions.h"

#include "base/Exception.h"
#include "base/Log.h"

namespace velmora {

namespace {
std::string QuoteForMessage(const std::string& s) { return "\"" + s + "\""; }
}  // namespace

void TSourceOptions::ClearSelection() {
  SelectedColumnIndexes.clear();
  SelectedColumnNames.clear();
  // AllChosenFor goes with the choice it describes, so forgetting the choice forgets it too.
  AllChosenFor.clear();
}

void TSourceOptions::ChooseColumn(int index, const std::string& name) {
  SelectedColumnIndexes.push_back(index);
  SelectedColumnNames.push_back(name);
}

void TSourceOptions::ChooseAll() {
  ClearSelection();
  // ClearSelection runs first, so ChooseAll also empties AllChosenFor, and Prepare sets it again
  // afterwards.
  for (std::size_t i = 0; i < OriginColumnNames.size(); ++i) ChooseColumn(static_cast<int>(i), OriginColumnNames[i]);
}

std::vector<std::string> TSourceOptions::GetSelectedColumnNames() const {
  std::vector<std::string> names;
  for (int index : SelectedColumnIndexes) {
    names.push_back(index >= 0 && static_cast<std::size_t>(index) < OriginColumnNames.size() ? OriginColumnNames[index]
                                                                                             : std::string());
  }
  return names;
}

void TSourceOptions::DropInvalidSelection() {
  for (int index : SelectedColumnIndexes) {
    if (index < 0 || static_cast<std::size_t>(index) >= OriginColumnNames.size()) {
      TLog::Logger().Debug("TSourceOptions.DropInvalidSelection: column index " + std::to_string(index + 1) +
                           " is beyond the " + std::to_string(OriginColumnNames.size()) + " columns of " +
                           GetItemCaption());
      // One bad position discards the whole choice, and Prepare then falls back to all columns.
      ClearSelection();
      return;
    }
  }
}

void TSourceOptions::ResolveSelection() {
  if (SelectedColumnNames.empty()) return;  // older files chose by position only
  if (SelectedColumnIndexes.empty()) {
    // Names without positions (older "unload" files): find them by name.
    for (const std::string& name : SelectedColumnNames) {
      int index = IndexOfColumn(name);
      if (index < 0) {
        throw Exception("The chosen column " + QuoteForMessage(name) + " is not a column of " + GetItemCaption() +
                        " any more; its columns are: " + Join(OriginColumnNames, ", "));
      }
      SelectedColumnIndexes.push_back(index);
    }
    return;
  }
  std::vector<std::string> mismatches;
  // Unequal counts are reported as one mismatch, and positions are only compared to names when the
  // two lists pair up.
  if (SelectedColumnNames.size() != SelectedColumnIndexes.size()) {
    mismatches.push_back(std::to_string(SelectedColumnIndexes.size()) + " positions were saved for " +
                         std::to_string(SelectedColumnNames.size()) + " names (" + Join(SelectedColumnNames, ", ") +
                         ")");
  } else {
    for (std::size_t k = 0; k < SelectedColumnIndexes.size(); ++k) {
      int index = SelectedColumnIndexes[k];
      // Within Prepare, DropInvalidSelection has already cleared the choice if any index fell
      // outside OriginColumnNames.
      const std::string& actual = OriginColumnNames[index];
      if (actual != SelectedColumnNames[k]) {
        // Example: a saved position 2 with the name "Title", where the source now has "Name",
        // gives: column 2 is "Name", the session chose "Title".
        mismatches.push_back("column " + std::to_string(index + 1) + " is " + QuoteForMessage(actual) +
                             (AllChosenFor.empty() ? ", the session chose " : ", there ") +
                             QuoteForMessage(SelectedColumnNames[k]));
      }
    }
  }
  // AllChosenFor differing from this caption means the choice was filled from an earlier item of
  // the set. The mismatch is then explained as that item's columns differing from this one's.
  if (!mismatches.empty() && !AllChosenFor.empty() && AllChosenFor != GetItemCaption()) {
    // The session chose no columns: the first table's, all of them, are
    // written for every table of the set, by position.
    throw Exception("The columns of " + GetItemCaption() + " are not those of " + AllChosenFor +
                    ", whose columns the rows of the set are written to in their order: " + Join(mismatches, "; ") +
                    ". Give the tables the same columns in the same order, or choose the columns in the session.");
  }
  if (!mismatches.empty()) {
    throw Exception("The columns of " + GetItemCaption() + " changed since the session was saved: " +
                    Join(mismatches, "; ") + ". Choose the columns again and save the session.");
  }
}

int TSourceOptions::IndexOfColumn(const std::string& name) const {
  for (std::size_t i = 0; i < OriginColumnNames.size(); ++i) {
    if (OriginColumnNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

TDatabaseSide& TSourceOptions::RequireSource() const {
  TDatabaseSide* side = SourceSide();
  if (!side) throw Exception("No source database is connected (" + GetItemCaption() + ")");
  return *side;
}

void TSourceOptions::Refresh() {
  OriginColumnNames.clear();
  SampleRows.clear();
  TableStruct.clear();
  TDatabaseSide* side = SourceSide();
  if (!side || !IsDefined()) return;
  TRowSample sample = side->ReadSample(BuildSampleSql(), kSampleRowCount);
  OriginColumnNames = std::move(sample.ColumnNames);
  for (auto& row : sample.Rows) {
    // The sample is capped here even if the side returns more rows.
    if (SampleRows.size() >= static_cast<std::size_t>(kSampleRowCount)) break;
    SampleRows.push_back(std::move(row));
  }
}

void TSourceOptions::Prepare() {
  // This is checked first so that a missing side throws here; Refresh alone would just leave the
  // columns empty.
  RequireSource();
  BeforePrepare();
  Refresh();
  DropInvalidSelection();
  ResolveSelection();
  if (SelectedColumnIndexes.empty()) {
    ChooseAll();
    // The caption is remembered so that later items of the set, which keep this choice, are
    // checked against this item's columns.
    AllChosenFor = GetItemCaption();
  }
  FillTableStruct();
}

void TSourceOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  std::vector<std::string> positions;
  // Positions are saved 1-based, so indexes 0 and 2 are written as "1|3".
  for (int index : SelectedColumnIndexes) positions.push_back(std::to_string(index + 1));
  ini::WriteText(file, section, "Columns", Join(positions, "|"));
  ini::WriteText(file, section, "SelectedColumnNames", Join(SelectedColumnNames, "|"));
  file.WriteBool(section, "MapColumns", MapColumns);
}

void TSourceOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  MapColumns = file.ReadBool(section, "MapColumns", false);
  std::string columns = file.ReadString(section, "Columns");
  if (!columns.empty()) {
    std::vector<int> indexes;
    for (const std::string& part : Split(columns, "|")) {
      long long value = 0;
      // Each part must be a whole number from 1 to 1000000; "0", "-1" or "x" throws EInputError
      // quoting the whole value.
      if (!TryParseInteger(Trim(part), value) || value < 1 || value > 1000000) {
        throw EInputError("Invalid value \"" + columns + "\" of key \"Columns\" in section [" + section +
                          "] of file \"" + file.FileName() + "\": \"" + part + "\" is not a column number");
      }
      indexes.push_back(static_cast<int>(value - 1));
    }
    SelectedColumnIndexes = std::move(indexes);
    // A choice read from the file is the session's own, not one made by a run.
    AllChosenFor.clear();
  }
  std::string names = file.ReadString(section, "SelectedColumnNames");
  if (!names.empty()) {
    SelectedColumnNames = Split(names, "|");
    AllChosenFor.clear();
  }
}

bool TSourceOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  return SelectedColumnIndexes == o.SelectedColumnIndexes && SelectedColumnNames == o.SelectedColumnNames &&
         MapColumns == o.MapColumns;
}

}  // namespace velmora
