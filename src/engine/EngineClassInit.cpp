/*
 * Registers the engine's classes through TRttiUtil::RegisterClass. The parsing classes go first,
 * then the readers, then the writers. The generic reader and writer are followed by their DB2,
 * MsSql, Sqlite and Postgres kinds, and the writers also include the text and SQL writers.
 */
#include "engine/EngineClassInit.h"

#include "base/RttiUtil.h"
#include "engine/parsing/ParsingClassInit.h"
#include "engine/readers/DB2Reader.h"
#include "engine/readers/MsSqlReader.h"
#include "engine/readers/PostgresReader.h"
#include "engine/readers/SqliteReader.h"
#include "engine/writers/DB2Writer.h"
#include "engine/writers/MsSqlWriter.h"
#include "engine/writers/PostgresWriter.h"
#include "engine/writers/SqlWriter.h"
#include "engine/writers/SqliteWriter.h"
#include "engine/writers/TxtWriter.h"

namespace velmora {

void RegisterEngineClasses() {
  RegisterParsingClasses();
  TRttiUtil::RegisterClass<TUniDBReader>();
  TRttiUtil::RegisterClass<TDB2Reader>();
  TRttiUtil::RegisterClass<TMsSqlReader>();
  TRttiUtil::RegisterClass<TSqliteReader>();
  TRttiUtil::RegisterClass<TPostgresReader>();
  TRttiUtil::RegisterClass<TUniDBWriter>();
  TRttiUtil::RegisterClass<TDB2Writer>();
  TRttiUtil::RegisterClass<TMsSqlWriter>();
  TRttiUtil::RegisterClass<TSqliteWriter>();
  TRttiUtil::RegisterClass<TPostgresWriter>();
  TRttiUtil::RegisterClass<TTxtWriter>();
  TRttiUtil::RegisterClass<TSqlWriter>();
}

}  // namespace velmora
