#pragma once
//! The container that receives the items of a set: for tables, a target
//! schema ("DestSchema") with the load type of the whole set ("LoadType":
//! "Replace", "Append" or "Struct Only") and the list of its existing tables.

#include <memory>
#include <string>
#include <vector>

#include "session/models/DestOptions.h"
#include "session/models/ItemMapItem.h"
#include "session/models/TableDestOptions.h"

namespace velmora {

class TDestSetContainOptions : public TDataConvertModel {
 public:
  //! True when the item does not exist in the container yet.
  virtual bool IsNewItem(const std::string& name) const { return false; }
  //! The name with every "\" and "/" replaced by "_".
  virtual std::string MapItemName(const std::string& name) const;
  //! Points the destination model at the item's target and re-reads it.
  virtual void ApplyItem(TDestOptions& dest, const TItemMapItem& item) = 0;
  virtual std::string GetSetCaption() const = 0;
};

class TDestBatchDBOptions : public TDataConvertModel {
 public:
  std::string LoadType = "Replace";  // "Replace", "Append" or "Struct Only"

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  //! Older numbers: "0" reads as "Replace", "1" as "Append".
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;
};

class TSchemaContainOptions : public TDestSetContainOptions {
 public:
  TSchemaContainOptions();
  TDestSchemaOptions& SchemaOptions() { return *Schema_; }
  TDestBatchDBOptions& BatchOptions() { return *Batch_; }
  const std::string& Schema() const { return Schema_->Schema; }
  const std::string& LoadType() const { return Batch_->LoadType; }
  //! Tables that exist in the target schema (Refresh); set directly when no
  //! target side is bound.
  std::vector<std::string> TableNames;

  //! Re-reads TableNames through the bound target side.
  void Refresh() override;
  //! Not one of TableNames (compared without regard to case).
  bool IsNewItem(const std::string& name) const override;
  //! Schema, mapped table name and load type into the table model; clears
  //! its column lists and refreshes it (a new table is left without columns). Throws Exception for a model that is
  //! not a table destination.
  void ApplyItem(TDestOptions& dest, const TItemMapItem& item) override;
  std::string GetSetCaption() const override;

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;

 private:
  std::unique_ptr<TDestSchemaOptions> Schema_;
  std::unique_ptr<TDestBatchDBOptions> Batch_;
};

}  // namespace velmora
