/*
 * Implements the create-table form: two Qt table models holding the column and index rows that the
 * dialog's grids edit, and TCreateTableForm, which fills them from a proposal or a table
 * description, applies type modes, validates the design and turns it into a TTableInfo. The table
 * creator is shared: BuildSql and Create both hand it the built description before asking for
 * statements, so its state follows whichever of them ran last. Rows change either through setData,
 * which emits dataChanged, or by writing Rows directly followed by Reset, which tells the views to
 * reload.
 */
#include "wizard/CreateTableForm.h"

#include <QStringList>

#include "base/TextUtils.h"
#include "schema/TableCreator.h"
#include "wizard/models/GridRoles.h"

namespace velmora {

namespace {
// Short helper for the many std::string to QString conversions in the models.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// ---- columns grid

void TColumnsModel::Reset(std::vector<TColumnRow> rows) {
  // Whole-model reset: views reload every row, as needed after Rows was written directly.
  beginResetModel();
  Rows = std::move(rows);
  endResetModel();
}

void TColumnsModel::InsertAfter(int row) {
  // Insert position is row + 1, clamped to the row count; e.g. with 3 rows, row 1 gives 2, row 2
  // gives 3 (append), and -1 gives 0 (top).
  int at = row < 0 ? 0 : std::min(row + 1, rowCount());
  beginInsertRows({}, at, at);
  Rows.insert(Rows.begin() + at, TColumnRow{});
  endInsertRows();
}

void TColumnsModel::Remove(int row) {
  // Out-of-range rows, including -1 from an empty selection, are ignored.
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows({}, row, row);
  Rows.erase(Rows.begin() + row);
  endRemoveRows();
}

// Flat table: only the invisible root has children.
int TColumnsModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : static_cast<int>(Rows.size()); }
int TColumnsModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : colCount; }

QVariant TColumnsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const TColumnRow& r = Rows.at(static_cast<std::size_t>(index.row()));
  // The Data Type column also hands out the type choices under kChoicesRole, for the combo editor.
  if (role == kChoicesRole && index.column() == colType) {
    QStringList list;
    for (const auto& t : TypeChoices) list << Q(t);
    return list;
  }
  // Not Null, Primary Key and Auto Increment are checkbox columns: only the check state is served,
  // no text.
  if (index.column() >= colNotNull) {
    if (role != Qt::CheckStateRole) return {};
    bool v = index.column() == colNotNull ? r.NotNull : index.column() == colPrimaryKey ? r.PrimaryKey : r.AutoIncrement;
    return v ? Qt::Checked : Qt::Unchecked;
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  if (index.column() == colName) return Q(r.Name);
  if (index.column() == colType) return Q(r.Type);
  // The remaining column is colDefault.
  return Q(r.Default);
}

bool TColumnsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || ReadOnly) return false;
  TColumnRow& r = Rows.at(static_cast<std::size_t>(index.row()));
  if (index.column() >= colNotNull) {
    if (role != Qt::CheckStateRole) return false;
    bool v = value.toInt() == Qt::Checked;
    if (index.column() == colNotNull) {
      r.NotNull = v;
      // A column that takes NULL can be neither key nor identity.
      if (!v) r.PrimaryKey = r.AutoIncrement = false;
    } else if (index.column() == colPrimaryKey) {
      r.PrimaryKey = v;
    } else {
      r.AutoIncrement = v;
    }
    // One click can change up to three check cells, so the whole checkbox span of the row is
    // reported.
    emit dataChanged(this->index(index.row(), colNotNull), this->index(index.row(), colAutoInc));
    return true;
  }
  // Text cells accept only EditRole.
  if (role != Qt::EditRole) return false;
  std::string text = value.toString().toStdString();
  if (index.column() == colName)
    r.Name = text;
  else if (index.column() == colType)
    r.Type = text;
  else
    r.Default = text;
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags TColumnsModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (ReadOnly) return f;
  // Checkbox columns are user-checkable but not editable, text columns editable; read-only gives
  // neither.
  return index.column() >= colNotNull ? f | Qt::ItemIsUserCheckable : f | Qt::ItemIsEditable;
}

