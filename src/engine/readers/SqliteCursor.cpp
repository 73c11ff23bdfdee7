#include "engine/readers/SqliteCursor.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/Exception.h"
#include "base/TextUtils.h"

namespace velmora {

void TSqliteCursor::DoubleTextInto(double v, std::string& text) {
  if (std::isinf(v)) {
    text = v < 0 ? "-Inf" : "Inf";
    return;
  }
  // The text "%.15g" gives when it reads back to v, else "%.16g" or "%.17g",
  // whichever reads back first. Found without printf and strtod (a third of
  // a copy's time went there): the shortest text that reads back to v has P
  // significant digits, and the correctly rounded text of max(15, P) digits
  // is then the first of those that reads back.
  char buf[64];
  // In scientific form every digit of the mantissa is significant ("1.5e+20").
  auto shortest = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  int digits = 0;
  for (const char* p = buf; p < shortest.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') ++digits;
  auto general = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, std::max(15, digits));
  text.assign(buf, general.ptr);
  // SQLite's own form: always a decimal point ("42.0", "1.0e+20").
  if (text.find('.') == std::string::npos && text.find('n') == std::string::npos) {
    std::size_t e = text.find('e');
    text.insert(e == std::string::npos ? text.size() : e, ".0");
  }
}

std::string TSqliteCursor::DoubleText(double v) {
  std::string text;
  DoubleTextInto(v, text);
  return text;
}

namespace {
// A blob in a column not declared binary, as the ODBC driver writes it: X'0AFF'.
std::string BlobLiteral(const unsigned char* p, std::size_t n) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "X'";
  out.reserve(n * 2 + 3);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(kHex[p[i] >> 4]);
    out.push_back(kHex[p[i] & 15]);
  }
  out.push_back('\'');
  return out;
}
}  // namespace

bool TSqliteCursor::IsBinaryDeclType(const char* declType) {
  if (!declType) return false;
  const std::string t = LowerCase(Trim(declType));
  // The declared types the ODBC driver reports as binary (it reads BINARY(n),
  // BYTEA and IMAGE columns as text).
  return StartsText(t, "blob") || StartsText(t, "varbinary") || StartsText(t, "longvarbinary");
}

void TSqliteCursor::Open(const std::string& file, const std::string& sql, int busyMs, bool snapshot) {
  Close();
  // Read-only and without the library's mutexes: this connection is ours and
  // one thread's. Not a URI: the file name is taken as it is.
  int rc = sqlite3_open_v2(file.c_str(), &Db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = Db_ ? sqlite3_errmsg(Db_) : sqlite3_errstr(rc);
    Close();
    throw Exception("Cannot open the SQLite file: " + msg);
  }
  sqlite3_busy_timeout(Db_, busyMs > 0 ? busyMs : 0);
  rc = sqlite3_prepare_v2(Db_, sql.c_str(), static_cast<int>(sql.size()), &Stmt_, nullptr);
  if (rc != SQLITE_OK || !Stmt_) {
    std::string msg = rc != SQLITE_OK ? sqlite3_errmsg(Db_) : "The statement returned no result set";
    Close();
    throw Exception(msg);
  }
  const int n = sqlite3_column_count(Stmt_);
  if (n == 0 || !sqlite3_stmt_readonly(Stmt_)) {
    Close();
    throw Exception("The statement returned no result set");
  }
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(Stmt_, i);
    Names_.emplace_back(name ? name : "");
    Binary_.push_back(IsBinaryDeclType(sqlite3_column_decltype(Stmt_, i)) ? 1 : 0);
  }
  Text_.assign(static_cast<std::size_t>(n), {});
  TextRow_.assign(static_cast<std::size_t>(n), -1);
  if (snapshot) {
    sqlite3_finalize(Stmt_);
    Stmt_ = nullptr;
    // Columns without a type: no affinity, so every value is kept as it is
    // (a REAL in a text column is not turned into 15-digit text). A
    // temporary table is writable on a read-only connection; rowid order
    // keeps the statement's order.
    std::string create = "create temp table velmora_snapshot (";
    for (int i = 0; i < n; ++i) create += (i ? ", c" : "c") + std::to_string(i);
    create += ")";
    const std::string fill = "insert into temp.velmora_snapshot\n" + sql + "\n";
    for (const std::string& step : {create, fill}) {
      char* err = nullptr;
      rc = sqlite3_exec(Db_, step.c_str(), nullptr, nullptr, &err);
      if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        Close();
        throw Exception(msg);
      }
    }
    const std::string read = "select * from temp.velmora_snapshot order by rowid";
    rc = sqlite3_prepare_v2(Db_, read.c_str(), static_cast<int>(read.size()), &Stmt_, nullptr);
    if (rc != SQLITE_OK || !Stmt_) {
      std::string msg = sqlite3_errmsg(Db_);
      Close();
      throw Exception(msg);
    }
  }
  Step();
}

