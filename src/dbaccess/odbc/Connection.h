#pragma once
//! An ODBC connection handle: connect with a connection string, autocommit
//! and transactions, server information. Move-only; one thread at a time.
//!
//! Connection strings are secret (they hold passwords): this class never logs
//! them, and errors quote only the drivers' diagnostics.

#include <sql.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/odbc/Environment.h"

namespace velmora::odbc {

class Connection {
 public:
  //! Allocates a connection handle on the environment (Environment::Shared()
  //! by default). Throws OdbcError.
  explicit Connection(Environment& env = Environment::Shared());
  //! Disconnects (rolling back an open transaction) and frees the handle.
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  SQLHDBC Handle() const { return Handle_; }

  //! Seconds to wait for the server at connect (0: the driver's default, which
  //! may be unbounded). Applied at the next Connect. Default 15.
  void SetLoginTimeout(int seconds) { LoginTimeout_ = seconds; }
  int LoginTimeout() const { return LoginTimeout_; }

  //! Narrow mode, for drivers without wide entry points whose narrow text is
  //! UTF-8 (Debian's SQLite3 driver): unixODBC would otherwise convert our
  //! UTF-16 to the process's single-byte charset, mangling every character
  //! outside it. Statement texts, names, catalog arguments and diagnostics
  //! then go through the narrow functions as UTF-8; data buffers stay
  //! SQL_C_WCHAR. Set before Connect.
  void SetNarrowApi(bool on) { NarrowApi_ = on; }
  bool NarrowApi() const { return NarrowApi_; }
  //! For drivers that leave a statement starting with WITH that returns no
  //! rows unexecuted and report success (Debian's SQLite3 driver reading
  //! step by step): such a statement is refused with an error instead.
  void SetRefuseWritingWith(bool on) { RefuseWritingWith_ = on; }
  bool RefuseWritingWith() const { return RefuseWritingWith_; }
  //! The names of a statement's result columns, for drivers that report
  //! some names wrongly (Debian's SQLite3 driver reads a column named
  //! "Order.Date" as column "Date" of a table "Order", in every descriptor
  //! it offers). Given the statement's text, it answers the names in result
  //! order, or nothing to keep the driver's (it must not throw). Statements
  //! that ran from a text (not catalog functions) then take their column
  //! names from it when it answers one name per column.
  using ResultNamer = std::function<std::vector<std::string>(const std::string& sql)>;
  void SetResultNamer(ResultNamer namer) { ResultNamer_ = std::move(namer); }
  const ResultNamer& GetResultNamer() const { return ResultNamer_; }

  //! SQLDriverConnect(W) without prompting. Throws OdbcError with the driver's
  //! reason. Connecting a connected handle disconnects it first.
  void Connect(const std::string& connectionString);
  //! Rolls back an open transaction, then disconnects. Never throws.
  void Disconnect() noexcept;
  bool Connected() const { return Connected_; }
  //! Lives as long as the current connected session. SQLDisconnect frees
  //! the statements still allocated on the handle, so a statement that
  //! outlives its session (a result window closed after a logoff) must not
  //! touch its handle again: it holds this weakly and checks it first.
  std::weak_ptr<const int> Session() const { return Session_; }
  //! Asks the driver whether the connection is still alive (SQL_ATTR_CONNECTION_DEAD);
  //! false when not connected.
  bool Alive() const;

  //! Autocommit on (default) or off. Throws OdbcError.
  void SetAutoCommit(bool on);
  bool AutoCommit() const { return AutoCommit_; }
  //! SQLEndTran commit / rollback. Throws OdbcError.
  void Commit();
  void Rollback();

  //! SQLGetInfo texts: DBMS name ("PostgreSQL", "SQLite"), DBMS version,
  //! driver name, and the search-pattern escape character ("" when none).
  std::string DbmsName() const;
  std::string DbmsVersion() const;
  std::string DriverName() const;
  std::string SearchPatternEscape() const;
  //! The current catalog (database) name, "" when the driver has none.
  std::string CurrentCatalog() const;
  //! Text of any SQLGetInfo string item. Throws OdbcError.
  std::string InfoText(SQLUSMALLINT infoType) const;

 private:
  SQLHDBC Handle_ = SQL_NULL_HDBC;
  std::shared_ptr<const int> Session_;
  int LoginTimeout_ = 15;
  bool Connected_ = false;
  bool AutoCommit_ = true;
  bool NarrowApi_ = false;
  bool RefuseWritingWith_ = false;
  ResultNamer ResultNamer_;
};

}  // namespace velmora::odbc
