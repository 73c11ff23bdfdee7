#pragma once
//! The item map of the tables-to-tables wizard as a grid ("grdTables"): per
//! source table "Include", "Source Item", "Destination Item" (a target table
//! or "To Be Created"), "Fields", "Result" and "Rows". Holds the rules for
//! choosing destinations automatically, for loading stored pairs and for the
//! checks of the rows themselves.

#include <QAbstractTableModel>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/models/ItemMapItem.h"

namespace velmora {

class TItemMapModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColumn { colInclude = 0, colSource, colDest, colFields, colResult, colRows, colCount };
  //! A table name as the target's table creator would write it.
  using TNormalizer = std::function<std::string(const std::string&)>;

  struct TRow {
    bool Included = true;
    std::string Source;
    std::string Dest;
    std::string Result;
    std::string Rows;
  };
  struct TProblem {
    int Row = -1;
    std::string Message;
  };

  using QAbstractTableModel::QAbstractTableModel;

  //! One ticked row per source table, without destination.
  void SetSources(const std::vector<std::string>& names);
  //! The target schema's tables; the choices are these and "To Be Created".
  void SetDestTables(std::vector<std::string> tables);
  const std::vector<std::string>& DestTables() const { return Tables_; }
  //! Every row ticked, its destination the table named like the source
  //! (without a trailing ".ext"), else like the normalised name, else "To Be
  //! Created".
  void AutoDestinations(const TNormalizer& normalize);
  //! Stored pairs: a listed source takes the stored tick and destination; a
  //! stored "To Be Created" becomes the table named like the source when the
  //! schema now has one; a destination the schema lacks shows "To Be
  //! Created"; unlisted sources are unticked.
  void LoadItems(const std::vector<TItemMapItem>& items);
  //! One entry per row.
  std::vector<TItemMapItem> Items() const;
  const std::vector<TRow>& Rows() const { return Rows_; }
  //! The table of the destination; empty for "To Be Created" or none.
  std::string ExistingDest(int row) const;
  //! The name of the table the run created for a row sent to "To Be
  //! Created" (added to the choices when absent).
  void SetCreatedDest(int row, const std::string& table);
  void SetResult(int row, const std::string& result, const std::string& rows);
  void SetAll(bool included);
  void SetDest(int row, const std::string& dest);

  //! The first row problem: no ticked row ("please select tables"), a ticked
  //! row without destination ("please config dest table #n").
  std::optional<TProblem> Check() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  //! The listed table equal to name (without regard to case), or empty.
  std::string FindTable(const std::string& name) const;
  std::vector<TRow> Rows_;
  std::vector<std::string> Tables_;
};

}  // namespace velmora
