#pragma once
//! The platform connection: one database connection of a kind over ODBC.
//!
//! The logon option of the kind fills the settings (Server, Port, Database,
//! Username, Password, specific options) and installs a connection-string
//! builder; Connect builds the ODBC connection string from the settings as
//! they are at that moment (so that an SSH tunnel can still move Server and
//! Port) and connects with the login timeout. The connection string holds the
//! password: it is never logged and never part of an error message.
//!
//! Transactions: outside StartTransaction the connection is in autocommit.
//! StartTransaction turns autocommit off; Commit/Rollback end the transaction
//! and turn it back on. Savepoints work inside a transaction where the kind's
//! helper names a savepoint statement.
//!
//! Final (not meant to be derived from). One thread at a time.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "dbaccess/odbc/Connection.h"

namespace velmora {

class TDBHelper;

class TDBConnection {
 public:
  //! Builds the ODBC connection string from the connection's settings.
  using TConnectionStringBuilder = std::function<std::string(const TDBConnection&)>;

  //! A disconnected connection of a provider ("PostgreSQL", "SQLite", "DB2", "SQL Server").
  explicit TDBConnection(std::string providerName);
  //! Disconnects (an open transaction is rolled back).
  ~TDBConnection();
  TDBConnection(const TDBConnection&) = delete;
  TDBConnection& operator=(const TDBConnection&) = delete;

  const std::string& ProviderName() const { return ProviderName_; }
  //! The kind word of the provider (ProviderNameToDBKind).
  std::string Kind() const;

  // Settings (platform connection properties), filled by the logon option.
  std::string Server;
  int Port = 0;
  std::string Database;
  std::string Username;
  std::string Password;  //!< plain in memory; never logged
  //! Provider options addressed by name ("UseUnicode", "Authentication").
  std::map<std::string, std::string> SpecificOptions;
  //! The option's value, or def when it is not set.
  std::string SpecificOption(const std::string& name, const std::string& def = {}) const;

  void SetConnectionStringBuilder(TConnectionStringBuilder builder) { Builder_ = std::move(builder); }
  //! The connection string Connect would use now. Secret: do not log it.
  std::string BuildConnectionString() const;
  //! Seconds to wait for the server at connect (default 15).
  void SetLoginTimeout(int seconds) { LoginTimeout_ = seconds; }
  int LoginTimeout() const { return LoginTimeout_; }

  //! Connects. Throws odbc::OdbcError with the driver's reason, Exception
  //! "No connection settings for <provider>" when no builder is installed.
  void Connect();
  //! Disconnects (rolling back an open transaction). Never throws.
  void Disconnect() noexcept;
  bool Connected() const { return Handle_.Connected(); }
  //! How many connected SQLite connections of this process have the file open
  //! (the same file by device and inode, whatever the path's spelling). A
  //! reader that holds the file's lock for a whole read would keep another
  //! connection of the process from writing to it.
  static int SqliteConnectionsTo(const std::string& file);
  //! Same as Connect / Disconnect (names the logon code uses).
  void Open() { Connect(); }
  void Close() noexcept { Disconnect(); }

  //! Throws Exception "Already in a transaction" when one is open; OdbcError.
  void StartTransaction();
  //! Commits and returns to autocommit; no-op outside a transaction.
  void Commit();
  //! Rolls back and returns to autocommit; no-op outside a transaction.
  void Rollback();
  bool InTransaction() const { return InTransaction_; }

  //! True when the kind has savepoints (the helper names the statements).
  bool SupportsSavepoints();
  //! Savepoint statements of the kind, run inside the open transaction.
  //! Throw Exception "Savepoints need an open transaction" outside one, and
  //! "<provider> has no savepoints" when the kind has none.
  void Savepoint(const std::string& name);
  void RollbackToSavepoint(const std::string& name);
  void ReleaseSavepoint(const std::string& name);

  //! The server's full version text (DBMS name and version, e.g.
  //! "PostgreSQL 15.4"); throws Exception "Not connected" when disconnected.
  std::string ServerVersion() const;
  //! Runs one statement (no parameters, no result kept); returns rows
  //! affected, -1 when unknown. Throws OdbcError.
  long long ExecSQL(const std::string& sql);

  //! The helper of the connection's kind, created on first use (owned).
  TDBHelper& Helper();

  //! The ODBC handle owner, for the query object and catalog readers.
  odbc::Connection& Handle() { return Handle_; }

 private:
  std::string ProviderName_;
  TConnectionStringBuilder Builder_;
  int LoginTimeout_ = 15;
  odbc::Connection Handle_;
  bool InTransaction_ = false;
  std::unique_ptr<TDBHelper> Helper_;
};

}  // namespace velmora
