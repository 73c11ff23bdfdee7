#pragma once
//! A list of names with a tick each: the table list of the source-set page
//! (column 0 the check box, column 1 the name) and the target table list of
//! the set destination page (names only, checkable false).

#include <QAbstractTableModel>
#include <string>
#include <vector>

namespace velmora {

class TCheckListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  //! checkable false: one column of names, nothing to tick.
  explicit TCheckListModel(bool checkable = true, QObject* parent = nullptr);

  //! Replaces the rows: every name, each ticked.
  void SetNames(const std::vector<std::string>& names);
  std::vector<std::string> Names() const;
  //! The ticked names in row order.
  std::vector<std::string> Checked() const;
  //! Ticks exactly the rows whose name is in names (exact comparison).
  void CheckExactly(const std::vector<std::string>& names);
  void SetAll(bool checked);
  bool IsChecked(int row) const { return Rows_.at(static_cast<std::size_t>(row)).Checked; }
  void SetChecked(int row, bool checked);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct TRow {
    std::string Name;
    bool Checked = true;
  };
  bool Checkable_;
  std::vector<TRow> Rows_;
};

}  // namespace velmora
