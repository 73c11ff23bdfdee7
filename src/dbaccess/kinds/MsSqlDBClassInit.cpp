/*
 * Registers the three SQL Server classes of the database layer (helper, dictionary, logon option)
 * with TRttiUtil, one RegisterClass call each.
 */
#include "dbaccess/kinds/MsSqlDBClassInit.h"

#include "base/RttiUtil.h"
#include "dbaccess/kinds/MsSqlDBDictionary.h"
#include "dbaccess/kinds/MsSqlDBHelper.h"
#include "dbaccess/kinds/MsSqlDBLogonOption.h"

namespace velmora {

void RegisterMsSqlDBClasses() {
  TRttiUtil::RegisterClass<TMsSqlDBHelper>();
  TRttiUtil::RegisterClass<TMsSqlDBDictionary>();
  TRttiUtil::RegisterClass<TMsSqlDBLogonOption>();
}

}  // namespace velmora
