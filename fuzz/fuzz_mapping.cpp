// The mapping texts of a session: "TableMaps" table pairs, column-mapping
// rows (one per "FieldsMaps" item), the "FieldsMaps" and "SelectedItems"
// lists and "DestFields" entries. A text either reads or is refused with an
// EInputError; what reads is written back and reads the same.
//
// Input: one byte choosing the form, then the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "base/Exception.h"
#include "base/MyIniFile.h"
#include "base/TextUtils.h"
#include "session/FieldsMapStringTranslator.h"
#include "session/models/DataConvertModel.h"
#include "session/models/ItemMapColumnOptions.h"
#include "session/models/ItemMapItem.h"
#include "session/models/TableDestOptions.h"
#include "session/models/TableSourceOptions.h"

using namespace velmora;
using velmora::fuzz::Show;

namespace {

// Names compared as the readers hand them on: the edge of a whole text loses
// its blanks, so a name that ends a text may read back trimmed.
bool SameItems(const std::vector<TItemMapItem>& a, const std::vector<TItemMapItem>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Selected != b[i].Selected || Trim(a[i].SourceName) != Trim(b[i].SourceName) ||
        Trim(a[i].DestName) != Trim(b[i].DestName))
      return false;
  }
  return true;
}

bool SameRows(const std::vector<TFieldMapRow>& a, const std::vector<TFieldMapRow>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Included != b[i].Included || Trim(a[i].Source) != Trim(b[i].Source) ||
        Trim(a[i].Target) != Trim(b[i].Target) || Trim(a[i].Format) != Trim(b[i].Format) || a[i].Flag != b[i].Flag)
      return false;
  }
  return true;
}

void TableMaps(const std::string& text) {
  std::vector<TItemMapItem> items;
  try {
    items = TableMapsFromText(text, "in the fuzz input");
  } catch (const EInputError&) {
    return;
  }
  std::vector<TItemMapItem> back = TableMapsFromText(TableMapsToText(items), "in the written text");
  FUZZ_CHECK(SameItems(items, back), Show(text) + " -> " + Show(TableMapsToText(items)));
}

void FieldMapRows(const std::string& text) {
  std::vector<TFieldMapRow> rows;
  try {
    rows = FieldMapRowsFromText(text);
  } catch (const EInputError&) {
    return;
  }
  std::vector<TFieldMapRow> back = FieldMapRowsFromText(FieldMapRowsToText(rows));
  FUZZ_CHECK(SameRows(rows, back), Show(text) + " -> " + Show(FieldMapRowsToText(rows)));

  // The same text through the source and destination models.
  TTableSourceOptions source;
  TTableDestOptions dest;
  for (const TFieldMapRow& row : rows) source.OriginColumnNames.push_back(row.Source);
  TFieldsMapStringTranslator translator(source, dest);
  translator.FromMappingText(text);
  std::vector<TFieldMapRow> viaModels = FieldMapRowsFromText(translator.ToMappingText());
  FUZZ_CHECK(viaModels.size() == rows.size(), Show(text));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    FUZZ_CHECK(viaModels[i].Included == rows[i].Included, Show(text) + " row " + std::to_string(i + 1));
    if (rows[i].Included)
      FUZZ_CHECK(Trim(viaModels[i].Target) == Trim(rows[i].Target), Show(text) + " row " + std::to_string(i + 1));
  }
}

void Lists(const std::string& text) {
  // The list-to-text form reads back item for item.
  std::vector<std::string> items = fuzz::SplitInput(text, '\n');
  std::vector<std::string> back = TextToList(ListToText(items));
  FUZZ_CHECK(back == items, Show(text) + " -> " + Show(ListToText(items)));
  // "FieldsMaps" reads the same form, apart from blanks inside items.
  (void)ini::SplitQuotedCommas(text);
  (void)TextToList(text);
}

// A key's value in a session file section, loaded by the model that owns it
// and saved into a second file that must load the same.
void ThroughIni(const std::string& key, const std::string& value, bool destFields) {
  std::string line = value;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  const std::string in = fuzz::ScratchFile("map.ini");
  const std::string out = fuzz::ScratchFile("map-out.ini");
  fuzz::WriteBytes(in, "[Load]\n" + key + "=" + line + "\n");
  std::filesystem::remove(out);
  TMyIniFile file(in);
  TMyIniFile copy(out);
  if (destFields) {
    TTableDestOptions dest, back;
    try {
      dest.LoadFromFile(file, "Load");
    } catch (const EInputError&) {
      return;
    }
    dest.SaveToFile(copy, "Load");
    copy.Reload();
    try {
      back.LoadFromFile(copy, "Load");
    } catch (const Exception& e) {
      fuzz::Fail("saved DestFields load again", Show(line) + ": " + e.what());
    }
    // Formats and NULL markers are kept per target column: a column listed
    // twice keeps one of each, so only distinct lists must read back equal.
    std::vector<std::string> names = dest.DestFieldNames;
    std::sort(names.begin(), names.end());
    if (std::adjacent_find(names.begin(), names.end()) != names.end()) return;
    // Entries are split with their edges trimmed, so a NULL marker's
    // trailing blanks do not survive; everything else reads back as it was.
    bool same = back.DestFieldNames.size() == dest.DestFieldNames.size();
    for (std::size_t i = 0; same && i < dest.DestFieldNames.size(); ++i) {
      int k = static_cast<int>(i);
      same = Trim(back.DestFieldNames[i]) == Trim(dest.DestFieldNames[i]) &&
             Trim(back.GetDateFormat(k)) == Trim(dest.GetDateFormat(k)) &&
             Trim(back.GetNullIf(k)) == Trim(dest.GetNullIf(k));
    }
    FUZZ_CHECK(same, Show(line) + " -> " + Show(copy.ReadString("Load", "DestFields")));
    return;
  }
  std::vector<TItemMapItem> items, itemsBack;
  TTableItemMapDestColumnOptions columns, back;
  columns.SetItems(&items);
  back.SetItems(&itemsBack);
  try {
    columns.LoadFromFile(file, "Load");
  } catch (const EInputError&) {
    return;
  }
  columns.SaveToFile(copy, "Load");
  copy.Reload();
  try {
    back.LoadFromFile(copy, "Load");
  } catch (const Exception& e) {
    fuzz::Fail("saved FieldsMaps/TableMaps load again", Show(line) + ": " + e.what());
  }
  FUZZ_CHECK(back.Equals(columns), Show(line) + " -> " + Show(copy.ReadString("Load", "FieldsMaps")));
  FUZZ_CHECK(SameItems(items, itemsBack), Show(line) + " -> " + Show(copy.ReadString("Load", "TableMaps")));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return -1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 6) {
    case 0:
      TableMaps(text);
      break;
    case 1:
      FieldMapRows(text);
      break;
    case 2:
      Lists(text);
      break;
    case 3:
      ThroughIni("DestFields", text, true);
      break;
    case 4:
      ThroughIni("FieldsMaps", text, false);
      break;
    case 5:
      ThroughIni("TableMaps", text, false);
      break;
  }
  return 0;
}
