/*
 * Wraps one ODBC connection handle, allocated from an Environment and freed on destruction, with
 * move-only ownership; a moved-from object holds no handle and counts as disconnected. Connect
 * opens a session with the wide driver-connect call in auto-commit, and Disconnect rolls back an
 * open manual transaction first. Errors go through CheckOdbc, told whether the driver takes the
 * narrow API, and the info and catalog reads pick narrow or wide calls by the same flag. Session_
 * is a fresh object for each connect and is released only when the driver's disconnect succeeds.
 */
#include "dbaccess/odbc/Connection.h"

#include <sqlext.h>

#include <algorithm>
#include <vector>

#include "dbaccess/odbc/OdbcError.h"
#include "dbaccess/odbc/Unicode.h"

namespace velmora::odbc {

Connection::Connection(Environment& env) {
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_DBC, env.Handle(), &Handle_);
  // Allocation failure is read from the environment handle, since no connection handle exists
  // then.
  CheckOdbc(rc, SQL_HANDLE_ENV, env.Handle(), "SQLAllocHandle(SQL_HANDLE_DBC)");
}

Connection::~Connection() {
  Disconnect();
  // Disconnect runs first, because a connected handle cannot be freed.
  if (Handle_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, Handle_);
}

Connection::Connection(Connection&& other) noexcept
    : Handle_(other.Handle_),
      Session_(std::move(other.Session_)),
      LoginTimeout_(other.LoginTimeout_),
      Connected_(other.Connected_),
      AutoCommit_(other.AutoCommit_),
      NarrowApi_(other.NarrowApi_),
      RefuseWritingWith_(other.RefuseWritingWith_),
      ResultNamer_(std::move(other.ResultNamer_)) {
  // Nulling the source's handle keeps its destructor from freeing the handle now owned here.
  other.Handle_ = SQL_NULL_HDBC;
  other.Connected_ = false;
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    Disconnect();
    if (Handle_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, Handle_);
    Handle_ = other.Handle_;
    Session_ = std::move(other.Session_);
    LoginTimeout_ = other.LoginTimeout_;
    Connected_ = other.Connected_;
    AutoCommit_ = other.AutoCommit_;
    NarrowApi_ = other.NarrowApi_;
    RefuseWritingWith_ = other.RefuseWritingWith_;
    ResultNamer_ = std::move(other.ResultNamer_);
    other.Handle_ = SQL_NULL_HDBC;
    other.Connected_ = false;
  }
  return *this;
}

void Connection::Connect(const std::string& connectionString) {
  // Reconnecting a live object closes the old session first.
  if (Connected_) Disconnect();
  if (LoginTimeout_ > 0) {
    // Drivers that ignore the attribute answer with a warning; the connection
    // string of each kind carries its own timeout key as well.
    SQLSetConnectAttrW(Handle_, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(LoginTimeout_)), 0);
  }
  WString in = ToWide(connectionString);
  SQLWCHAR out[2048];
  SQLSMALLINT outLen = 0;
  SQLRETURN rc =
      SQLDriverConnectW(Handle_, nullptr, in.data(), static_cast<SQLSMALLINT>(in.size()), out,
                        static_cast<SQLSMALLINT>(sizeof(out) / sizeof(out[0])), &outLen, SQL_DRIVER_NOPROMPT);
  // The completed connection string is secret; wipe both copies.
  std::fill(in.begin(), in.end(), SQLWCHAR(0));
  std::fill(std::begin(out), std::end(out), SQLWCHAR(0));
  // The buffers are wiped before the result is checked, so they are cleared even when the connect
  // fails and CheckOdbc throws.
  CheckOdbc(rc, SQL_HANDLE_DBC, Handle_, NarrowApi_, "SQLDriverConnect");
  Connected_ = true;
  Session_ = std::make_shared<const int>(0);
  // A new session starts in auto-commit by ODBC's rule, so the flag is reset to match.
  AutoCommit_ = true;
}

