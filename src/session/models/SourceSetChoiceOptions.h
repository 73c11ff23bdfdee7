#pragma once
//! Which items of a source set are chosen: for a table set, a schema and the
//! chosen table names ("SelectedItems", older "SelectedTables", "Tables",
//! "Collections", "TableMaps").

#include <memory>
#include <string>
#include <vector>

#include "session/models/SourceOptions.h"
#include "session/models/TableSourceOptions.h"

namespace velmora {

class TSourceSetChoiceOptions : public TDataConvertModel {
 public:
  virtual int GetItemCount() const = 0;
  //! The i-th chosen item; throws Exception when i is out of range.
  virtual std::string GetItem(int i) const = 0;
  virtual int IndexOfItem(const std::string& name) const = 0;
  virtual std::vector<std::string> GetItems() const = 0;
  //! Points the single-source model at the i-th chosen item.
  virtual void ApplyItem(TSourceOptions& source, int i) = 0;
  //! The set's caption: its schema, or the database name when that is empty.
  virtual std::string GetSetCaption() const = 0;
  //! The name a target item gets from a source item's name (unchanged here).
  virtual std::string MapItemName(const std::string& name) const { return name; }
};

class TSourceItemsOptions : public TDataConvertModel {
 public:
  std::vector<std::string> Items;

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;
};

class TSchemaChoiceOptions : public TSourceSetChoiceOptions {
 public:
  TSchemaChoiceOptions();
  TSourceSchemaOptions& SchemaOptions() { return *Schema_; }
  TSourceItemsOptions& ItemsOptions() { return *Items_; }
  const std::string& Schema() const { return Schema_->Schema; }

  int GetItemCount() const override { return static_cast<int>(Items_->Items.size()); }
  std::string GetItem(int i) const override;
  int IndexOfItem(const std::string& name) const override;
  std::vector<std::string> GetItems() const override { return Items_->Items; }
  //! Sets the table model's schema to the chosen schema and its table to the
  //! i-th chosen table; throws Exception for a model that is not a table source.
  void ApplyItem(TSourceOptions& source, int i) override;
  std::string GetSetCaption() const override;

  void Refresh() override { Schema_->Refresh(); }
  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;

 private:
  std::unique_ptr<TSourceSchemaOptions> Schema_;
  std::unique_ptr<TSourceItemsOptions> Items_;
};

}  // namespace velmora
