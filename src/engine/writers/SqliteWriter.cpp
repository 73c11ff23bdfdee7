#include "engine/writers/SqliteWriter.h"

#include "engine/writers/UpsertKeyCheck.h"

namespace velmora {

void TSqliteWriter::CheckBeforeLoad() { CheckOnConflictUpsertKey(*Connection_, *TableStruct_); }

}  // namespace velmora
