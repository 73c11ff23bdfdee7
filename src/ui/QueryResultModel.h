#pragma once
//! The rows of one result set as a table model: column titles from the
//! result, record numbers as row titles, rows fetched in blocks on the
//! side's worker as the view scrolls (canFetchMore / fetchMore), never on the
//! GUI thread.
//!
//! A result is editable only when it comes from one table with a primary key
//! whose columns are all in it (SetEditTarget); edits are kept until Post,
//! which updates the changed rows by their key values inside one transaction
//! (all or none). Any other result is read-only and ReadOnlyReason says why.
//! GUI thread only.

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/StatementRunner.h"
#include "dbaccess/dialogs/DBWorker.h"

namespace velmora {

class TDBObjectFactory;
class TDBWorker;

class TQueryResultModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kBlockRows = 100;

  TQueryResultModel(TDBWorker& worker, QObject* parent = nullptr);
  ~TQueryResultModel() override;

  //! Shows a result: the runner holds it open (its first rows already read
  //! into rows). The model shares the runner with the worker's calls.
  void SetResult(std::shared_ptr<TStatementRunner> runner, std::vector<TResultRow> rows);
  //! Drops the result (the statement is freed on the worker).
  void Clear();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  //! Fetches every remaining row, then calls done (error text or empty).
  void FetchAll(std::function<void(const QString& error)> done);
  bool Fetching() const { return Fetching_; }
  bool AtEnd() const;
  //! The value as the copy modes and the text viewer take it: text as read,
  //! binary values as upper-case hex (two digits a byte), NULL as "".
  QString CellText(int row, int column) const;
  QString ColumnTitle(int column) const;
  bool IsBinaryColumn(int column) const;
  bool IsMemoColumn(int column) const;

  //! Makes the result editable on a table with its key columns (names as in
  //! the result); reason empty. Or, with no key, read-only for reason.
  void SetEditTarget(TDBObjectFactory* factory, const std::string& schema, const std::string& table,
                     const std::vector<std::string>& keyColumns, const QString& reason);
  bool Editable() const { return Factory_ != nullptr; }
  QString ReadOnlyReason() const { return ReadOnlyReason_; }
  bool HasEdits() const { return !Edits_.empty(); }
  //! Sends the edits (one UPDATE per changed row, by key, in one transaction)
  //! on the worker; done gets the error text (edits kept) or empty (applied).
  void Post(std::function<void(const QString& error)> done);
  //! Drops the edits not posted.
  void CancelEdits();
  //! The statements Post would run, with their values (for the log and tests).
  struct TUpdate {
    std::string Sql;
    std::vector<std::optional<std::string>> Values;  //!< set values, then key values
  };
  std::vector<TUpdate> PendingUpdates() const;

 signals:
  //! A block fetch failed (the rows read so far stay).
  void FetchFailed(const QString& error);

 private:
  QPointer<TDBWorker> Worker_;
  std::shared_ptr<TStatementRunner> Runner_;
  std::vector<TDBFieldDesc> Fields_;
  std::vector<bool> Binary_;
  std::vector<TResultRow> Rows_;
  bool Eof_ = true;
  bool Fetching_ = false;
  TDBObjectFactory* Factory_ = nullptr;
  std::string Schema_, Table_;
  std::vector<int> KeyColumns_;
  QString ReadOnlyReason_;
  std::map<int, std::map<int, std::optional<std::string>>> Edits_;  // row -> column -> new value
  void FetchBlock(std::size_t rows, std::function<void(const QString&)> then);
  std::optional<std::string> Value(int row, int column, bool edited) const;
};

//! The table a statement reads when it reads exactly one ("select ... from
//! name [alias] [where ...] [order by ...]", no join, union, grouping,
//! computed column or sub-select): schema (possibly empty) and table,
//! unquoted. Pure.
std::optional<std::pair<std::string, std::string>> SingleTableOf(const std::string& sql);

}  // namespace velmora
