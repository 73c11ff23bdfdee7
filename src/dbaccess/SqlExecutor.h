#pragma once
//! The script executor: runs a text of several statements on a connection,
//! split by the kind's lexical rules (SqlScriptSplitter.h), one statement at
//! a time, logging each at info level. The first failing statement stops the
//! script with Exception "Script error at line <n>: <statement>" + "\r\n" +
//! the driver's message; statements before it stay done (they ran in
//! autocommit, or inside the caller's open transaction, which is left open
//! for the caller to commit or roll back).
//!
//! After a successful script the connection is reconnected
//! (ReconnectAfterScript), which commits an open transaction first, so the
//! script's work is never lost by the reconnect.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "base/RttiUtil.h"

namespace velmora {

class TDBConnection;
struct TScriptStatement;
namespace odbc {
class Statement;
}

class TSqlExecutor : public TObject {
 public:
  //! Runs the script; true on success. Throws on the first failure.
  virtual bool Execute(const std::string& sql) = 0;
};

//! The executor on a TDBConnection. Final.
class TDBSqlExecutor : public TSqlExecutor {
 public:
  TDBSqlExecutor() = default;
  explicit TDBSqlExecutor(TDBConnection& connection) : Connection_(&connection) {}
  //! The connection (not owned).
  void SetConnection(TDBConnection& connection) { Connection_ = &connection; }
  //! Throws Exception "No connection" without one, EInputError for a script
  //! with an unclosed quote or comment (before anything runs).
  bool Execute(const std::string& sql) override;
  //! Statements the last Execute ran successfully.
  int StatementsRun() const { return StatementsRun_; }
  //! Skips the reconnect after a script (the SQL window keeps its session).
  void SetReconnectAfterScript(bool on) { Reconnect_ = on; }

  //! Called after each statement that ran, on the thread that runs the
  //! script: the statement, the rows it affected (-1 when the driver does
  //! not say) and whether it returned a result set (whose rows are not read).
  using TStatementDone = std::function<void(const TScriptStatement& statement, long long rowsAffected, bool hasResult)>;
  void SetStatementDone(TStatementDone handler) { StatementDone_ = std::move(handler); }
  //! Stops the script from any thread: the statement running is cancelled
  //! by the driver and no further one starts; Execute then throws
  //! Exception "Script error at line <n>: <statement>\r\nCancelled by the
  //! user". Statements before it stay done. Harmless when nothing runs.
  void Cancel() noexcept;

 private:
  TDBConnection* Connection_ = nullptr;
  int StatementsRun_ = 0;
  bool Reconnect_ = true;
  TStatementDone StatementDone_;
  std::atomic<bool> Cancelled_{false};
  std::mutex Lock_;  // guards Running_ against Cancel from another thread
  odbc::Statement* Running_ = nullptr;
};

//! The name the rest of the program knows the executor by.
using TUniSqlExecutor = TDBSqlExecutor;

}  // namespace velmora