QVariant TColumnsModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
  // Titles are in TColumn order, so section numbers index them directly; sections outside
  // 0..colCount-1 get no title.
  static const char* const kTitles[] = {"Field Name", "Data Type", "Default ", "Not Null", "Primary Key", "Auto Increament"};
  return section >= 0 && section < colCount ? QString::fromLatin1(kTitles[section]) : QVariant();
}

// ---- indexes grid

void TIndexesModel::Reset(std::vector<TIndexRow> rows) {
  beginResetModel();
  Rows = std::move(rows);
  endResetModel();
}

void TIndexesModel::InsertAfter(int row) {
  // Same placement as the columns grid: below row, or at the top for -1.
  int at = row < 0 ? 0 : std::min(row + 1, rowCount());
  beginInsertRows({}, at, at);
  Rows.insert(Rows.begin() + at, TIndexRow{});
  endInsertRows();
}

void TIndexesModel::Remove(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows({}, row, row);
  Rows.erase(Rows.begin() + row);
  endRemoveRows();
}

int TIndexesModel::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : static_cast<int>(Rows.size()); }
int TIndexesModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : colCount; }

QVariant TIndexesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const TIndexRow& r = Rows.at(static_cast<std::size_t>(index.row()));
  // Index Type offers only these two values; a new TIndexRow starts as NON_UNIQUE.
  if (role == kChoicesRole && index.column() == colType) return QStringList{"UNIQUE", "NON_UNIQUE"};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  if (index.column() == colName) return Q(r.Name);
  if (index.column() == colColumns) return Q(r.Columns);
  return Q(r.Type);
}

bool TIndexesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Every index cell is text, so only EditRole is taken.
  if (!index.isValid() || ReadOnly || role != Qt::EditRole) return false;
  TIndexRow& r = Rows.at(static_cast<std::size_t>(index.row()));
  std::string text = value.toString().toStdString();
  if (index.column() == colName)
    r.Name = text;
  else if (index.column() == colColumns)
    r.Columns = text;
  else
    r.Type = text;
  emit dataChanged(index, index);
  return true;
}

// The same flags apply to every cell.
Qt::ItemFlags TIndexesModel::flags(const QModelIndex&) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  return ReadOnly ? f : f | Qt::ItemIsEditable;
}

QVariant TIndexesModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
  static const char* const kTitles[] = {"Index Name", "Columns", "Index Type"};
  return section >= 0 && section < colCount ? QString::fromLatin1(kTitles[section]) : QVariant();
}

// ---- the form

void TCreateTableForm::ProposeColumns(const TNameValueList& proposal) {
  std::vector<TColumnRow> rows;
  Proposed_.Clear();
  for (std::size_t i = 0; i < proposal.Count(); ++i) {
    // Names are cleaned by the creator first, so the uniqueness check below works on cleaned
    // names.
    std::string base = Creator_.CleanFieldName(proposal.Name(i));
    std::string name = base;
    // Suffixes count up from 2 until no earlier row has the name; e.g. cleaned names a, a, a
    // become a, a_2, a_3.
    for (int n = 2; std::any_of(rows.begin(), rows.end(), [&](const TColumnRow& r) { return SameText(r.Name, name); }); ++n)
      name = base + "_" + std::to_string(n);
    std::string type = proposal.ValueAt(i).empty() ? Creator_.DefaultColumnType : proposal.ValueAt(i);
    // Proposed_ is keyed by the final name, which is what ApplyTypeMode looks up for Auto Detect.
    Proposed_.SetValue(name, type);
    TColumnRow row;
    row.Name = name;
    row.Type = type;
    rows.push_back(row);
  }
  Columns.Reset(std::move(rows));
  // Indexes from an earlier design are dropped.
  Indexes.Reset({});
}

