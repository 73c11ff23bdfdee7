/*
 * A table model over one query result: rows are fetched in blocks on the database worker and
 * appended on the GUI thread, edits are held in an overlay apart from the fetched rows, and Post
 * sends them as keyed UPDATE statements in a single transaction. SetResult installs a statement
 * runner together with its first rows, and Clear hands that runner to the worker to close.
 * SetEditTarget has to come after SetResult, because it maps key names onto the result's columns;
 * PendingUpdates and Post rely on that mapping. SingleTableOf judges from the SQL text alone
 * whether a result comes from one table.
 */
#include "ui/QueryResultModel.h"

#include <QBrush>
#include <QColor>
#include <QRegularExpression>
#include <algorithm>

#include "base/Log.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/dialogs/DBWorker.h"

namespace velmora {
namespace {

// Display text longer than this is cut and ends in an ellipsis; EditRole and CellText keep the
// full text.
constexpr int kShownChars = 200;

// Binary values become upper-case hex, two characters per byte.
QString Hex(const std::string& bytes) {
  return QString::fromLatin1(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex().toUpper());
}

// "a.b", "\"a\".\"b\"", "[a].[b]" -> parts without quotes.
std::vector<std::string> NameParts(const std::string& name) {
  // Worked example: "[dbo].[My.Tab]" gives "dbo" and "My.Tab", because a dot inside brackets or
  // quotes is kept and only a dot outside them splits. An unclosed quote puts the rest of the name
  // into the last part.
  std::vector<std::string> parts;
  std::string part;
  char close = 0;
  for (char c : name) {
    if (close) {
      if (c == close)
        close = 0;
      else
        part += c;
    } else if (c == '"' || c == '`') {
      close = c;
    } else if (c == '[') {
      close = ']';
    } else if (c == '.') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

}  // namespace

// Gives schema and table for a plain select from one table, which may be qualified, aliased,
// filtered and ordered; anything else gives nothing. Example: "select * from hr.emp e where id =
// 1" gives ("hr", "emp"), while "select count(*) from emp" fails the parenthesis check. The
// forbidden words are searched for in the whole text, so such a word anywhere, even inside a where
// clause, also gives nothing.
std::optional<std::pair<std::string, std::string>> SingleTableOf(const std::string& sql) {
  static const QRegularExpression shape(
      QStringLiteral("^\\s*select\\s+(.+?)\\s+from\\s+((?:\"[^\"]+\"|\\[[^\\]]+\\]|`[^`]+`|[\\w$#@]+)"
                     "(?:\\.(?:\"[^\"]+\"|\\[[^\\]]+\\]|`[^`]+`|[\\w$#@]+))?)"
                     "(?:\\s+(?:as\\s+)?(?!where\\b|order\\b)\\w+)?"
                     "(?:\\s+where\\s+.*?)?(?:\\s+order\\s+by\\s+.*?)?\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression forbidden(
      QStringLiteral("\\b(join|union|intersect|except|group\\s+by|having|distinct|limit|fetch|top)\\b|\\(\\s*select\\b"),
      QRegularExpression::CaseInsensitiveOption);
  // Comments before the statement belong to no part of it.
  static const QRegularExpression leadingComments(QStringLiteral("^(\\s*(--[^\\n]*(\\n|$)|/\\*.*?\\*/))*"),
                                                  QRegularExpression::DotMatchesEverythingOption);
  const QString text = QString::fromStdString(sql).remove(leadingComments);
  auto m = shape.match(text);
  if (!m.hasMatch() || forbidden.match(text).hasMatch()) return std::nullopt;
  // A computed column (a function, an aggregate, a sub-select) has no
  // place in the table to post an edit to.
  if (m.captured(1).contains(u'(')) return std::nullopt;
  std::vector<std::string> parts = NameParts(m.captured(2).toStdString());
  // An unqualified name gives an empty schema.
  if (parts.size() == 1) return std::make_pair(std::string(), parts[0]);
  return std::make_pair(parts[0], parts[1]);
}

TQueryResultModel::TQueryResultModel(TDBWorker& worker, QObject* parent) : QAbstractTableModel(parent), Worker_(&worker) {}

TQueryResultModel::~TQueryResultModel() { Clear(); }

void TQueryResultModel::SetResult(std::shared_ptr<TStatementRunner> runner, std::vector<TResultRow> rows) {
  // Clear runs first, so the previous runner is passed on for closing and the edits and key
  // mapping are dropped; SetEditTarget has to be called again after this.
  Clear();
  beginResetModel();
  Runner_ = std::move(runner);
  Fields_ = Runner_->Fields();
  Binary_.clear();
  // Each column's binary flag is read once here; it then drives hex display, copying and the
  // refusal of edits.
  for (std::size_t c = 0; c < Fields_.size(); ++c) Binary_.push_back(Runner_->IsBinaryColumn(c));
  Rows_ = std::move(rows);
  // When the first rows already reached the end, Eof_ is true and canFetchMore never asks for
  // more.
  Eof_ = Runner_->Eof();
  endResetModel();
}

void TQueryResultModel::Clear() {
  // Moving Runner_ out leaves it null, so a block fetch still in flight sees runner != Runner_ and
  // drops its rows.
  if (Runner_) {
    // The statement is freed where the result is read: on the worker, after
    // a fetch that may still run.
    std::shared_ptr<TStatementRunner> runner = std::move(Runner_);
    // A worker that is gone has ended its thread: closing here is safe then.
    if (Worker_)
      Worker_->Run(nullptr, [runner]() { runner->Close(); }, nullptr);
    else
      runner->Close();
  }
  // Only a model that shows something is reset, so clearing an empty model emits no reset.
  if (!Fields_.empty() || !Rows_.empty()) {
    beginResetModel();
    Fields_.clear();
    Binary_.clear();
    Rows_.clear();
    endResetModel();
  }
  // With no runner the model counts as at the end: AtEnd is true and canFetchMore is false.
  Eof_ = true;
  Edits_.clear();
  Factory_ = nullptr;
  KeyColumns_.clear();
  ReadOnlyReason_.clear();
}

int TQueryResultModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Rows_.size());
}

int TQueryResultModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Fields_.size());
}

