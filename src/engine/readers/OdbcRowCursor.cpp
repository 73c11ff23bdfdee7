/*
 * Reads ODBC results block by block, either from one direct statement or page by page from a
 * declared server cursor. Both paths go through Start, which reads the column names and the first
 * block and closes on failure. Next moves within the block and calls FetchBlock at its end; in
 * paged reading FetchBlock goes on to the next page while a block is empty. Value converts a
 * column once per row and adds its size to the page's byte count, from which NextPage sizes the
 * next page.
 */
#include "engine/readers/OdbcRowCursor.h"

#include <algorithm>
#include <functional>

#include "base/Exception.h"

namespace velmora {

void TOdbcRowCursor::Open(odbc::Connection& connection, const std::string& sql, std::size_t fetchRows) {
  // Close clears names and state left from an earlier result before they are refilled.
  Close();
  Start([&] {
    Stmt_ = std::make_unique<odbc::Statement>(connection);
    Stmt_->SetRowArraySize(fetchRows < 1 ? 1 : fetchRows);
    if (!Stmt_->ExecDirect(sql)) throw Exception("The statement returned no result set");
  });
}

void TOdbcRowCursor::OpenPaged(odbc::Connection& connection, const std::string& cursor, std::size_t fetchRows) {
  Close();
  Conn_ = &connection;
  Cursor_ = cursor;
  FetchRows_ = fetchRows < 1 ? 1 : fetchRows;
  // The first page is one row: it tells how large a row is.
  Start([&] { ExecPage(1); });
}

void TOdbcRowCursor::Start(const std::function<void()>& execute) {
  try {
    execute();
    for (const auto& c : Stmt_->Columns()) Names_.push_back(c.Name);
    Text_.assign(Names_.size(), {});
    // -1 matches no row number, so the first Value of each column converts it.
    TextRow_.assign(Names_.size(), -1);
    FetchBlock();
  } catch (...) {
    // The cursor is left inactive before the exception goes on.
    Close();
    throw;
  }
}

void TOdbcRowCursor::ExecPage(std::size_t rows) {
  Stmt_ = std::make_unique<odbc::Statement>(*Conn_);
  // The block is never larger than the page it fetches.
  Stmt_->SetRowArraySize(std::min(FetchRows_, rows));
  PageRows_ = rows;
  PageGot_ = 0;
  PageBytes_ = 0;
  if (!Stmt_->ExecDirect("fetch forward " + std::to_string(rows) + " from " + Cursor_))
    throw Exception("The cursor's fetch returned no result set");
}

bool TOdbcRowCursor::NextPage() {
  // Fewer rows than asked means the server cursor is exhausted.
  if (PageGot_ < PageRows_) return false;  // a short page was the last
  std::size_t rows = PageRows_;
  if (PageBytes_ > 0) {
    // 4,000,000 bytes over 1000 rows is 4000 per row; 8 MiB / 4000 gives 2097 rows, kept within
    // 1..MaxPageRows. With no value read, the page size stays as it was.
    std::size_t perRow = std::max<std::size_t>(PageBytes_ / std::max<std::size_t>(PageGot_, 1), 1);
    rows = std::clamp<std::size_t>(PageBytes / perRow, 1, MaxPageRows);
  }
  ExecPage(rows);
  return true;
}

void TOdbcRowCursor::Close() noexcept {
  Stmt_.reset();
  Conn_ = nullptr;
  Cursor_.clear();
  PageRows_ = PageGot_ = PageBytes_ = 0;
  Names_.clear();
  HasRow_ = false;
  FetchError_.clear();
  RowNumber_ = 0;
  BlockRow_ = 0;
}

const std::vector<odbc::ColumnDesc>& TOdbcRowCursor::Columns() const {
  static const std::vector<odbc::ColumnDesc> kNone;
  return Stmt_ ? Stmt_->Columns() : kNone;
}

void TOdbcRowCursor::FetchBlock() {
  BlockRow_ = 0;
  HasRow_ = false;
  try {
    // A fetched block with no rows counts as no row; further pages are tried only in paged
    // reading.
    HasRow_ = Stmt_->Fetch() && Stmt_->RowsInBlock() > 0;
    while (!HasRow_ && Conn_ && NextPage()) HasRow_ = Stmt_->Fetch() && Stmt_->RowsInBlock() > 0;
  } catch (const std::exception& e) {
    // Kept so that HasRow throws later instead of reporting a quiet end.
    FetchError_ = e.what();
    throw Exception("Reading row " + std::to_string(RowNumber_ + 1) + " failed\r\n" + FetchError_);
  }
}

bool TOdbcRowCursor::HasRow() const {
  if (!FetchError_.empty())
    throw Exception("The source cannot be read past row " + std::to_string(RowNumber_) + "\r\n" + FetchError_);
  return HasRow_;
}

void TOdbcRowCursor::Next() {
  if (!Stmt_ || !HasRow_) return;
  ++RowNumber_;
  ++PageGot_;
  // Inside the block only the index moves; the driver is called at the block's end.
  if (++BlockRow_ < Stmt_->RowsInBlock()) return;
  FetchBlock();
}

TDataValue TOdbcRowCursor::Value(int i) {
  if (!HasRow_) throw Exception("No current row");
  if (i < 0 || i >= FieldCount()) throw Exception("Field index " + std::to_string(i) + " out of range");
  if (Stmt_->IsNull(BlockRow_, i)) return TDataValue();
  std::string& text = Text_[i];
  // Asking the same column again in one row reuses the text and counts its bytes once.
  if (TextRow_[i] != RowNumber_) {
    text.clear();
    Stmt_->AppendText(BlockRow_, i, text);
    TextRow_[i] = RowNumber_;
    PageBytes_ += text.size();
  }
  return Stmt_->IsBinaryColumn(i) ? TDataValue::Bytes(text) : TDataValue::Text(text);
}

}  // namespace velmora
