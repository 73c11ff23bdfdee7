#include "session/models/DatabaseSide.h"

#include <memory>

#include "base/DBGlobalStore.h"
#include "dbaccess/DBObjectFactory.h"
#include "session/DictionaryDatabaseSide.h"

namespace velmora {

namespace {
TDatabaseSide* g_source = nullptr;
TDatabaseSide* g_target = nullptr;

// The side over a global-store factory, made again when the store points
// at another factory. Compared by serial number, not address: a factory made
// after another was freed may have its address, and the old side would then
// read the freed factory's dictionary.
struct StoreSide {
  std::uint64_t Serial = 0;
  std::unique_ptr<TDictionaryDatabaseSide> Side;
  TDatabaseSide* Get(TDBObjectFactory* factory) {
    if (!factory || !factory->GetConnection().Connected()) return nullptr;
    if (factory->Serial() != Serial || !Side) {
      Side = std::make_unique<TDictionaryDatabaseSide>(*factory);
      Serial = factory->Serial();
    }
    return Side.get();
  }
};
StoreSide g_sourceStore, g_targetStore;
}  // namespace

void SetSourceSide(TDatabaseSide* side) { g_source = side; }
void SetTargetSide(TDatabaseSide* side) { g_target = side; }
TDatabaseSide* SourceSide() { return g_source ? g_source : g_sourceStore.Get(SourceDBObjectFactory); }
TDatabaseSide* TargetSide() { return g_target ? g_target : g_targetStore.Get(DestDBObjectFactory); }

}  // namespace velmora
