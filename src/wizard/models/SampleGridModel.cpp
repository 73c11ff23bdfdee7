/*
 * Holds the titles and rows of strings for a read-only preview grid; SetSample replaces both under
 * a model reset.
 */
#include "wizard/models/SampleGridModel.h"

namespace velmora {

void TSampleGridModel::SetSample(const std::vector<std::string>& titles,
                                 const std::vector<std::vector<std::string>>& rows) {
  beginResetModel();
  Titles_ = titles;
  Rows_ = rows;
  endResetModel();
}

int TSampleGridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || Titles_.empty()) return 0;
  // With titles but no rows, one blank row is still reported, and data leaves it empty.
  return Rows_.empty() ? 1 : static_cast<int>(Rows_.size());
}

int TSampleGridModel::columnCount(const QModelIndex& parent) const {
  // One extra column holds the row numbers: three titles give four columns.
  return parent.isValid() || Titles_.empty() ? 0 : static_cast<int>(Titles_.size()) + 1;
}

QVariant TSampleGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  if (Rows_.empty()) return {};
  // Row numbers start at 1, so model row 0 shows 1.
  if (index.column() == 0) return index.row() + 1;
  const auto& row = Rows_.at(static_cast<std::size_t>(index.row()));
  std::size_t c = static_cast<std::size_t>(index.column() - 1);
  // A row shorter than the titles shows empty cells for the rest.
  return c < row.size() ? QString::fromStdString(row[c]) : QString();
}

QVariant TSampleGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (section == 0) return QString();
  std::size_t c = static_cast<std::size_t>(section - 1);
  return c < Titles_.size() ? QString::fromStdString(Titles_[c]) : QString();
}

}  // namespace velmora
