/*
 * Runs one SQL text through an ODBC statement handle and hands back its result in blocks. Run
 * closes any earlier statement and creates a new one sized for BlockRows_ rows per driver fetch,
 * then executes it. When there is no result it records the affected-row count and closes;
 * otherwise it copies the column descriptions into Fields_ and marks the result active. Fetch then
 * walks the driver's row blocks, copying null flags and texts into TResultRow. Lock_ guards only
 * the Stmt_ pointer against Cancel, and Cancelled_ turns any later failure into the cancel
 * message.
 */
#include "dbaccess/StatementRunner.h"

#include "base/Exception.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/odbc/OdbcError.h"

namespace velmora {

TStatementRunner::TStatementRunner(TDBConnection& connection) : Connection_(&connection) {}

TStatementRunner::~TStatementRunner() { Close(); }

void TStatementRunner::Cancel() noexcept {
  // Set before taking the lock: Fetch checks this flag before each new block, so it stops even
  // when the statement is between driver calls.
  Cancelled_ = true;
  std::lock_guard<std::mutex> lock(Lock_);
  if (Stmt_) Stmt_->Cancel();
}

void TStatementRunner::Close() noexcept {
  // Moving Stmt_ out under the lock means a concurrent Cancel sees either the old statement or
  // null, never one that is being destroyed.
  std::unique_ptr<odbc::Statement> old;
  {
    std::lock_guard<std::mutex> lock(Lock_);
    old = std::move(Stmt_);
  }
  // Freed outside the lock; freeing the handle also releases the SQLite
  // driver's lock on the database file.
  old.reset();
  Active_ = false;
  Eof_ = true;
  HaveBlock_ = false;
  // Cleared here because Run appends each column with push_back; without this a second result
  // would keep the first result's columns.
  Fields_.clear();
}

// Only valid inside a catch handler, because the bare throw rethrows the exception being handled.
void TStatementRunner::Rethrow() {
  if (Cancelled_) throw Exception("Cancelled by the user");
  throw;
}

bool TStatementRunner::Run(const std::string& sql) {
  Close();
  if (!Connection_->Connected()) throw Exception("Not connected");
  // Reset after Close, so a cancel aimed at the previous statement does not turn this run's errors
  // into "Cancelled by the user".
  Cancelled_ = false;
  Affected_ = -1;
  {
    // The handle is created and sized outside the lock; only publishing it into Stmt_ is guarded,
    // so Cancel never waits on allocation.
    auto st = std::make_unique<odbc::Statement>(Connection_->Handle());
    st->SetRowArraySize(BlockRows_);
    std::lock_guard<std::mutex> lock(Lock_);
    Stmt_ = std::move(st);
  }
  odbc::Statement& st = *Stmt_;
  bool hasResult = false;
  try {
    hasResult = st.ExecDirect(sql);
  } catch (const std::exception&) {
    Close();
    Rethrow();
  }
  if (!hasResult) {
    // Read before Close, which frees the handle that holds the count.
    Affected_ = st.RowCount();
    Close();
    return false;
  }
  for (const odbc::ColumnDesc& c : st.Columns()) {
    TDBFieldDesc f;
    f.Name = c.Name;
    f.SqlType = c.SqlType;
    f.DataType = FieldTypeOfSqlType(c.SqlType, c.DecimalDigits);
    f.Size = c.Size;
    f.Scale = c.DecimalDigits;
    f.Nullable = c.Nullable;
    Fields_.push_back(std::move(f));
  }
  Active_ = true;
  Eof_ = false;
  HaveBlock_ = false;
  return true;
}

bool TStatementRunner::IsBinaryColumn(std::size_t column) const {
  return column < Fields_.size() && odbc::IsBinarySqlType(Fields_[column].SqlType);
}

// With BlockRows_ 100 and max 250 on a fresh result, three blocks are fetched and 100+100+50 rows
// copied. BlockRow_ is left at 50, so the next call continues in that block without a driver
// fetch.
std::size_t TStatementRunner::Fetch(std::size_t max, std::vector<TResultRow>& rows) {
  if (!Active_ || Eof_) return 0;
  odbc::Statement& st = *Stmt_;
  std::size_t added = 0;
  try {
    while (added < max) {
      if (!HaveBlock_ || BlockRow_ >= st.RowsInBlock()) {
        if (Cancelled_) throw Exception("Cancelled by the user");
        if (!st.Fetch()) {
          Eof_ = true;
          break;
        }
        HaveBlock_ = true;
        BlockRow_ = 0;
        // An empty block adds no row; the loop goes back and fetches the next block.
        if (st.RowsInBlock() == 0) continue;
      }
      TResultRow row;
      row.Values.resize(Fields_.size());
      row.Nulls.resize(Fields_.size());
      for (std::size_t c = 0; c < Fields_.size(); ++c) {
        row.Nulls[c] = st.IsNull(BlockRow_, c);
        // A NULL column keeps an empty string; Nulls is what tells it apart from empty text.
        if (!row.Nulls[c]) row.Values[c] = st.Text(BlockRow_, c);
      }
      rows.push_back(std::move(row));
      ++BlockRow_;
      ++added;
    }
  } catch (const std::exception&) {
    Rethrow();
  }
  return added;
}

}  // namespace velmora