bool TQueryResultModel::IsBinaryColumn(int column) const {
  return column >= 0 && column < static_cast<int>(Binary_.size()) && Binary_[column];
}

bool TQueryResultModel::IsMemoColumn(int column) const {
  if (column < 0 || column >= static_cast<int>(Fields_.size())) return false;
  const TFieldType t = Fields_[column].DataType;
  return t == ftMemo || t == ftWideMemo || t == ftFmtMemo;
}

// With edited set, an overlay value wins over the fetched one; nullopt means SQL null. A row
// outside the fetched rows throws through at().
std::optional<std::string> TQueryResultModel::Value(int row, int column, bool edited) const {
  if (edited) {
    auto r = Edits_.find(row);
    if (r != Edits_.end()) {
      auto c = r->second.find(column);
      if (c != r->second.end()) return c->second;
    }
  }
  const TResultRow& values = Rows_.at(row);
  if (values.Nulls.at(column)) return std::nullopt;
  return values.Values.at(column);
}

QString TQueryResultModel::CellText(int row, int column) const {
  std::optional<std::string> v = Value(row, column, true);
  if (!v) return {};
  return IsBinaryColumn(column) ? Hex(*v) : QString::fromStdString(*v);
}

QString TQueryResultModel::ColumnTitle(int column) const { return QString::fromStdString(Fields_.at(column).Name); }

QVariant TQueryResultModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(Rows_.size())) return {};
  const int row = index.row(), col = index.column();
  switch (role) {
    case Qt::DisplayRole: {
      std::optional<std::string> v = Value(row, col, true);
      // A null shows as grey "(null)" text, while EditRole and CellText give it as empty text.
      if (!v) return QStringLiteral("(null)");
      QString text = IsBinaryColumn(col) ? Hex(*v) : QString::fromStdString(*v);
      // Worked example: a 300-character value shows its first 200 characters and an ellipsis;
      // newlines become spaces so each row stays on one line.
      if (text.size() > kShownChars) text = text.left(kShownChars) + QChar(0x2026);
      return text.replace(u'\n', u' ');
    }
    case Qt::EditRole:
      return CellText(row, col);
    case Qt::ForegroundRole:
      if (!Value(row, col, true)) return QBrush(QColor(Qt::gray));
      return {};
    case Qt::BackgroundRole: {
      auto r = Edits_.find(row);
      // An edited cell has a pale yellow background until its edit is posted, cancelled or set
      // back to the fetched value.
      if (r != Edits_.end() && r->second.count(col)) return QBrush(QColor(255, 250, 205));
      return {};
    }
    default:
      return {};
  }
}

