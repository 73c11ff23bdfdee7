#pragma once
//! Where the rows of one source item come from (a table or a query): the
//! chosen columns as saved in the session, and at run time the source's
//! column list, a sample of up to ten rows and the description of the chosen
//! columns. Kind-specific models derive from it (table, query).
//!
//! The chosen columns are saved twice, by position ("Columns", 1-based) and
//! by name ("SelectedColumnNames"); Prepare checks that the positions still
//! name the saved columns, so that a changed source table fails the item
//! instead of silently converting other columns.

#include <string>
#include <vector>

#include "session/models/DataConvertModel.h"
#include "session/models/DatabaseSide.h"

namespace velmora {

class TDBTableStruct;

class TSourceOptions : public TDataConvertModel {
 public:
  static constexpr int kSampleRowCount = 10;

  std::string SetType = "SetType1To1";  // or "SetTypeNTo1", "SetTypeNToN"
  std::string ItemName;
  std::string OriginItemName;
  bool MapColumns = false;
  std::vector<int> SelectedColumnIndexes;            // 0-based, in chosen order
  std::vector<std::string> SelectedColumnNames;      // parallel to the indexes
  std::vector<std::string> OriginColumnNames;        // all source columns (Refresh)
  std::vector<std::vector<std::string>> SampleRows;  // up to 10 rows (Refresh)
  std::vector<TColumnInfo> TableStruct;              // the chosen columns described (FillTableStruct)
  //! When the session chose no columns and a run chose all of an item's
  //! (Prepare): that item's caption. The later items of a set into one table
  //! are then checked against its columns. Empty otherwise.
  std::string AllChosenFor;

  //! Forgets the chosen columns.
  void ClearSelection();
  //! Appends column index (0-based) with its name to the choice.
  void ChooseColumn(int index, const std::string& name);
  //! Chooses every column of OriginColumnNames, in order.
  void ChooseAll();

  //! The chosen names looked up by index in OriginColumnNames (an index out
  //! of range gives an empty name).
  std::vector<std::string> GetSelectedColumnNames() const;
  //! Drops the whole choice when an index is beyond the last column.
  void DropInvalidSelection();
  //! Checks the choice against the saved names: throws Exception naming the
  //! item and the columns when a position now holds another column, or when
  //! a name chosen without a position is not a column any more. Positions
  //! missing for saved names are resolved by name.
  void ResolveSelection();
  //! Position in OriginColumnNames, -1 when absent (exact comparison).
  int IndexOfColumn(const std::string& name) const;

  //! Re-reads the columns and up to ten sample rows through the bound source
  //! side; without a bound side nothing is read. Throws on a database error.
  void Refresh() override;
  //! Before a run: Refresh, drop an invalid choice, check it against the
  //! saved names, choose all columns when none is chosen, describe the chosen
  //! columns. Throws Exception when no source database is bound, and for a
  //! choice that no longer matches the source.
  void Prepare();

  //! True when the item is named (a table, a query text): only then is there
  //! anything to read.
  virtual bool IsDefined() const = 0;
  virtual void BeforePrepare() {}
  virtual bool CanMapColumns() const { return true; }
  //! Describes the chosen columns into TableStruct.
  virtual void FillTableStruct() = 0;
  virtual void AfterFieldMap() { FillTableStruct(); }
  //! Fills a structure bound to the source database (SetFactory or
  //! SetConnection done) with the chosen columns, for the reader and for
  //! creating target tables. Throws the database's errors.
  virtual void FillDBTableStruct(TDBTableStruct& s) const = 0;
  //! "Table" or "Query": what the reader is told it reads.
  virtual std::string SourceKind() const = 0;
  //! The statement that reads every column (for the sample).
  virtual std::string BuildSampleSql() const = 0;
  //! The statement that reads the chosen columns (for the run).
  virtual std::string BuildRunSql() const = 0;
  //! Caption for lists and logs.
  virtual std::string GetItemCaption() const = 0;
  //! The bare item name.
  virtual std::string GetItemName() const = 0;
  //! Selects another item of the same kind.
  virtual void SetItemName(const std::string& name) = 0;

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  //! Throws EInputError for a "Columns" entry that is not a positive number.
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;

 protected:
  //! The bound source side, or Exception "No source database is connected (<caption>)".
  TDatabaseSide& RequireSource() const;
};

}  // namespace velmora
