/*
 * Keeps a list of names, each with a tick, for a Qt item view. SetNames replaces the whole list
 * and ticks every row. Checked, CheckExactly, SetAll and SetChecked then read or change the ticks,
 * and each change emits dataChanged for the check-state role only, so views repaint just the
 * boxes. With checkable on, column 0 holds the box and column 1 the name; with it off, a single
 * name column is shown and setData refuses every edit.
 */
#include "wizard/models/CheckListModel.h"

#include <algorithm>

namespace velmora {

TCheckListModel::TCheckListModel(bool checkable, QObject* parent) : QAbstractTableModel(parent), Checkable_(checkable) {}

void TCheckListModel::SetNames(const std::vector<std::string>& names) {
  // A model reset tells attached views that every old row and index is gone, so they rebuild from
  // the new list.
  beginResetModel();
  Rows_.clear();
  for (const std::string& n : names) Rows_.push_back({n, true});
  endResetModel();
}

std::vector<std::string> TCheckListModel::Names() const {
  std::vector<std::string> out;
  for (const TRow& r : Rows_) out.push_back(r.Name);
  return out;
}

std::vector<std::string> TCheckListModel::Checked() const {
  std::vector<std::string> out;
  for (const TRow& r : Rows_) {
    if (r.Checked) out.push_back(r.Name);
  }
  return out;
}

void TCheckListModel::CheckExactly(const std::vector<std::string>& names) {
  // Rows whose name is not in names are unticked, so names {"a"} over rows a and b leaves only a
  // ticked; names that match no row are ignored.
  for (TRow& r : Rows_) r.Checked = std::find(names.begin(), names.end(), r.Name) != names.end();
  // Column 0 is the check box when checkable; an empty list emits nothing, since index(0, 0) would
  // be invalid there.
  if (!Rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

void TCheckListModel::SetAll(bool checked) {
  for (TRow& r : Rows_) r.Checked = checked;
  if (!Rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

void TCheckListModel::SetChecked(int row, bool checked) {
  // at() throws std::out_of_range for a row outside the list before any signal is sent.
  Rows_.at(static_cast<std::size_t>(row)).Checked = checked;
  emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
}

int TCheckListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Rows_.size());
}

int TCheckListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : (Checkable_ ? 2 : 1); }

QVariant TCheckListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const TRow& r = Rows_.at(static_cast<std::size_t>(index.row()));
  const int nameColumn = Checkable_ ? 1 : 0;
  if (Checkable_ && index.column() == 0 && role == Qt::CheckStateRole) return r.Checked ? Qt::Checked : Qt::Unchecked;
  if (index.column() == nameColumn && (role == Qt::DisplayRole || role == Qt::EditRole))
    return QString::fromStdString(r.Name);
  return {};
}

bool TCheckListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!Checkable_ || !index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
  SetChecked(index.row(), value.toInt() == Qt::Checked);
  return true;
}

Qt::ItemFlags TCheckListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (Checkable_ && index.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TCheckListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (Checkable_ && section == 0) return QStringLiteral("Include");
  return QStringLiteral("Table");
}

}  // namespace velmora
