#include "session/models/DatabaseSide.h"

namespace velmora {

namespace {
TDatabaseSide* g_source = nullptr;
TDatabaseSide* g_target = nullptr;
}  // namespace

void SetSourceSide(TDatabaseSide* side) { g_source = side; }
void SetTargetSide(TDatabaseSide* side) { g_target = side; }
TDatabaseSide* SourceSide() { return g_source; }
TDatabaseSide* TargetSide() { return g_target; }

}  // namespace velmora
