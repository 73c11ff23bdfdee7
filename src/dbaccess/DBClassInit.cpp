/*
 * Registers the helper, dictionary and logon-option classes of each database family with the class
 * registry through TRttiUtil::RegisterClass. RegisterDBAccessClasses does the Sqlite and Postgres
 * families defined here, then DB2 and SQL Server.
 */
#include "dbaccess/DBClassInit.h"

#include "base/RttiUtil.h"
#include "dbaccess/kinds/DB2DBClassInit.h"
#include "dbaccess/kinds/MsSqlDBClassInit.h"
#include "dbaccess/kinds/PostgresDBDictionary.h"
#include "dbaccess/kinds/PostgresDBHelper.h"
#include "dbaccess/kinds/PostgresDBLogonOption.h"
#include "dbaccess/kinds/SqliteDBDictionary.h"
#include "dbaccess/kinds/SqliteDBHelper.h"
#include "dbaccess/kinds/SqliteDBLogonOption.h"

namespace velmora {

void RegisterSqliteDBClasses() {
  TRttiUtil::RegisterClass<TSqliteDBHelper>();
  TRttiUtil::RegisterClass<TSqliteDBDictionary>();
  TRttiUtil::RegisterClass<TSqliteDBLogonOption>();
}

void RegisterPostgresDBClasses() {
  TRttiUtil::RegisterClass<TPostgresDBHelper>();
  TRttiUtil::RegisterClass<TPostgresDBDictionary>();
  TRttiUtil::RegisterClass<TPostgresDBLogonOption>();
}

void RegisterDBAccessClasses() {
  RegisterSqliteDBClasses();
  RegisterPostgresDBClasses();
  RegisterDB2DBClasses();
  RegisterMsSqlDBClasses();
}

}  // namespace velmora
