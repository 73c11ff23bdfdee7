#pragma once
//! A table of the source database as the source of a conversion, with its
//! two sub-models: the schema ("SourceSchema", older "Schema"; with the
//! show-views flag) and the table ("SourceTable", older "Table").

#include <memory>
#include <string>
#include <vector>

#include "session/models/SourceOptions.h"

namespace velmora {

class TSourceSchemaOptions : public TDataConvertModel {
 public:
  //! Starts at the bound source side's current schema (empty when unbound).
  TSourceSchemaOptions();
  std::string Schema;
  bool ShowViews = false;
  std::vector<std::string> TableNames;  // the schema's tables (and views), re-read after every load

  //! Re-reads TableNames through the bound source side (nothing when unbound).
  void Refresh() override;
  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;
};

class TSourceTableOptions : public TDataConvertModel {
 public:
  std::string Table;
  std::string Schema;      // copied from the sibling schema model; not saved here
  bool ShowViews = false;  // copied from the sibling schema model; not saved here

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;
};

class TTableSourceOptions : public TSourceOptions {
 public:
  TTableSourceOptions();
  TSourceSchemaOptions& SchemaOptions() { return *Schema_; }
  TSourceTableOptions& TableOptions() { return *Table_; }
  const std::string& Schema() const { return Schema_->Schema; }
  const std::string& Table() const { return Table_->Table; }
  //! Sets the schema in both sub-models.
  void SetSchema(const std::string& schema);

  //! Quoted schema + "." + quoted table, or the quoted table when the schema is empty.
  std::string QualifiedTableName() const;
  //! "select " + the chosen columns quoted and joined by "," + " from " + the qualified table.
  std::string BuildSelectSql() const;

  bool IsDefined() const override { return !Trim(Table()).empty(); }
  void FillTableStruct() override;
  void FillDBTableStruct(TDBTableStruct& s) const override;
  std::string SourceKind() const override { return "Table"; }
  std::string BuildSampleSql() const override { return "select * from " + QualifiedTableName(); }
  std::string BuildRunSql() const override { return BuildSelectSql(); }
  //! "DB: <database>, Table: <schema>.<table>" ("<schema>." left out when empty).
  std::string GetItemCaption() const override;
  std::string GetItemName() const override { return Table(); }
  void SetItemName(const std::string& name) override;
  std::string GetDescription() const override;

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  //! Also reads the older "unload" column keys ("SelectedFields", "UnloadFields").
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;

 private:
  std::unique_ptr<TSourceSchemaOptions> Schema_;
  std::unique_ptr<TSourceTableOptions> Table_;
};

}  // namespace velmora
