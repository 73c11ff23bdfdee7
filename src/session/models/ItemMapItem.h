#pragma once
//! One table pair of a set copied into a schema, and the "TableMaps" text
//! that stores the pairs: entries joined by "|", each the flag ("-1"
//! selected, "0" not) + ";" + source name + ";" + target name.

#include <string>
#include <vector>

namespace velmora {

struct TItemMapItem {
  bool Selected = true;
  std::string SourceName;
  std::string DestName;  // "To Be Created" (any case): a new table named like the source
  bool operator==(const TItemMapItem&) const = default;
};

//! The target name that asks for a new table named like the source.
inline constexpr const char* kToBeCreated = "To Be Created";

//! The "TableMaps" text of the entries (selected or not).
std::string TableMapsToText(const std::vector<TItemMapItem>& items);
//! Reads "TableMaps": without any ";" every "#" stands for ";" (older files);
//! only selected entries are kept; an empty value gives none. Throws
//! EInputError "Invalid entry \"<e>\" of key \"TableMaps\" ..." for an
//! entry without flag, source and target; where names the file and section.
std::vector<TItemMapItem> TableMapsFromText(const std::string& value, const std::string& where);

}  // namespace velmora
