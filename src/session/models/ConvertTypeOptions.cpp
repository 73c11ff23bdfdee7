/*
 * Works out what kind of conversion a session is, either from a type name or from a session file,
 * and stores it under four keys. A name is split at its first "To" into a source part and a
 * destination part; a part containing "Set" is a set side. The IsOneToOne, IsNToOne and IsNToN
 * tests are built on that split. A file's main section can be found two ways: GetSessionSection
 * searches the raw text, and MainSectionOf asks the INI reader. FromSessionFile uses
 * MainSectionOf.
 */
#include "session/models/ConvertTypeOptions.h"

#include <fstream>
#include <sstream>

namespace velmora {

namespace {
void SplitParts(const std::string& name, std::string& source, std::string& dest) {
  // Only the first "To" counts: "TableSetToTableSet" gives "TableSet" and "TableSet". A name
  // without "To" clears both parts.
  auto at = name.find("To");
  if (at == std::string::npos) {
    source.clear();
    dest.clear();
    return;
  }
  source = name.substr(0, at);
  dest = name.substr(at + 2);
}
}  // namespace

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::FromConvertType(const std::string& name) {
  auto result = std::make_unique<TConvertTypeOptions>();
  result->ConvertType = name;
  SplitParts(name, result->SourceType, result->DestType);
  return result;
}

std::string TConvertTypeOptions::GetSessionSection(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file gives the same empty result as a file that names no section.
  if (!in) return {};
  std::stringstream buffer;
  buffer << in.rdbuf();
  // Lower-casing lets "[LOAD]" match. When a file holds several of these names, the order of
  // kSections decides, so "[load]" wins over "[import]" wherever each one appears.
  std::string text = LowerCase(buffer.str());
  static const std::pair<const char*, const char*> kSections[] = {{"[load]", "Load"},
                                                                  {"[unload]", "Unload"},
                                                                  {"[import]", "Import"},
                                                                  {"[export]", "Export"},
                                                                  {"[convert]", "Convert"}};
  for (const auto& [needle, section] : kSections) {
    if (text.find(needle) != std::string::npos) return section;
  }
  return {};
}

std::string TConvertTypeOptions::MainSectionOf(const TMyIniFile& file) {
  // The sections the INI reader really finds, in the order of preference of
  // the text search: a name inside a value ("select [Load] ...") is no
  // section, and a header the text search misses ("[ Load ]") is one.
  for (const char* name : {"Load", "Unload", "Import", "Export", "Convert"}) {
    if (file.SectionExists(name)) return name;
  }
  return {};
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::FromSessionFile(const std::string& path) {
  TMyIniFile file(path);
  std::string section = MainSectionOf(file);
  if (section.empty()) return nullptr;
  auto result = std::make_unique<TConvertTypeOptions>();
  result->LoadFromFile(file, section);
  // A section without SourceType or DestType gives null, even when its ConvertType could supply
  // them; Clone, by contrast, recomputes them.
  if (result->SourceType.empty() || result->DestType.empty()) return nullptr;
  return result;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::Clone() const {
  auto result = std::make_unique<TConvertTypeOptions>(*this);
  // SplitParts rewrites both parts. For example, with ConvertType "TableToTable", SourceType ""
  // and DestType "X", the clone gets "Table" for both.
  if (result->SourceType.empty() || result->DestType.empty()) {
    SplitParts(ConvertType, result->SourceType, result->DestType);
  }
  return result;
}

std::string TConvertTypeOptions::Describe() const {
  return "ConvertType: " + ConvertType + ", SourceType: " + SourceType + ", DestType: " + DestType +
         ", SourceStoreType: " + SourceStoreType;
}

// An empty part counts as a single side. A single source with a set destination makes all three
// tests false.
bool TConvertTypeOptions::IsOneToOne() const { return !IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsNToOne() const { return IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsNToN() const { return IsSetType(SourceType) && IsSetType(DestType); }

std::string TConvertTypeOptions::ItemTypeOf(const std::string& part) {
  auto at = part.find("Set");
  // The text before the first "Set" is kept: "TableSet" gives "Table".
  return at == std::string::npos ? part : part.substr(0, at);
}

std::string TConvertTypeOptions::PluralNounOf(const std::string& part) {
  if (part == "TableSet") return "tables";
  // The general rule only appends "s" to the lower-cased item type: "Table" gives "tables".
  return LowerCase(ItemTypeOf(part)) + "s";
}

void TConvertTypeOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  // WriteText refuses a value holding a raw line break with EInputError, which stops the save.
  ini::WriteText(file, section, "ConvertType", ConvertType);
  ini::WriteText(file, section, "SourceType", SourceType);
  ini::WriteText(file, section, "DestType", DestType);
  ini::WriteText(file, section, "SourceStoreType", SourceStoreType);
}

void TConvertTypeOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  // Missing keys read as empty strings. The parts are read as stored and are not recomputed from
  // ConvertType.
  ConvertType = file.ReadString(section, "ConvertType");
  SourceType = file.ReadString(section, "SourceType");
  DestType = file.ReadString(section, "DestType");
  SourceStoreType = file.ReadString(section, "SourceStoreType");
}

bool TConvertTypeOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  return ConvertType == o.ConvertType && SourceType == o.SourceType && DestType == o.DestType &&
         SourceStoreType == o.SourceStoreType;
}

}  // namespace velmora
