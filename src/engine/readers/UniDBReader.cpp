/*
 * Runs a source's statement over ODBC and serves it as a forward-only row source. Open closes any
 * earlier cursor, reads through the statement the connection's helper gives (it may differ from
 * SQL), fills FieldNames only when empty, counts the rows and sets RecordIndex to 1. Next advances
 * RecordIndex and the cursor together, and GotoIndex only walks forward. SetConnection must come
 * first.
 */
#include "engine/readers/UniDBReader.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"

namespace velmora {

void TUniDBReader::SetConnection(TDBConnection& connection) { Connection_ = &connection; }

void TUniDBReader::RequireConnection() const {
  if (!Connection_) throw Exception("The reader has no connection");
}

void TUniDBReader::Open() {
  RequireConnection();
  TLog::Logger().Debug("TUniDBReader.Open");
  TLog::Logger().Debug(SQL);
  Cursor_.Close();
  try {
    // The kind may read some columns through another statement (PostgreSQL:
    // dates as the server's text, which its driver would change).
    std::string read = Connection_->Helper().GetReadSQL(*Connection_, SQL);
    if (read != SQL) TLog::Logger().Debug(read);
    // SetFetchRows keeps FetchRows_ at 1 or more, so the cast never sees a negative.
    Cursor_.Open(Connection_->Handle(), read, static_cast<std::size_t>(FetchRows_));
  } catch (const std::exception& e) {
    TLog::Logger().Debug("Script Error: " + SQL + "\r\n" + e.what());
    TLog::GetLogger("cmdline").Error("Run sql error: " + SQL + "\r\n" + e.what());
    // Rethrown after logging, so the caller still gets the database's error.
    throw;
  }
  if (FieldNames.empty())
    for (int i = 0; i < Cursor_.FieldCount(); ++i) FieldNames.push_back(Cursor_.FieldName(i));
  CalcRecordCount();
  RecordIndex = 1;
}

void TUniDBReader::OpenFirst(int n) {
  if (!SameText(SourceType, "Query")) {
    Open();
    return;
  }
  RequireConnection();
  std::string sql = Connection_->Helper().LimitRows(SQL, n);
  TLog::Logger().Debug("TUniDBReader.OpenFirst");
  TLog::Logger().Debug(sql);
  Cursor_.Close();
  try {
    Cursor_.Open(Connection_->Handle(), Connection_->Helper().GetReadSQL(*Connection_, sql),
                 static_cast<std::size_t>(n < 1 ? 1 : n));
  } catch (const std::exception& e) {
    TLog::Logger().Debug("TUniDBReader.OpenFirst error: " + std::string(e.what()));
    // The error is only logged: FieldNames, the count and RecordIndex are left as they were.
    return;
  }
  if (FieldNames.empty())
    for (int i = 0; i < Cursor_.FieldCount(); ++i) FieldNames.push_back(Cursor_.FieldName(i));
  // Unlike Open, RecordIndex is not reset here.
  CalcRecordCount();
}

void TUniDBReader::CalcRecordCount() {
  RecordCount = -1;
  if (!Connection_) return;
  // Counts over SQL itself, not the read statement: "select * from t" becomes "select count(1)
  // from (select * from t) a".
  std::string countSql = "select count(1) from (" + SQL + ") a";
  try {
    TOdbcRowCursor count;
    count.Open(Connection_->Handle(), countSql, 1);
    if (count.HasRow()) {
      long long n = 0;
      // Text that is not an integer leaves -1, so IgnoreRecordCount becomes true.
      if (TryParseInteger(count.Value(0).Data(), n)) RecordCount = n;
    }
  } catch (const std::exception& e) {
    TLog::Logger().Debug("count query error: " + countSql + "\r\n" + e.what());
    RecordCount = -1;
  }
}

void TUniDBReader::Close() {
  FieldNames.clear();
  Cursor_.Close();
  RecordCount = 0;
}

void TUniDBReader::GotoIndex(std::int64_t n) {
  TLog::Logger().Debug("TUniDBReader.GotoIndex, param index: " + std::to_string(n) + ", self index: " +
                       std::to_string(RecordIndex) + ", RecNo: " + std::to_string(Cursor_.RowNumber() + 1));
  // The cursor cannot rewind: row 1 is only reachable while still on it.
  if (n == 1 && RecordIndex != 1) {
    if (!Cursor_.Active()) throw Exception("Query is not active");
    if (!Cursor_.HasRow()) throw Exception("Query is end");
  }
  while (RecordIndex < n && Cursor_.HasRow()) Next();
}

bool TUniDBReader::HasNext() { return Cursor_.Active() && Cursor_.HasRow(); }

void TUniDBReader::Next() {
  ++RecordIndex;
  Cursor_.Next();
}

std::string TUniDBReader::GetFieldName(int i) {
  // Names already in FieldNames win over the cursor's own.
  if (i >= 0 && i < static_cast<int>(FieldNames.size())) return FieldNames[i];
  return Cursor_.FieldName(i);
}

TDataValue TUniDBReader::GetValue(int i) { return Cursor_.Value(i); }

}  // namespace velmora
