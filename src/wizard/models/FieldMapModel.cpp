/*
 * Shows the rows of a TFieldMapper as an editable five-column grid: the tick, the source column,
 * the target column, the format and the NULLIF text. SetMapper swaps in a whole mapper under a
 * model reset, and setData writes single cells back into its rows. Picking a target goes through
 * SetTarget, which also asks the optional Proposer for a format, so the format column follows
 * every target change. The target and format cells offer their choices under kChoicesRole for the
 * combo delegate.
 */
#include "wizard/models/FieldMapModel.h"

#include <QStringList>

#include "wizard/models/GridRoles.h"

namespace velmora {

namespace {
QStringList ToList(const std::vector<std::string>& items) {
  QStringList out;
  for (const auto& s : items) out << QString::fromStdString(s);
  return out;
}
}  // namespace

void TFieldMapModel::SetMapper(TFieldMapper mapper) {
  beginResetModel();
  Mapper_ = std::move(mapper);
  endResetModel();
}

void TFieldMapModel::SetAll(bool included) {
  for (TFieldMapRow& r : Mapper_.Rows) r.Included = included;
  if (!Mapper_.Rows.empty()) emit dataChanged(index(0, colInclude), index(rowCount() - 1, colInclude));
}

void TFieldMapModel::SetTarget(int row, const std::string& target) {
  TFieldMapRow& r = Mapper_.Rows.at(static_cast<std::size_t>(row));
  r.Target = target;
  // An empty target, or no Proposer, clears the format; otherwise Proposer(row, target) decides
  // it, and an empty answer also leaves none.
  r.Format = (!target.empty() && Proposer) ? Proposer(row, target) : std::string();
  // One signal covers both target and format, as they are adjacent columns.
  emit dataChanged(index(row, colTarget), index(row, colFormat));
}

int TFieldMapModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Mapper_.Rows.size());
}

int TFieldMapModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TFieldMapModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const TFieldMapRow& r = Mapper_.Rows.at(static_cast<std::size_t>(index.row()));
  // The include column answers only the check-state role, so it shows a box and no text.
  if (index.column() == colInclude) return role == Qt::CheckStateRole ? QVariant(r.Included ? Qt::Checked : Qt::Unchecked) : QVariant();
  if (role == kChoicesRole) {
    if (index.column() == colTarget) return ToList(Mapper_.TargetColumns);
    if (index.column() == colFormat) return ToList(Formats_);
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (index.column()) {
    case colSource:
      return QString::fromStdString(r.Source);
    case colTarget:
      return QString::fromStdString(r.Target);
    case colFormat:
      return QString::fromStdString(r.Format);
    case colNullIf:
      return QString::fromStdString(r.NullIf);
    default:
      return {};
  }
}

bool TFieldMapModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  TFieldMapRow& r = Mapper_.Rows.at(static_cast<std::size_t>(index.row()));
  if (index.column() == colInclude && role == Qt::CheckStateRole) {
    r.Included = value.toInt() == Qt::Checked;
    emit dataChanged(index, index);
    return true;
  }
  if (role != Qt::EditRole) return false;
  std::string text = value.toString().toStdString();
  switch (index.column()) {
    case colTarget:
      // Routed through SetTarget so that a typed or picked target re-proposes the format and
      // signals both cells.
      SetTarget(index.row(), text);
      return true;
    case colFormat:
      r.Format = text;
      break;
    case colNullIf:
      r.NullIf = text;
      break;
    default:
      return false;
  }
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags TFieldMapModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == colInclude) f |= Qt::ItemIsUserCheckable;
  // Target, format and NULLIF are editable; the source column and the tick column are not.
  if (index.column() >= colTarget) f |= Qt::ItemIsEditable;
  return f;
}

QVariant TFieldMapModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  return section >= 0 && section < static_cast<int>(Titles_.size()) ? QString::fromStdString(Titles_[static_cast<std::size_t>(section)])
                                                                      : QVariant();
}

}  // namespace velmora
