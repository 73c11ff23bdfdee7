/*
 * Turns failed ODBC return codes into OdbcError exceptions that carry every diagnostic record of
 * the handle. CheckOdbc lets the success, info, no-data and need-data codes pass. For other codes
 * it reads the records through ReadDiagRecords, using the narrow or wide entry point as the caller
 * asks, and builds the text with FullMessage. The OdbcError constructor then takes the SQLSTATE
 * and native code from the first record.
 */
#include "dbaccess/odbc/OdbcError.h"

#include "dbaccess/odbc/Unicode.h"

namespace velmora::odbc {

namespace {
// With records, the caller's own text is dropped: two records give "[08001] a\r\n[08S01] b". With
// no records, the caller's text such as "SQLExecute failed" is used as it is.
std::string FullMessage(const std::string& what, const std::vector<DiagRecord>& records) {
  if (records.empty()) return what;
  std::string text;
  for (const DiagRecord& r : records) {
    if (!text.empty()) text += "\r\n";
    text += "[" + r.SqlState + "] " + r.Message;
  }
  return text;
}
}  // namespace

OdbcError::OdbcError(const std::string& message, std::vector<DiagRecord> records)
    : Exception(message), Records_(std::move(records)) {
  // An error raised without records reports SQLSTATE HY000 and native code 0.
  SqlState_ = Records_.empty() ? "HY000" : Records_.front().SqlState;
  NativeCode_ = Records_.empty() ? 0 : Records_.front().NativeCode;
}

std::string OdbcError::DriverMessage() const {
  if (Records_.empty()) return what();
  std::string text;
  for (const DiagRecord& r : Records_) {
    if (!text.empty()) text += "\r\n";
    text += r.Message;
  }
  return text;
}

bool OdbcError::IsConnectionError() const {
  // rfind with position 0 tests for a prefix, so any class-08 state such as 08S01 counts, as do
  // both timeout states.
  return SqlState_.rfind("08", 0) == 0 || SqlState_ == "HYT00" || SqlState_ == "HYT01";
}

std::vector<DiagRecord> ReadDiagRecords(SQLSMALLINT handleType, SQLHANDLE handle, bool narrow) {
  std::vector<DiagRecord> records;
  // A null handle, such as one whose allocation failed, has no records to read.
  if (handle == nullptr) return records;
  // Records are numbered from 1. Reading stops at the first record the driver does not return, or
  // after record 63.
  for (SQLSMALLINT i = 1; narrow && i < 64; ++i) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    std::vector<SQLCHAR> msg(4096);
    SQLRETURN rc =
        SQLGetDiagRec(handleType, handle, i, state, &native, msg.data(), static_cast<SQLSMALLINT>(msg.size()), &len);
    if (!OdbcOk(rc)) break;
    DiagRecord r;
    // The state is five characters plus a terminator, so exactly five bytes are taken.
    r.SqlState.assign(reinterpret_cast<char*>(state), 5);
    r.NativeCode = native;
    // len gives the full message length, which can exceed the buffer. Clamping to size - 1 keeps
    // only what was written before the terminator.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len < 0 ? 0 : len), msg.size() - 1);
    r.Message.assign(reinterpret_cast<char*>(msg.data()), n);
    while (!r.Message.empty() && (r.Message.back() == '\n' || r.Message.back() == '\r' || r.Message.back() == ' '))
      r.Message.pop_back();
    records.push_back(std::move(r));
  }
  if (narrow) return records;
  for (SQLSMALLINT i = 1; i < 64; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    std::vector<SQLWCHAR> msg(1024);
    SQLRETURN rc =
        SQLGetDiagRecW(handleType, handle, i, state, &native, msg.data(), static_cast<SQLSMALLINT>(msg.size()), &len);
    // SQL_SUCCESS_WITH_INFO with len at or above the buffer size means the message was cut. The
    // record is read again with room for len units plus the terminator.
    if (rc == SQL_SUCCESS_WITH_INFO && len >= static_cast<SQLSMALLINT>(msg.size())) {
      msg.resize(static_cast<std::size_t>(len) + 1);
      rc =
          SQLGetDiagRecW(handleType, handle, i, state, &native, msg.data(), static_cast<SQLSMALLINT>(msg.size()), &len);
    }
    if (!OdbcOk(rc)) break;
    DiagRecord r;
    r.SqlState = FromWide(state, 5);
    r.NativeCode = native;
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len < 0 ? 0 : len), msg.size() - 1);
    r.Message = FromWide(msg.data(), n);
    while (!r.Message.empty() && (r.Message.back() == '\n' || r.Message.back() == '\r' || r.Message.back() == ' '))
      r.Message.pop_back();
    records.push_back(std::move(r));
  }
  return records;
}

void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
  CheckOdbc(rc, handleType, handle, false, what);
}

void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, bool narrow, const char* what) {
  // SQL_NO_DATA and SQL_NEED_DATA return normally so that callers can test rc themselves, as the
  // fetch and data-at-execution loops do.
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA || rc == SQL_NEED_DATA) return;
  std::vector<DiagRecord> records;
  // An invalid handle cannot be asked for diagnostics, so the error carries only the call's name.
  if (rc == SQL_INVALID_HANDLE) {
    throw OdbcError(std::string(what) + ": invalid handle", {});
  }
  records = ReadDiagRecords(handleType, handle, narrow);
  std::string message = FullMessage(std::string(what) + " failed", records);
  throw OdbcError(message, std::move(records));
}

}  // namespace velmora::odbc