void Connection::Disconnect() noexcept {
  if (!Connected_ || Handle_ == SQL_NULL_HDBC) {
    Connected_ = false;
    return;
  }
  // SQLDisconnect refuses while a manual transaction is open, so the work is rolled back and
  // auto-commit restored first; their errors are ignored because this call cannot throw.
  if (!AutoCommit_) {
    SQLEndTran(SQL_HANDLE_DBC, Handle_, SQL_ROLLBACK);
    SQLSetConnectAttrW(Handle_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    AutoCommit_ = true;
  }
  // A disconnect frees the statements still allocated on the handle; one that
  // fails (SQLite's driver refuses while a statement holds an open result)
  // leaves them allocated, and theirs to free.
  if (OdbcOk(SQLDisconnect(Handle_))) Session_.reset();
  Connected_ = false;
}

bool Connection::Alive() const {
  if (!Connected_) return false;
  SQLUINTEGER dead = SQL_CD_FALSE;
  SQLRETURN rc = SQLGetConnectAttrW(Handle_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  // A driver that cannot report the attribute counts as alive; only an explicit dead answer
  // returns false.
  return !OdbcOk(rc) || dead == SQL_CD_FALSE;
}

void Connection::SetAutoCommit(bool on) {
  SQLRETURN rc = SQLSetConnectAttrW(
      Handle_, SQL_ATTR_AUTOCOMMIT,
      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0);
  CheckOdbc(rc, SQL_HANDLE_DBC, Handle_, NarrowApi_, "SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT)");
  // The flag changes only after the driver has accepted the change, since CheckOdbc throws first.
  AutoCommit_ = on;
}

void Connection::Commit() {
  CheckOdbc(SQLEndTran(SQL_HANDLE_DBC, Handle_, SQL_COMMIT), SQL_HANDLE_DBC, Handle_, NarrowApi_,
            "SQLEndTran(SQL_COMMIT)");
}

void Connection::Rollback() {
  CheckOdbc(SQLEndTran(SQL_HANDLE_DBC, Handle_, SQL_ROLLBACK), SQL_HANDLE_DBC, Handle_, NarrowApi_,
            "SQLEndTran(SQL_ROLLBACK)");
}

std::string Connection::InfoText(SQLUSMALLINT infoType) const {
  // In the narrow branch the byte length is clamped to the buffer, so a longer text is cut at 1023
  // bytes rather than read again.
  if (NarrowApi_) {
    std::vector<SQLCHAR> buf(1024);
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetInfo(Handle_, infoType, buf.data(), static_cast<SQLSMALLINT>(buf.size()), &len);
    CheckOdbc(rc, SQL_HANDLE_DBC, Handle_, NarrowApi_, "SQLGetInfo");
    return std::string(reinterpret_cast<char*>(buf.data()),
                       std::min<std::size_t>(static_cast<std::size_t>(len < 0 ? 0 : len), buf.size() - 1));
  }
  std::vector<SQLWCHAR> buf(512);
  SQLSMALLINT len = 0;
  SQLRETURN rc =
      SQLGetInfoW(Handle_, infoType, buf.data(), static_cast<SQLSMALLINT>(buf.size() * sizeof(SQLWCHAR)), &len);
  CheckOdbc(rc, SQL_HANDLE_DBC, Handle_, NarrowApi_, "SQLGetInfo");
  std::size_t units = static_cast<std::size_t>(len) / sizeof(SQLWCHAR);
  // The wide length comes in bytes: a text of 600 units reports 1200 bytes, so units is 600, which
  // exceeds the 512-unit buffer, and the call is repeated with room for 601 units.
  if (units >= buf.size()) {
    buf.resize(units + 1);
    rc = SQLGetInfoW(Handle_, infoType, buf.data(), static_cast<SQLSMALLINT>(buf.size() * sizeof(SQLWCHAR)), &len);
    CheckOdbc(rc, SQL_HANDLE_DBC, Handle_, NarrowApi_, "SQLGetInfo");
    units = std::min(static_cast<std::size_t>(len) / sizeof(SQLWCHAR), buf.size() - 1);
  }
  return FromWide(buf.data(), units);
}

std::string Connection::DbmsName() const { return InfoText(SQL_DBMS_NAME); }
std::string Connection::DbmsVersion() const { return InfoText(SQL_DBMS_VER); }
std::string Connection::DriverName() const { return InfoText(SQL_DRIVER_NAME); }
std::string Connection::SearchPatternEscape() const { return InfoText(SQL_SEARCH_PATTERN_ESCAPE); }

std::string Connection::CurrentCatalog() const {
  if (NarrowApi_) {
    std::vector<SQLCHAR> buf(2048);
    SQLINTEGER len = 0;
    if (!OdbcOk(SQLGetConnectAttr(Handle_, SQL_ATTR_CURRENT_CATALOG, buf.data(), static_cast<SQLINTEGER>(buf.size()),
                                  &len)))
      return {};
    return std::string(reinterpret_cast<char*>(buf.data()),
                       std::min<std::size_t>(static_cast<std::size_t>(len < 0 ? 0 : len), buf.size() - 1));
  }
  std::vector<SQLWCHAR> buf(1024);
  SQLINTEGER len = 0;
  SQLRETURN rc = SQLGetConnectAttrW(Handle_, SQL_ATTR_CURRENT_CATALOG, buf.data(),
                                    static_cast<SQLINTEGER>(buf.size() * sizeof(SQLWCHAR)), &len);
  // A driver that cannot report the catalog gives an empty text instead of an error.
  if (!OdbcOk(rc)) return {};
  std::size_t units = std::min(static_cast<std::size_t>(len < 0 ? 0 : len) / sizeof(SQLWCHAR), buf.size() - 1);
  return FromWide(buf.data(), units);
}

}  // namespace velmora::odbc
