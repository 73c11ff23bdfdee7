#pragma once
//! A table of the target database as the destination of a conversion, with
//! its sub-models: the schema ("DestSchema", older "Schema") and the table
//! with its load settings ("DestTable", "LoadType", "UpdateKey",
//! "SaveToSqlFile", "SqlToSqlEncoding"); the column entries are saved as
//! "DestFields" (older "Fields").

#include <memory>
#include <string>
#include <vector>

#include "session/models/DatabaseSide.h"
#include "session/models/DestOptions.h"

namespace velmora {

class TDBTableStruct;

class TDestSchemaOptions : public TDataConvertModel {
 public:
  //! Starts at the bound target side's current schema (empty when unbound).
  TDestSchemaOptions();
  std::string Schema;

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;
};

class TDestTableOptions : public TDataConvertModel {
 public:
  //! The load types in the order of their saved numbers 0..3.
  static const std::vector<std::string>& LoadTypeNames();
  static constexpr const char* kStructOnly = "Struct Only";

  std::string Schema;  // copied from the sibling schema model; not saved here
  std::string Table;
  std::string LoadType = "Append";  // "Append", "Replace", "Update", "Upsert" or "Struct Only"
  std::string UpdateKey;            // key column(s) for "Update" and "Upsert"
  std::string SaveToSqlFile;        // statements go to this file instead of the database
  std::string SqlToSqlEncoding;

  bool UsesUpdateKey() const { return LoadType == "Update" || LoadType == "Upsert"; }

  //! An empty load type is written as "Replace"; "Struct Only" writes no
  //! "LoadType"; "UpdateKey" only with "Update"/"Upsert" (a key left in the
  //! file from an earlier load type is removed).
  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  //! A missing "LoadType" reads as "Append"; a number outside 0..3 throws EInputError.
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;
};

class TTableDestOptions : public TDestOptions {
 public:
  TTableDestOptions();
  TDestSchemaOptions& SchemaOptions() { return *Schema_; }
  TDestTableOptions& TableOptions() { return *Table_; }
  const TDestTableOptions& TableOptions() const { return *Table_; }
  const std::string& Schema() const { return Schema_->Schema; }
  const std::string& Table() const { return Table_->Table; }
  //! Sets the schema in both sub-models.
  void SetSchema(const std::string& schema);
  void SetTable(const std::string& table) { Table_->Table = table; }

  //! The target table's columns in table order (from Refresh, or set for a
  //! table that is still to be created).
  const std::vector<TColumnInfo>& TableColumns() const { return TableColumns_; }
  void SetTableColumns(std::vector<TColumnInfo> columns) { TableColumns_ = std::move(columns); }
  //! The columns the run writes: the listed target columns in mapping order
  //! (all table columns when none is listed). Throws Exception naming the
  //! table for a listed column the table does not have.
  std::vector<TColumnInfo> StructColumns() const;
  //! Fills a structure bound to the target database (SetFactory or
  //! SetConnection done) for the writer: schema, table, load type as write
  //! mode, update key; the table's columns from the dictionary, narrowed to
  //! the listed target columns in mapping order, with their formats and NULL
  //! markers. Throws the database's errors, and Exception naming table and
  //! column for a listed column the table lacks.
  void FillDBTableStruct(TDBTableStruct& s) const;
  //! The column named so (case-insensitive), or null.
  const TColumnInfo* FindColumn(const std::string& name) const;

  //! Re-reads the table's columns through the bound target side when a
  //! table is named and a side is bound; otherwise keeps them.
  void Refresh() override;
  bool AcceptsDateFormat(const std::string& column) const override;
  bool NeedsData() const override { return Table_->LoadType != TDestTableOptions::kStructOnly; }
  //! "DB: <database>, Table: <schema>.<table>" ("<schema>." left out when empty).
  std::string GetItemCaption() const override;
  std::string GetItemName() const override { return Trim(Table()); }
  void AddAllDestFields() override;
  std::string GetDescription() const override;

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  //! Throws EInputError "TTableDestOptions.LoadFromFile, Parse Fields Error."
  //! (with the entry and the file after a line break) for an entry of fewer
  //! than three parts.
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;

 private:
  std::unique_ptr<TDestSchemaOptions> Schema_;
  std::unique_ptr<TDestTableOptions> Table_;
  std::vector<TColumnInfo> TableColumns_;
};

}  // namespace velmora
