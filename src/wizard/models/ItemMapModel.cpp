/*
 * Holds one row per source table with its tick, destination table and run result, and serves them
 * to a six-column grid. SetSources builds the rows with no destination, and SetDestTables sets the
 * tables a destination may be chosen from. AutoDestinations or LoadItems then fill in
 * destinations, matching names against those tables without regard to case. Check finds the first
 * row that blocks going on, Items hands the rows back for storing, and SetCreatedDest and
 * SetResult record what a run did.
 */
#include "wizard/models/ItemMapModel.h"

#include <QStringList>

#include "base/TextUtils.h"
#include "wizard/models/GridRoles.h"

namespace velmora {

namespace {
// "orders.csv" -> "orders"; a name without a dot, or ending in one, stays.
std::string WithoutExtension(const std::string& name) {
  std::size_t dot = name.rfind('.');
  // A leading dot also keeps the name: ".env" stays ".env", while "a.b.csv" loses only the last
  // part and gives "a.b".
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return name;
  return name.substr(0, dot);
}
}  // namespace

void TItemMapModel::SetSources(const std::vector<std::string>& names) {
  beginResetModel();
  Rows_.clear();
  for (const std::string& n : names) Rows_.push_back({true, n, "", "", ""});
  endResetModel();
}

void TItemMapModel::SetDestTables(std::vector<std::string> tables) {
  Tables_ = std::move(tables);
  if (!Rows_.empty()) emit dataChanged(index(0, colDest), index(rowCount() - 1, colDest));
}

std::string TItemMapModel::FindTable(const std::string& name) const {
  for (const std::string& t : Tables_) {
    if (SameText(t, name)) return t;
  }
  return {};
}

void TItemMapModel::AutoDestinations(const TNormalizer& normalize) {
  for (TRow& r : Rows_) {
    r.Included = true;
    std::string base = WithoutExtension(r.Source);
    std::string found = FindTable(base);
    // The normalised base is tried only when the plain base matched nothing; for "orders.csv" and
    // a table "ORDERS", the first lookup already gives "ORDERS".
    if (found.empty() && normalize) found = FindTable(normalize(base));
    r.Dest = found.empty() ? kToBeCreated : found;
  }
  if (!Rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, colCount - 1));
}

void TItemMapModel::LoadItems(const std::vector<TItemMapItem>& items) {
  for (TRow& r : Rows_) {
    const TItemMapItem* stored = nullptr;
    for (const TItemMapItem& it : items) {
      // Sources are matched exactly, and the first stored item with that name wins.
      if (it.SourceName == r.Source) {
        stored = &it;
        break;
      }
    }
    if (!stored) {
      r.Included = false;
      // An unlisted source is unticked but keeps whatever destination it had.
      continue;
    }
    r.Included = stored->Selected;
    if (SameText(stored->DestName, kToBeCreated) || Trim(stored->DestName).empty()) {
      // A stored "To Be Created" or blank destination is looked up by the source name, so a table
      // now in the schema under that name is chosen.
      std::string now = FindTable(r.Source);
      r.Dest = now.empty() ? kToBeCreated : now;
    } else {
      // Looking the stored name up gives the schema's own spelling of it, and a table no longer
      // listed falls back to kToBeCreated.
      std::string now = FindTable(stored->DestName);
      r.Dest = now.empty() ? kToBeCreated : now;
    }
  }
  if (!Rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, colCount - 1));
}

std::vector<TItemMapItem> TItemMapModel::Items() const {
  std::vector<TItemMapItem> out;
  for (const TRow& r : Rows_) out.push_back({r.Included, r.Source, r.Dest});
  return out;
}

std::string TItemMapModel::ExistingDest(int row) const {
  const TRow& r = Rows_.at(static_cast<std::size_t>(row));
  // A destination of only spaces counts as none, the same as "To Be Created".
  if (Trim(r.Dest).empty() || SameText(r.Dest, kToBeCreated)) return {};
  return r.Dest;
}

void TItemMapModel::SetCreatedDest(int row, const std::string& table) {
  // The name is added to the choices once; SetDest then signals the row.
  if (FindTable(table).empty()) Tables_.push_back(table);
  SetDest(row, table);
}

void TItemMapModel::SetResult(int row, const std::string& result, const std::string& rows) {
  TRow& r = Rows_.at(static_cast<std::size_t>(row));
  r.Result = result;
  r.Rows = rows;
  emit dataChanged(index(row, colResult), index(row, colRows));
}

void TItemMapModel::SetAll(bool included) {
  for (TRow& r : Rows_) r.Included = included;
  if (!Rows_.empty()) emit dataChanged(index(0, colInclude), index(rowCount() - 1, colInclude));
}

void TItemMapModel::SetDest(int row, const std::string& dest) {
  Rows_.at(static_cast<std::size_t>(row)).Dest = dest;
  emit dataChanged(index(row, colDest), index(row, colFields));
}

std::optional<TItemMapModel::TProblem> TItemMapModel::Check() const {
  bool any = false;
  for (std::size_t i = 0; i < Rows_.size(); ++i) {
    if (!Rows_[i].Included) continue;
    any = true;
    // The number in the message is one-based: a blank destination in row index 2 gives "#3".
    if (Trim(Rows_[i].Dest).empty())
      return TProblem{static_cast<int>(i), "please config dest table #" + std::to_string(i + 1)};
  }
  // Reached only when no row is ticked, including an empty list; row 0 is reported then.
  if (!any) return TProblem{0, "please select tables"};
  return std::nullopt;
}

int TItemMapModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Rows_.size());
}

int TItemMapModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TItemMapModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const TRow& r = Rows_.at(static_cast<std::size_t>(index.row()));
  if (index.column() == colInclude) return role == Qt::CheckStateRole ? QVariant(r.Included ? Qt::Checked : Qt::Unchecked) : QVariant();
  if (role == kChoicesRole && index.column() == colDest) {
    QStringList choices;
    for (const auto& t : Tables_) choices << QString::fromStdString(t);
    // kToBeCreated is always the last choice, after the listed tables.
    choices << QString::fromLatin1(kToBeCreated);
    return choices;
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (index.column()) {
    case colSource:
      return QString::fromStdString(r.Source);
    case colDest:
      return QString::fromStdString(r.Dest);
    case colFields:
      // A fixed placeholder; the cell holds no data of its own.
      return QStringLiteral("...");
    case colResult:
      return QString::fromStdString(r.Result);
    case colRows:
      return QString::fromStdString(r.Rows);
    default:
      return {};
  }
}

bool TItemMapModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  if (index.column() == colInclude && role == Qt::CheckStateRole) {
    Rows_.at(static_cast<std::size_t>(index.row())).Included = value.toInt() == Qt::Checked;
    emit dataChanged(index, index);
    return true;
  }
  if (index.column() == colDest && role == Qt::EditRole) {
    // Any text is accepted, whether or not it is one of the choices.
    SetDest(index.row(), value.toString().toStdString());
    return true;
  }
  return false;
}

Qt::ItemFlags TItemMapModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == colInclude) f |= Qt::ItemIsUserCheckable;
  if (index.column() == colDest) f |= Qt::ItemIsEditable;
  return f;
}

QVariant TItemMapModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  static const char* const kTitles[] = {"Include", "Source Item", "Destination Item", "Fields", "Result", "Rows"};
  return section >= 0 && section < colCount ? QString::fromLatin1(kTitles[section]) : QVariant();
}

}  // namespace velmora
