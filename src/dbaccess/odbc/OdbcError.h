#pragma once
//! Errors of ODBC calls. Every ODBC return code of this layer passes through
//! CheckOdbc, the one checking point: a failure becomes an OdbcError that
//! carries every diagnostic record of the handle (SQLSTATE, native code,
//! message), so no driver reason is lost.
//!
//! The message (what()) is the drivers' texts joined by "\r\n", each
//! prefixed with its SQLSTATE, e.g. "[08001] could not connect to server...".
//! Callers that add context wrap it with WithContext (base/Exception.h).

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

#include "base/Exception.h"

namespace velmora::odbc {

//! One diagnostic record of an ODBC handle.
struct DiagRecord {
  std::string SqlState;  //!< five characters, e.g. "08001"
  int NativeCode = 0;    //!< the driver's or server's own error number
  std::string Message;   //!< UTF-8
};

//! A failed ODBC call.
class OdbcError : public velmora::Exception {
 public:
  //! Message is the full text (what()); Records may be empty for errors this
  //! layer detects itself (then SqlState() is "HY000").
  OdbcError(const std::string& message, std::vector<DiagRecord> records);

  //! SQLSTATE of the first record ("HY000" when there is none).
  const std::string& SqlState() const { return SqlState_; }
  //! Native code of the first record (0 when there is none).
  int NativeCode() const { return NativeCode_; }
  //! Every record's message, joined by "\r\n", without SQLSTATE prefixes.
  std::string DriverMessage() const;
  const std::vector<DiagRecord>& Records() const { return Records_; }
  //! True when the SQLSTATE class is "08" (connection exception) or the
  //! state is "HYT00"/"HYT01" (timeout).
  bool IsConnectionError() const;

 private:
  std::vector<DiagRecord> Records_;
  std::string SqlState_;
  int NativeCode_ = 0;
};

//! Reads every diagnostic record of a handle, decoded to UTF-8: through
//! SQLGetDiagRecW, or SQLGetDiagRec (UTF-8 as the driver wrote it) for a
//! connection in narrow mode (see Connection::SetNarrowApi).
std::vector<DiagRecord> ReadDiagRecords(SQLSMALLINT handleType, SQLHANDLE handle, bool narrow = false);

//! The one checking point: returns normally for SQL_SUCCESS,
//! SQL_SUCCESS_WITH_INFO, SQL_NO_DATA and SQL_NEED_DATA; for any other code
//! throws OdbcError with the handle's diagnostic records. What names the
//! call for the case that the driver gives no record ("SQLExecute failed").
void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what);
//! The same for a handle of a connection in narrow mode when narrow is true.
void CheckOdbc(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, bool narrow, const char* what);

//! True for SQL_SUCCESS and SQL_SUCCESS_WITH_INFO.
inline bool OdbcOk(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

}  // namespace velmora::odbc
