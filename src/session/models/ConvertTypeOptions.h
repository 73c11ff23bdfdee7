#pragma once
//! What kind of conversion a session is: "TableToTable", "QueryToTable",
//! "TableSetToTable" or "TableSetToTableSet", split into its source and
//! destination parts. A part holding "Set" is a set side (several tables).

#include <memory>
#include <string>

#include "session/models/DataConvertModel.h"

namespace velmora {

class TConvertTypeOptions : public TDataConvertModel {
 public:
  std::string ConvertType;
  std::string SourceType;       // before "To": "Table", "Query", "TableSet"
  std::string DestType;         // after "To": "Table", "TableSet"
  std::string SourceStoreType;  // kept as read; empty in this system

  //! A model for the type name: the parts before and after the first "To".
  static std::unique_ptr<TConvertTypeOptions> FromConvertType(const std::string& name);
  //! The model read from the file's main section (MainSectionOf), or null
  //! when the file has none or the section names no source or destination type.
  static std::unique_ptr<TConvertTypeOptions> FromSessionFile(const std::string& path);
  //! "Load", "Unload", "Import", "Export" or "Convert": the first whose
  //! bracketed lower-case name occurs anywhere in the lower-cased file text;
  //! empty when none does or the file cannot be read.
  static std::string GetSessionSection(const std::string& path);
  //! The main section the loader reads: the first of "Load", "Unload",
  //! "Import", "Export" and "Convert" that the file has as a section; empty
  //! when it has none of them.
  static std::string MainSectionOf(const TMyIniFile& file);

  //! A copy; an empty part is recomputed from ConvertType.
  std::unique_ptr<TConvertTypeOptions> Clone() const;
  //! "ConvertType: %s, SourceType: %s, DestType: %s, SourceStoreType: %s".
  std::string Describe() const;

  bool IsOneToOne() const;
  bool IsNToOne() const;
  bool IsNToN() const;
  static bool IsSetType(const std::string& part) { return part.find("Set") != std::string::npos; }
  //! The item type of a set side: the text before "Set" ("TableSet" gives
  //! "Table"); a single side is its own item type.
  static std::string ItemTypeOf(const std::string& part);
  //! The plural noun of a set side's items: "tables" for "TableSet".
  static std::string PluralNounOf(const std::string& part);

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;
};

}  // namespace velmora
