#include "dbaccess/SqlExecutor.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBUtils.h"
#include "dbaccess/SqlScriptSplitter.h"

namespace velmora {

bool TDBSqlExecutor::Execute(const std::string& sql) {
  if (!Connection_) throw Exception("No connection");
  StatementsRun_ = 0;
  TLog::Logger().Info(sql);
  std::vector<TScriptStatement> statements = SplitSqlScript(sql, Connection_->Helper().GetSqlDialect());
  for (const TScriptStatement& st : statements) {
    try {
      Connection_->ExecSQL(st.Sql);
    } catch (const std::exception& e) {
      throw Exception(WithContext("Script error at line " + std::to_string(st.Line) + ": " + st.Sql, e));
    }
    ++StatementsRun_;
  }
  if (Reconnect_) ReconnectAfterScript(*Connection_);
  return true;
}

}  // namespace velmora
