/*
 * Registers the DB2 helper, dictionary and logon option types with TRttiUtil so the class registry
 * can find them by name.
 */
#include "dbaccess/kinds/DB2DBClassInit.h"

#include "base/RttiUtil.h"
#include "dbaccess/kinds/DB2DBDictionary.h"
#include "dbaccess/kinds/DB2DBHelper.h"
#include "dbaccess/kinds/DB2DBLogonOption.h"

namespace velmora {

void RegisterDB2DBClasses() {
  TRttiUtil::RegisterClass<TDB2DBHelper>();
  TRttiUtil::RegisterClass<TDB2DBDictionary>();
  TRttiUtil::RegisterClass<TDB2DBLogonOption>();
}

}  // namespace velmora
