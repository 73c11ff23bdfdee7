#pragma once
//! What the create-table dialog edits, without its widgets: the columns and
//! indexes grids as table models, the proposal a dialog starts from, the
//! type modes, the checks made on "OK" (first failure wins, with the grid,
//! row and column to select) and the table description handed to the
//! table creator.

#include <QAbstractTableModel>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/NameValueList.h"
#include "dbaccess/TableInfo.h"

namespace velmora {

class TTableCreator;

struct TColumnRow {
  std::string Name, Type, Default;
  bool NotNull = false, PrimaryKey = false, AutoIncrement = false;
};

struct TIndexRow {
  std::string Name, Columns, Type = "NON_UNIQUE";
};

//! "Field Name", "Data Type", "Default ", "Not Null", "Primary Key", "Auto Increament".
class TColumnsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColumn { colName = 0, colType, colDefault, colNotNull, colPrimaryKey, colAutoInc, colCount };
  using QAbstractTableModel::QAbstractTableModel;
  std::vector<TColumnRow> Rows;
  std::vector<std::string> TypeChoices;
  bool ReadOnly = false;
  void Reset(std::vector<TColumnRow> rows);
  //! Inserts an empty row after row (at the top when row < 0).
  void InsertAfter(int row);
  void Remove(int row);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

//! "Index Name", "Columns", "Index Type".
class TIndexesModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColumn { colName = 0, colColumns, colType, colCount };
  using QAbstractTableModel::QAbstractTableModel;
  std::vector<TIndexRow> Rows;
  bool ReadOnly = false;
  void Reset(std::vector<TIndexRow> rows);
  void InsertAfter(int row);
  void Remove(int row);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

class TCreateTableForm {
 public:
  struct TProblem {
    bool OnIndexes = false;
    int Row = -1;     // -1: the table name
    int Column = -1;  // grid column to select
    std::string Message;
  };

  explicit TCreateTableForm(TTableCreator& creator) : Creator_(creator) {}

  std::string Schema;
  std::string TableName;
  TColumnsModel Columns;
  TIndexesModel Indexes;

  //! Columns from name=type pairs: names cleaned by the creator and made
  //! unique ("_2", "_3", ...), an empty type the creator's default; the
  //! proposal is remembered for "Auto Detect". Indexes are emptied.
  void ProposeColumns(const TNameValueList& proposal);
  //! The whole description: schema, table, columns with their flags and
  //! defaults, indexes.
  void ShowTable(const TTableInfo& info);
  //! A type mode: every column gets that type; "Auto Detect" gives each its
  //! proposed type back (by its current name).
  void ApplyTypeMode(const std::string& mode);
  //! The first problem, or none.
  std::optional<TProblem> Validate() const;
  //! The description the creator builds its statements from.
  TTableInfo BuildTableInfo() const;
  //! The CREATE TABLE and CREATE INDEX statements for the current design.
  std::string BuildSql() const;
  //! Runs the statements. Returns the message for the person: "Table
  //! created." when all ran; "Table create failed." + the error when the
  //! table was not made (created false); when the table was made but an
  //! index failed, "Table created, index ... failed" with the errors
  //! (created true: the table exists).
  std::string Create(bool& created);
  //! The created table's name (after Create).
  const std::string& CreatedTable() const { return Created_; }

 private:
  TTableCreator& Creator_;
  TNameValueList Proposed_;
  std::string Created_;
};

}  // namespace velmora
