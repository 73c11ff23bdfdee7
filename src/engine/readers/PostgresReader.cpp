#include "engine/readers/PostgresReader.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"

namespace velmora {

namespace {
constexpr const char* kCursor = "velmora_read";

// The statement as a cursor's query: no trailing semicolon; only queries
// that start as one (a leading comment or parenthesis aside) are tried.
bool LooksLikeQuery(const std::string& sql) {
  std::string t = LowerCase(Trim(sql));
  while (!t.empty() && t.front() == '(') t = Trim(t.substr(1));
  return StartsText(t, "select") || StartsText(t, "with") || StartsText(t, "values") || StartsText(t, "table");
}
}  // namespace

bool TPostgresReader::DeclareCursor() {
  if (!LooksLikeQuery(SQL) || Connection_->InTransaction()) return false;
  // Dates and timestamps are read as the server's text (see GetReadSQL).
  std::string read = Connection_->Helper().GetReadSQL(*Connection_, SQL);
  if (read != SQL) TLog::Logger().Debug(read);
  std::string query = TrimRight(read);
  while (!query.empty() && query.back() == ';') query = TrimRight(query.substr(0, query.size() - 1));
  Connection_->StartTransaction();
  OwnTransaction_ = true;
  try {
    Connection_->ExecSQL("declare " + std::string(kCursor) + " no scroll cursor for " + query);
  } catch (const std::exception& e) {
    TLog::Logger().Debug("cursor not declared, reading through the driver: " + std::string(e.what()));
    Connection_->Rollback();
    OwnTransaction_ = false;
    return false;
  }
  return true;
}

void TPostgresReader::Open() {
  RequireConnection();
  Cursor_.Close();
  EndTransaction();
  // Counted before the cursor's transaction: a count that fails (a statement
  // the count cannot wrap) must not abort the transaction that holds the cursor.
  CalcRecordCount();
  const std::int64_t counted = RecordCount;
  if (!DeclareCursor()) {
    TUniDBReader::Open();
    return;
  }
  TLog::Logger().Debug("TUniDBReader.Open");
  TLog::Logger().Debug(SQL);
  try {
    Cursor_.OpenPaged(Connection_->Handle(), kCursor, static_cast<std::size_t>(FetchRows_));
  } catch (const std::exception& e) {
    TLog::Logger().Debug("Script Error: " + SQL + "\r\n" + e.what());
    TLog::GetLogger("cmdline").Error("Run sql error: " + SQL + "\r\n" + e.what());
    Cursor_.Close();
    EndTransaction();
    throw;
  }
  if (FieldNames.empty())
    for (int i = 0; i < Cursor_.FieldCount(); ++i) FieldNames.push_back(Cursor_.FieldName(i));
  RecordCount = counted;
  RecordIndex = 1;
}

void TPostgresReader::Close() {
  TUniDBReader::Close();
  EndTransaction();
}

void TPostgresReader::EndTransaction() noexcept {
  if (!OwnTransaction_) return;
  OwnTransaction_ = false;
  // Committed, as the statement would have been without the cursor (a query
  // may call functions that write); ending the transaction closes the cursor.
  try {
    Connection_->Commit();
  } catch (const std::exception& e) {
    TLog::Logger().Debug("closing the read transaction: " + std::string(e.what()));
    try {
      Connection_->Rollback();
    } catch (...) {
    }
  }
}

}  // namespace velmora