QVariant TQueryResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal)
    return section < static_cast<int>(Fields_.size()) ? ColumnTitle(section) : QVariant();
  // The vertical header shows 1-based record numbers: row 0 is "1".
  return QString::number(section + 1);  // the record number
}

Qt::ItemFlags TQueryResultModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // Binary columns are never editable, whatever the edit target.
  if (Editable() && !IsBinaryColumn(index.column())) f |= Qt::ItemIsEditable;
  return f;
}

bool TQueryResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !Editable() || !index.isValid() || IsBinaryColumn(index.column())) return false;
  std::optional<std::string> v;
  // A null QVariant stores a null edit; any other value is stored as its string form.
  if (!value.isNull()) v = value.toString().toStdString();
  // Typing the fetched value again removes that cell's edit, so the overlay holds real changes
  // only; an emptied row map is then erased too, so Post finds nothing for that row.
  if (v == Value(index.row(), index.column(), false))
    Edits_[index.row()].erase(index.column());
  else
    Edits_[index.row()][index.column()] = v;
  if (Edits_[index.row()].empty()) Edits_.erase(index.row());
  emit dataChanged(index, index);
  return true;
}

bool TQueryResultModel::AtEnd() const { return !Runner_ || Eof_; }

bool TQueryResultModel::canFetchMore(const QModelIndex& parent) const {
  // One fetch at a time: while a block is under way, Fetching_ turns away the view's further
  // requests.
  return !parent.isValid() && Runner_ && !Eof_ && !Fetching_;
}

void TQueryResultModel::fetchMore(const QModelIndex& parent) {
  if (canFetchMore(parent)) FetchBlock(kBlockRows, nullptr);
}

// The worker fills shared buffers, and the completion appends them on the GUI thread. The captured
// runner copy keeps the statement alive even if Clear or SetResult runs in the meantime.
void TQueryResultModel::FetchBlock(std::size_t count, std::function<void(const QString&)> then) {
  Fetching_ = true;
  std::shared_ptr<TStatementRunner> runner = Runner_;
  auto rows = std::make_shared<std::vector<TResultRow>>();
  auto eof = std::make_shared<bool>(false);
  Worker_->Run(
      this,
      [runner, rows, eof, count]() {
        runner->Fetch(count, *rows);
        *eof = runner->Eof();
      },
      [this, runner, rows, eof, then](const QString& error) {
        Fetching_ = false;
        // Fetching_ is cleared before this check, so a replaced result does not block fetches for
        // the new one; for a replaced result, then is never called.
        if (runner != Runner_) return;  // a newer result replaced this one
        if (!rows->empty()) {
          const int first = static_cast<int>(Rows_.size());
          beginInsertRows({}, first, first + static_cast<int>(rows->size()) - 1);
          for (TResultRow& r : *rows) Rows_.push_back(std::move(r));
          endInsertRows();
        }
        // An error ends fetching for good: Eof_ is set, so canFetchMore stays false, and
        // FetchFailed carries the message.
        Eof_ = *eof || !error.isEmpty();
        if (!error.isEmpty()) emit FetchFailed(error);
        if (then) then(error);
      });
}

void TQueryResultModel::FetchAll(std::function<void(const QString&)> done) {
  if (AtEnd()) {
    if (done) done(QString());
    return;
  }
  // Rather than start a second fetch beside the running one, this queues an empty worker job and
  // calls FetchAll again from its completion.
  if (Fetching_) {
    // Wait for the fetch under way, then go on.
    Worker_->Run(this, []() {}, [this, done](const QString&) { FetchAll(done); });
    return;
  }
  // Half the maximum size_t serves as the count for "every remaining row", so they are read in a
  // single block.
  FetchBlock(static_cast<std::size_t>(-1) / 2, done);
}

// Key names are matched to result column titles case-insensitively, so key "ID" matches column
// "id". If any key is missing, the model stays read-only with a reason that names that column and
// the table.
void TQueryResultModel::SetEditTarget(TDBObjectFactory* factory, const std::string& schema, const std::string& table,
                                      const std::vector<std::string>& keyColumns, const QString& reason) {
  Factory_ = nullptr;
  KeyColumns_.clear();
  ReadOnlyReason_ = reason;
  if (!factory || keyColumns.empty()) {
    if (ReadOnlyReason_.isEmpty()) ReadOnlyReason_ = QStringLiteral("Read-only: the result has no key to post edits by.");
    return;
  }
  for (const std::string& key : keyColumns) {
    auto it = std::find_if(Fields_.begin(), Fields_.end(), [&](const TDBFieldDesc& f) {
      return QString::fromStdString(f.Name).compare(QString::fromStdString(key), Qt::CaseInsensitive) == 0;
    });
    if (it == Fields_.end()) {
      ReadOnlyReason_ = QStringLiteral("Read-only: the result does not hold the key column ") +
                        QString::fromStdString(key) + QStringLiteral(" of ") + QString::fromStdString(table) + ".";
      // Columns already matched for earlier keys are dropped, so a partial key is never used.
      KeyColumns_.clear();
      return;
    }
    KeyColumns_.push_back(static_cast<int>(it - Fields_.begin()));
  }
  Factory_ = factory;
  Schema_ = schema;
  Table_ = table;
  ReadOnlyReason_.clear();
}

