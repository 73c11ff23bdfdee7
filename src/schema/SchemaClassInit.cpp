/*
 * Makes the table creators of DB2, SQL Server, SQLite and PostgreSQL known to the class registry,
 * with one TRttiUtil::RegisterClass call per class.
 */
#include "schema/SchemaClassInit.h"

#include "base/RttiUtil.h"
#include "schema/DB2TableCreator.h"
#include "schema/MsSqlTableCreator.h"
#include "schema/PostgresTableCreator.h"
#include "schema/SqliteTableCreator.h"

namespace velmora {

void RegisterSchemaClasses() {
  TRttiUtil::RegisterClass<TDB2TableCreator>();
  TRttiUtil::RegisterClass<TMsSqlTableCreator>();
  TRttiUtil::RegisterClass<TSqliteTableCreator>();
  TRttiUtil::RegisterClass<TPostgresTableCreator>();
}

}  // namespace velmora
