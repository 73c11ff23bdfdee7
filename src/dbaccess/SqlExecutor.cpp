/*
 * Runs a script one statement at a time on the connection's ODBC handle. The running statement is
 * published under Lock_ so that Cancel, called from another thread, can reach it. Any failure, a
 * cancel included, is rethrown with the statement's line and text. StatementsRun_ counts only the
 * statements that finished.
 */
#include "dbaccess/SqlExecutor.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBUtils.h"
#include "dbaccess/SqlScriptSplitter.h"
#include "dbaccess/odbc/Statement.h"

namespace velmora {

bool TDBSqlExecutor::Execute(const std::string& sql) {
  if (!Connection_) throw Exception("No connection");
  StatementsRun_ = 0;
  TLog::Logger().Info(sql);
  std::vector<TScriptStatement> statements = SplitSqlScript(sql, Connection_->Helper().GetSqlDialect());
  Cancelled_ = false;
  for (const TScriptStatement& st : statements) {
    long long affected = -1;
    bool hasResult = false;
    try {
      if (Cancelled_) throw Exception("Cancelled by the user");
      if (!Connection_->Connected()) throw Exception("Not connected");
      // What TDBConnection::ExecSQL does, with the statement kept where
      // Cancel can reach it.
      odbc::Statement statement(Connection_->Handle());
      {
        std::lock_guard<std::mutex> lock(Lock_);
        Running_ = &statement;
      }
      // clear is declared after statement, so it is destroyed first: Running_ is reset under the
      // lock before the statement goes away, and Cancel cannot reach the statement after that.
      struct TClear {
        TDBSqlExecutor* E;
        ~TClear() {
          std::lock_guard<std::mutex> lock(E->Lock_);
          E->Running_ = nullptr;
        }
      } clear{this};
      try {
        hasResult = statement.ExecDirect(st.Sql);
      } catch (const std::exception&) {
        // A driver error caused by Cancel is reported as the cancel instead of as the driver's
        // message.
        if (Cancelled_) throw Exception("Cancelled by the user");
        throw;
      }
      affected = statement.RowCount();
    } catch (const std::exception& e) {
      throw Exception(WithContext("Script error at line " + std::to_string(st.Line) + ": " + st.Sql, e));
    }
    ++StatementsRun_;
    if (StatementDone_) StatementDone_(st, affected, hasResult);
  }
  if (Reconnect_) ReconnectAfterScript(*Connection_);
  return true;
}

void TDBSqlExecutor::Cancel() noexcept {
  Cancelled_ = true;
  std::lock_guard<std::mutex> lock(Lock_);
  if (Running_) Running_->Cancel();
}

}  // namespace velmora