std::vector<TQueryResultModel::TUpdate> TQueryResultModel::PendingUpdates() const {
  std::vector<TUpdate> updates;
  if (!Factory_) return updates;
  TDBHelper& helper = Factory_->GetConnection().Helper();
  const std::string name = helper.QualifyName(Schema_, Table_);
  for (const auto& [row, columns] : Edits_) {
    TUpdate u;
    std::string set, where;
    // Parameters are numbered across SET and then WHERE. Example: edits to columns a and b of a
    // row keyed by id = 7 give "update t set a = :p0, b = :p1 where id = :p2" with Values {new a,
    // new b, "7"}. A null key value gives "is null" and uses no parameter.
    int p = 0;
    for (const auto& [col, value] : columns) {
      set += (set.empty() ? "" : ", ") + helper.QuoteFieldName(Fields_[col].Name) + " = :p" + std::to_string(p++);
      u.Values.push_back(value);
    }
    for (int key : KeyColumns_) {
      // The WHERE clause uses the fetched key values, not edited ones, so a row whose key column
      // was edited is still found by its old key.
      std::optional<std::string> old = Value(row, key, false);
      const std::string field = helper.QuoteFieldName(Fields_[key].Name);
      where += (where.empty() ? "" : " and ") + (old ? field + " = :p" + std::to_string(p++) : field + " is null");
      if (old) u.Values.push_back(old);
    }
    u.Sql = "update " + name + " set " + set + " where " + where;
    updates.push_back(std::move(u));
  }
  return updates;
}

void TQueryResultModel::Post(std::function<void(const QString&)> done) {
  if (!Factory_ || Edits_.empty()) {
    if (done) done(QString());
    return;
  }
  std::vector<TUpdate> updates = PendingUpdates();
  TDBObjectFactory* factory = Factory_;
  Worker_->Run(
      this,
      [factory, updates]() {
        TDBConnection& c = factory->GetConnection();
        // Every row's update shares one transaction, so any failure rolls back the whole post.
        c.StartTransaction();
        try {
          for (const TUpdate& u : updates) {
            TLog::Logger().Info(u.Sql);
            TDBQuery q(c);
            q.SetSQL(u.Sql);
            for (std::size_t i = 0; i < u.Values.size(); ++i) {
              // Values was filled in the same order as the :pN numbers, so index i is parameter
              // pi.
              if (u.Values[i])
                q.ParamByName("p" + std::to_string(i)).SetText(*u.Values[i]);
              else
                q.ParamByName("p" + std::to_string(i)).SetNull();
            }
            long long n = q.Execute();
            // Each update must change exactly one row; matching 0 rows or several throws, which
            // rolls everything back and reports the statement.
            if (n != 1) {
              throw std::runtime_error("The edit was not posted: " + std::to_string(n) +
                                       " rows matched the key of the changed row (" + u.Sql + ").");
            }
          }
          c.Commit();
        } catch (...) {
          c.Rollback();
          throw;
        }
      },
      [this, done](const QString& error) {
        // On success the overlay is copied into the fetched rows and then cleared; on an error the
        // edits stay, so they can be corrected and posted again.
        if (error.isEmpty()) {
          for (auto& [row, columns] : Edits_)
            for (auto& [col, value] : columns) {
              Rows_[row].Nulls[col] = !value;
              Rows_[row].Values[col] = value.value_or(std::string());
            }
          Edits_.clear();
          // The whole range is signalled so that every yellow background is repainted.
          if (!Rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        }
        if (done) done(error);
      });
}

void TQueryResultModel::CancelEdits() {
  // With no edits, no change is signalled.
  if (Edits_.empty()) return;
  Edits_.clear();
  if (!Rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

}  // namespace velmora
