#include "engine/readers/PostgresReader.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/kinds/PgConnection.h"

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
std::string WithoutTrailingSemicolons(const std::string& sql) {
  std::string query = TrimRight(sql);
  while (!query.empty() && query.back() == ';') query = TrimRight(query.substr(0, query.size() - 1));
  return query;
}
}  // namespace

TPostgresReader::TPostgresReader() = default;
TPostgresReader::~TPostgresReader() { CloseCopy(); }

bool TPostgresReader::OpenCopy() {
  if (!LooksLikeQuery(SQL)) return false;
  std::string read = Connection_->Helper().GetReadSQL(*Connection_, SQL);
  if (read != SQL) TLog::Logger().Debug(read);
  const std::string query = WithoutTrailingSemicolons(read);
  try {
    if (!Pg_) {
      // The ODBC session's own settings: ISO dates (only dates the rewrite
      // above leaves alone, e.g. inside arrays, are affected), floats with
      // every digit that tells them apart, bytea as hex.
      std::map<std::string, std::string> settings = {
          {"host", Connection_->Server},
          {"dbname", Connection_->Database},
          {"user", Connection_->Username},
          {"password", Connection_->Password},
          {"connect_timeout", std::to_string(Connection_->LoginTimeout() > 0 ? Connection_->LoginTimeout() : 15)},
          {"options", "-c DateStyle=ISO -c extra_float_digits=3 -c bytea_output=hex"}};
      if (Connection_->Port > 0) settings["port"] = std::to_string(Connection_->Port);
      Pg_ = std::make_unique<TPgConnection>(settings);
    }
    Copy_.Open(Pg_->Handle(), query);
  } catch (const std::exception& e) {
    if (Copy_.Active()) {
      // The COPY started and its first row failed: the same read through the
      // driver would fail the same way.
      TLog::Logger().Debug("Script Error: " + SQL + "\r\n" + e.what());
      TLog::GetLogger("cmdline").Error("Run sql error: " + SQL + "\r\n" + e.what());
      CloseCopy();
      throw;
    }
    TLog::Logger().Debug("COPY read not started, reading through the driver: " + std::string(e.what()));
    CloseCopy();
    return false;
  }
  return true;
}

void TPostgresReader::CloseCopy() noexcept {
  // A COPY left before its end keeps the connection busy: drop it.
  if (!Copy_.Close() || (Pg_ && PQstatus(Pg_->Handle()) != CONNECTION_OK)) Pg_.reset();
}

bool TPostgresReader::DeclareCursor() {
  if (!LooksLikeQuery(SQL) || Connection_->InTransaction()) return false;
  // Dates and timestamps are read as the server's text (see GetReadSQL).
  std::string read = Connection_->Helper().GetReadSQL(*Connection_, SQL);
  if (read != SQL) TLog::Logger().Debug(read);
  const std::string query = WithoutTrailingSemicolons(read);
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
  CloseCopy();
  Cursor_.Close();
  EndTransaction();
  // Counted before the cursor's transaction: a count that fails (a statement
  // the count cannot wrap) must not abort the transaction that holds the cursor.
  CalcRecordCount();
  const std::int64_t counted = RecordCount;
  if (OpenCopy()) {
    TLog::Logger().Debug("TUniDBReader.Open");
    TLog::Logger().Debug(SQL);
    if (FieldNames.empty())
      for (int i = 0; i < Copy_.FieldCount(); ++i) FieldNames.push_back(Copy_.FieldName(i));
    RecordCount = counted;
    RecordIndex = 1;
    return;
  }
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

void TPostgresReader::OpenFirst(int n) {
  CloseCopy();
  TUniDBReader::OpenFirst(n);
}

void TPostgresReader::Close() {
  CloseCopy();
  TUniDBReader::Close();
  EndTransaction();
}

void TPostgresReader::GotoIndex(std::int64_t n) {
  if (!Copy_.Active()) {
    TUniDBReader::GotoIndex(n);
    return;
  }
  if (n == 1 && RecordIndex != 1 && !Copy_.HasRow()) throw Exception("Query is end");
  while (RecordIndex < n && Copy_.HasRow()) Next();
}

bool TPostgresReader::HasNext() { return Copy_.Active() ? Copy_.HasRow() : TUniDBReader::HasNext(); }

void TPostgresReader::Next() {
  if (!Copy_.Active()) {
    TUniDBReader::Next();
    return;
  }
  ++RecordIndex;
  Copy_.Next();
}

std::string TPostgresReader::GetFieldName(int i) {
  if (Copy_.Active() && (i < 0 || i >= static_cast<int>(FieldNames.size()))) return Copy_.FieldName(i);
  return TUniDBReader::GetFieldName(i);
}

TDataValue TPostgresReader::GetValue(int i) { return Copy_.Active() ? Copy_.Value(i) : TUniDBReader::GetValue(i); }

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
