#pragma once
//! The two column models of a set copied into a schema: the source side
//! fills the table pairs from the chosen tables, the destination side keeps
//! the pairs ("TableMaps") and per source table its column-mapping text
//! ("FieldsMaps"), and decides per table whether the target must be created.
//! Both share the pair list owned by the item map.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "session/models/DataConvertModel.h"
#include "session/models/DatabaseSide.h"
#include "session/models/DestSetOptions.h"
#include "session/models/ItemMapItem.h"
#include "session/models/SourceSetOptions.h"

namespace velmora {

class TCreateDestTableCommand;

class TItemMapSourceColumnOptions : public TDataConvertModel {
 public:
  //! The shared pair list (not owned); set by the item map.
  void SetItems(std::vector<TItemMapItem>* items) { Items_ = items; }
  //! Replaces the pairs by one selected pair per name, without target.
  void FillItems(const std::vector<std::string>& names);

  void SaveToFile(TMyIniFile&, const std::string&) override {}
  void LoadFromFile(const TMyIniFile&, const std::string&) override {}
  bool Equals(const TDataConvertModel& other) const override { return true; }

 protected:
  std::vector<TItemMapItem>* Items_ = nullptr;
};

class TTableItemMapSourceColumnOptions : public TItemMapSourceColumnOptions {
 public:
  //! Reads "SelectedItems" (older "SelectedTables", "Tables") as a list and
  //! makes one selected pair per table.
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
};

//! What creating a missing target table needs to know.
struct TCreateTableRequest {
  std::string SourceKind;  // "Table" or "Query"
  std::string SourceSchema, SourceTable, SourceSql;
  std::vector<TColumnInfo> SourceColumns;
  std::string TargetSchema, TargetTable;
};

class TItemMapDestColumnOptions : public TDataConvertModel {
 public:
  void SetItems(std::vector<TItemMapItem>* items) { Items_ = items; }
  void SetSourceSet(TSourceSetOptions* set) { SourceSet_ = set; }
  void SetDestSet(TDestSetOptions* set) { DestSet_ = set; }

  virtual void StoreOrApplyFieldMap(const std::string& sourceName) {}
  virtual std::string MapDestName(const std::string& name) { return name; }
  virtual void CreateDestItem() {}
  //! The target name of pair i ("" past the end).
  std::string GetDestName(int i) const;

  void SaveToFile(TMyIniFile&, const std::string&) override {}
  void LoadFromFile(const TMyIniFile&, const std::string&) override {}
  bool Equals(const TDataConvertModel& other) const override { return true; }

 protected:
  std::vector<TItemMapItem>* Items_ = nullptr;
  TSourceSetOptions* SourceSet_ = nullptr;
  TDestSetOptions* DestSet_ = nullptr;
};

class TTableItemMapDestColumnOptions : public TItemMapDestColumnOptions {
 public:
  TTableItemMapDestColumnOptions();
  ~TTableItemMapDestColumnOptions() override;
  //! Per source table name, its column-mapping text (in stored order).
  std::vector<std::pair<std::string, std::string>> FieldsMaps;
  //! The current target table does not exist yet.
  bool IsNewTable = false;
  //! The creation prepared by MapDestName for a new target table.
  const TCreateTableRequest& PendingCreate() const { return Pending_; }

  //! The stored mapping text of a source table, or empty.
  std::string FieldsMapOf(const std::string& sourceName) const;
  void SetFieldsMap(const std::string& sourceName, const std::string& text);

  //! New target table: the source chooses all its columns, the target lists
  //! every column the new table will have (the source's, position for
  //! position) and that mapping is stored under the source name. Existing
  //! target: the stored mapping (if any) is applied to both models.
  void StoreOrApplyFieldMap(const std::string& sourceName) override;
  //! Refreshes the container; marks a name it does not hold as a new table
  //! and prepares its creation from the current source. Returns the name.
  std::string MapDestName(const std::string& name) override;
  //! Creates the prepared new table on the target database (of the global
  //! store) from the source table's description mapped to the target kind,
  //! or from a query's result columns; the destination then reads the new
  //! table. Throws Exception naming the table when a side is not logged on
  //! or creation fails.
  void CreateDestItem() override;
  //! What the creation of the last table left out of it (indexes the target
  //! cannot take), one line each, for the run's log.
  const std::vector<std::string>& CreationNotes() const;
  //! After the rows of a table created by CreateDestItem: its indexes (and
  //! the kind's after-load statements). Nothing for an existing table.
  //! Throws Exception naming each failed statement.
  void CreateDestIndexes();

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  //! Throws EInputError for a malformed "TableMaps" entry.
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  //! Same FieldsMaps items in the same order.
  bool Equals(const TDataConvertModel& other) const override;

 private:
  TCreateTableRequest Pending_;
  std::unique_ptr<TCreateDestTableCommand> Command_;  // the command that created the current table
};

}  // namespace velmora
