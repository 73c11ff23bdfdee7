/*
 * Registers six parsing classes with TRttiUtil, one RegisterClass call each: the base date-format
 * parser, its DB2, SQL Server, SQLite and PostgreSQL parsers, and the number parser.
 */
#include "engine/parsing/ParsingClassInit.h"

#include "base/RttiUtil.h"
#include "engine/parsing/DB2DateFormatParser.h"
#include "engine/parsing/IsoTextDateFormatParser.h"
#include "engine/parsing/MsSqlDateFormatParser.h"
#include "engine/parsing/NumberParser.h"

namespace velmora {

void RegisterParsingClasses() {
  TRttiUtil::RegisterClass<TDateFormatParser>();
  TRttiUtil::RegisterClass<TDB2DateFormatParser>();
  TRttiUtil::RegisterClass<TMsSqlDateFormatParser>();
  TRttiUtil::RegisterClass<TSqliteDateFormatParser>();
  TRttiUtil::RegisterClass<TPostgresDateFormatParser>();
  TRttiUtil::RegisterClass<TNumberParser>();
}

}  // namespace velmora
