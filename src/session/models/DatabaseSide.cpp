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
// at another factory.
struct StoreSide {
  TDBObjectFactory* Factory = nullptr;
  std::unique_ptr<TDictionaryDatabaseSide> Side;
  TDatabaseSide* Get(TDBObjectFactory* factory) {
    if (!factory || !factory->GetConnection().Connected()) return nullptr;
    if (factory != Factory || !Side) {
      Side = std::make_unique<TDictionaryDatabaseSide>(*factory);
      Factory = factory;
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
