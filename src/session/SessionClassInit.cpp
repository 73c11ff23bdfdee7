/*
 * Registers the session's source and destination option classes with TRttiUtil through one call,
 * RegisterSessionClasses.
 */
#include "session/SessionClassInit.h"

#include "base/RttiUtil.h"
#include "session/models/DestSetContainOptions.h"
#include "session/models/QuerySourceOptions.h"
#include "session/models/SourceSetChoiceOptions.h"
#include "session/models/TableDestOptions.h"
#include "session/models/TableSourceOptions.h"

namespace velmora {

// Each class is registered by its type alone, five in all.
void RegisterSessionClasses() {
  TRttiUtil::RegisterClass<TTableSourceOptions>();
  TRttiUtil::RegisterClass<TQuerySourceOptions>();
  TRttiUtil::RegisterClass<TSchemaChoiceOptions>();
  TRttiUtil::RegisterClass<TTableDestOptions>();
  TRttiUtil::RegisterClass<TSchemaContainOptions>();
}

}  // namespace velmora