void TCreateTableForm::ShowTable(const TTableInfo& info) {
  Schema = info.Schema;
  TableName = Creator_.CleanTableName(info.TableName);
  TNameValueList proposal;
  // The description's columns become a name=type proposal, so cleaning, uniqueness and Auto Detect
  // work as for proposed columns.
  for (const auto& c : info.Columns) proposal.SetValue(c, info.ColumnTypes.Value(c));
  ProposeColumns(proposal);
  // Rows line up with info.Columns by position, since ProposeColumns keeps the order; flags are
  // looked up by the description's own name, which cleaning may have changed in the row, and the
  // bound on both sizes keeps i inside both vectors.
  for (std::size_t i = 0; i < info.Columns.size() && i < Columns.Rows.size(); ++i) {
    const std::string& c = info.Columns[i];
    TColumnRow& r = Columns.Rows[i];
    r.Default = info.DefaultValues.Value(c);
    r.NotNull = info.IsNotNull(c);
    r.PrimaryKey = info.IsPrimaryKey(c);
    r.AutoIncrement = info.IsIdentity(c);
  }
  // Rows were written directly, so the model is reset for the views to see the flags.
  Columns.Reset(Columns.Rows);
  std::vector<TIndexRow> indexes;
  for (std::size_t i = 0; i < info.IndexColumns.Count(); ++i) {
    const std::string& name = info.IndexColumns.Name(i);
    std::string kind = info.IndexKinds.Value(name);
    // Any index kind other than UNIQUE is shown as NON_UNIQUE; the columns are joined with commas,
    // the form the Columns cell is edited in.
    indexes.push_back({name, Join(info.IndexColumnList(name), ","), kind == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE"});
  }
  Indexes.Reset(std::move(indexes));
}

void TCreateTableForm::ApplyTypeMode(const std::string& mode) {
  for (TColumnRow& r : Columns.Rows) {
    if (mode == "Auto Detect") {
      // Lookup is by the current name: a renamed or inserted column has no proposal and keeps its
      // type.
      std::string proposed = Proposed_.Value(r.Name);
      if (!proposed.empty()) r.Type = proposed;
    } else {
      r.Type = mode;
    }
  }
  // Types were written directly, so the views are reset.
  Columns.Reset(Columns.Rows);
}

std::optional<TCreateTableForm::TProblem> TCreateTableForm::Validate() const {
  std::string table = Trim(TableName);
  // Table-level problems carry row -1, which ShowProblem turns into focus on the name or, for the
  // empty-columns text, the Columns tab.
  if (table.empty()) return TProblem{false, -1, -1, "Please input Table Name"};
  if (std::string m = Creator_.CheckTableName(table); !m.empty()) return TProblem{false, -1, -1, m};
  if (Columns.Rows.empty()) return TProblem{false, -1, -1, "No Field, Please add"};
  for (std::size_t i = 0; i < Columns.Rows.size(); ++i) {
    const TColumnRow& r = Columns.Rows[i];
    const int row = static_cast<int>(i);
    // Messages count rows from 1 while Row stays 0-based; e.g. a duplicate of the first row found
    // in the third reads "at row 1 and row 3" with Row 2.
    const std::string n = std::to_string(i + 1);
    std::string name = Trim(r.Name);
    if (name.empty()) return TProblem{false, row, TColumnsModel::colName, "Please input Field Name, Row: " + n};
    if (std::string m = Creator_.CheckFieldName(name); !m.empty())
      return TProblem{false, row, TColumnsModel::colName, m + " Row: " + n};
    std::string type = Trim(r.Type);
    if (type.empty()) return TProblem{false, row, TColumnsModel::colType, "Please select Data Type, Row: " + n};
    // Key columns may not have a type the creator lists in NonKeyTypes.
    if (r.PrimaryKey) {
      for (const auto& t : Creator_.NonKeyTypes) {
        if (SameText(t, type)) return TProblem{false, row, TColumnsModel::colType, "can not set primary key to data type " + type};
      }
    }
    // Names are compared exactly after trimming, against earlier rows only, so the later row of a
    // pair is reported.
    for (std::size_t j = 0; j < i; ++j) {
      if (Trim(Columns.Rows[j].Name) == name)
        return TProblem{false, row, TColumnsModel::colName,
                        "Duplicate column name \"" + name + "\" at row " + std::to_string(j + 1) + " and row " + n};
    }
  }
  for (std::size_t i = 0; i < Indexes.Rows.size(); ++i) {
    const TIndexRow& r = Indexes.Rows[i];
    const int row = static_cast<int>(i);
    const std::string n = std::to_string(i + 1);
    std::string name = Trim(r.Name);
    if (name.empty()) return TProblem{true, row, TIndexesModel::colName, "Please input Index Name, Row: " + n};
    if (std::string m = Creator_.CheckIndexName(name); !m.empty())
      return TProblem{true, row, TIndexesModel::colName, m + " Row: " + n};
    // Index columns are only required to be non-empty; they are not matched against the column
    // names here.
    if (Trim(r.Columns).empty()) return TProblem{true, row, TIndexesModel::colColumns, "Please input Columns, Row: " + n};
    for (std::size_t j = 0; j < i; ++j) {
      if (Trim(Indexes.Rows[j].Name) == name)
        return TProblem{true, row, TIndexesModel::colName,
                        "Duplicate index name \"" + name + "\" at row " + std::to_string(j + 1) + " and row " + n};
    }
  }
  return std::nullopt;
}

TTableInfo TCreateTableForm::BuildTableInfo() const {
  TTableInfo info;
  info.Schema = Schema;
  info.TableName = Trim(TableName);
  // Flags are stored as text, "-1" for set and "0" for clear.
  auto flag = [](bool b) { return std::string(b ? "-1" : "0"); };
  for (const TColumnRow& r : Columns.Rows) {
    std::string name = Trim(r.Name);
    // Column names, types and defaults are trimmed here before they reach the creator.
    info.Columns.push_back(name);
    info.ColumnTypes.SetValue(name, Trim(r.Type));
    info.NotNullFlags.SetValue(name, flag(r.NotNull));
    info.PrimaryKeyFlags.SetValue(name, flag(r.PrimaryKey));
    info.IdentityFlags.SetValue(name, flag(r.AutoIncrement));
    info.DefaultValues.SetValue(name, Trim(r.Default));
  }
  for (const TIndexRow& r : Indexes.Rows) {
    info.IndexColumns.SetValue(r.Name, Trim(r.Columns));
    // Only the exact text UNIQUE gives a unique index.
    info.IndexKinds.SetValue(r.Name, r.Type == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE");
  }
  return info;
}

std::string TCreateTableForm::BuildSql() const {
  // The description is handed to the shared creator and its text read back; nothing is run.
  TTableInfo info = BuildTableInfo();
  Creator_.SetTableInfo(info);
  Creator_.BuildSQL();
  return Creator_.GetSQLText();
}

std::string TCreateTableForm::Create(bool& created) {
  // created starts false so every early return reports failure.
  created = false;
  TTableInfo info = BuildTableInfo();
  Creator_.SetTableInfo(info);
  std::string sql;
  // A failure while building or creating the table returns here; the statement text is appended
  // only if it was built before the failure.
  try {
    Creator_.BuildSQL();
    sql = Creator_.GetSQLText();
    Creator_.CreateTableOnly();
  } catch (const std::exception& e) {
    return "Table create failed.\r\n" + std::string(e.what()) + (sql.empty() ? "" : "\r\n" + sql);
  }
  created = true;
  // The name is recorded once the table exists, even if an index fails below.
  Created_ = info.TableName;
  try {
    Creator_.CreateIndexes();
  } catch (const std::exception& e) {
    // The table is there: saying the creation failed would have the person
    // try again into a "table exists" error.
    std::string names;
    // Every index name in the design is listed, joined with commas.
    for (std::size_t i = 0; i < info.IndexColumns.Count(); ++i) names += (names.empty() ? "" : ", ") + info.IndexColumns.Name(i);
    return "Table created, index " + names + " failed.\r\n" + e.what() + "\r\n" + sql;
  }
  return "Table created.\r\n" + sql;
}

}  // namespace velmora