void TSqliteCursor::Step() {
  HasRow_ = false;
  int rc = sqlite3_step(Stmt_);
  if (rc == SQLITE_ROW) {
    HasRow_ = true;
    return;
  }
  if (rc == SQLITE_DONE) return;
  StepError_ = sqlite3_errmsg(Db_);
  if (StepError_.empty()) StepError_ = sqlite3_errstr(rc);
  throw Exception("Reading row " + std::to_string(RowNumber_ + 1) + " failed\r\n" + StepError_);
}

void TSqliteCursor::Close() noexcept {
  if (Stmt_) sqlite3_finalize(Stmt_);
  if (Db_) sqlite3_close_v2(Db_);
  Stmt_ = nullptr;
  Db_ = nullptr;
  HasRow_ = false;
  StepError_.clear();
  RowNumber_ = 0;
  Names_.clear();
  Binary_.clear();
  Text_.clear();
  TextRow_.clear();
}

template <typename Make>
TDataValue TSqliteCursor::TextOnce(int i, Make make) {
  if (TextRow_[i] != RowNumber_) {
    make(Text_[i]);
    TextRow_[i] = RowNumber_;
  }
  return TDataValue::Text(Text_[i]);
}

bool TSqliteCursor::HasRow() const {
  if (!StepError_.empty())
    throw Exception("The source cannot be read past row " + std::to_string(RowNumber_) + "\r\n" + StepError_);
  return HasRow_;
}

void TSqliteCursor::Next() {
  if (!Stmt_ || !HasRow_) return;
  ++RowNumber_;
  Step();
}

TDataValue TSqliteCursor::Value(int i) {
  if (!HasRow_) throw Exception("No current row");
  if (i < 0 || i >= FieldCount()) throw Exception("Field index " + std::to_string(i) + " out of range");
  switch (sqlite3_column_type(Stmt_, i)) {
    case SQLITE_NULL:
      return TDataValue();
    case SQLITE_INTEGER:
      if (!Binary_[i])
        return TextOnce(i, [&](std::string& text) {
          char buf[24];
          text.assign(buf, std::to_chars(buf, buf + sizeof buf, sqlite3_column_int64(Stmt_, i)).ptr);
        });
      break;
    case SQLITE_FLOAT:
      if (!Binary_[i])
        return TextOnce(i, [&](std::string& text) { DoubleTextInto(sqlite3_column_double(Stmt_, i), text); });
      break;
    case SQLITE_TEXT:
      if (!Binary_[i]) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(Stmt_, i));
        return TDataValue::Text(std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(Stmt_, i))));
      }
      break;
    default:
      if (!Binary_[i]) {
        return TextOnce(i, [&](std::string& text) {
          const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(Stmt_, i));
          text = BlobLiteral(p, static_cast<std::size_t>(sqlite3_column_bytes(Stmt_, i)));
        });
      }
      break;
  }
  // Blobs, and every value of a binary column: the bytes SQLite holds.
  const void* p = sqlite3_column_blob(Stmt_, i);
  const auto n = static_cast<std::size_t>(sqlite3_column_bytes(Stmt_, i));
  return TDataValue::Bytes(std::string_view(p ? static_cast<const char*>(p) : "", n));
}

}  // namespace velmora
