#include "session/models/ItemMapItem.h"

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "session/models/DataConvertModel.h"

namespace velmora {

std::string TableMapsToText(const std::vector<TItemMapItem>& items) {
  std::vector<std::string> entries;
  for (const TItemMapItem& item : items) {
    // The entry form has no quoting: such a name would read back as other
    // tables than the ones chosen.
    for (const std::string* name : {&item.SourceName, &item.DestName})
      if (name->find_first_of(";|") != std::string::npos)
        throw EInputError("The table name \"" + *name +
                          "\" cannot be kept in the key \"TableMaps\": it holds \";\" or \"|\"");
    entries.push_back(ini::FlagText(item.Selected) + ";" + item.SourceName + ";" + item.DestName);
  }
  return Join(entries, "|");
}

std::vector<TItemMapItem> TableMapsFromText(const std::string& value, const std::string& where) {
  std::vector<TItemMapItem> items;
  std::string text = value;
  if (Trim(text).empty()) return items;
  if (text.find(';') == std::string::npos) text = ReplaceAll(text, "#", ";");
  for (const std::string& entry : Split(text, "|")) {
    std::vector<std::string> parts = Split(entry, ";");
    // More than three parts: a name holding ";" that cannot be told apart
    // from the separators; guessing would copy other tables than those meant.
    if (parts.size() != 3) {
      throw EInputError("Invalid entry \"" + entry + "\" of key \"TableMaps\" " + where +
                        ": expected a flag, the source table and the target table separated by \";\"");
    }
    TItemMapItem item{ini::ParseFlag(parts[0]), parts[1], parts[2]};
    if (item.Selected) items.push_back(item);
  }
  return items;
}

}  // namespace velmora
