// The definitions of the global stores (DBGlobalStore.h, ConvertGlobalStore.h,
// DBConvertGlobalStore.h). They live in the lowest layer so that every layer
// can read them; the classes they point to are only declared here.
#include "base/ConvertGlobalStore.h"
#include "base/DBConvertGlobalStore.h"
#include "base/DBGlobalStore.h"

namespace velmora {

TDBObjectFactory* SourceDBObjectFactory = nullptr;
TDBObjectFactory* DestDBObjectFactory = nullptr;
TSessionObjectFactory* CurrentSessionObjectFactory = nullptr;
bool StandardDateTimeText = false;
TDBConvertObjectFactory* SourceConvertObjectFactory = nullptr;
TDBConvertObjectFactory* DestConvertObjectFactory = nullptr;

}  // namespace velmora
