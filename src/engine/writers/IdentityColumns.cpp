/*
 * Finds which of the columns a load writes are identity columns, using the table's catalog through
 * a dictionary object made for the connection. The plain form passes catalog errors up to the
 * caller. The Try form logs them and answers with no columns.
 */
#include "engine/writers/IdentityColumns.h"

#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBObjectFactory.h"

namespace velmora {

std::vector<std::string> WrittenIdentityColumns(TDBConnection& connection, const std::string& schema,
                                                const std::string& table, const std::vector<std::string>& written) {
  std::unique_ptr<TDBDictionary> dictionary = TDBObjectFactory::CreateDictionary(connection);
  std::unique_ptr<TTableInfo> info = dictionary->GetTableInfo(schema, table);
  std::vector<std::string> identity;
  // When no table info is returned, the result is empty. Matches come back in the table's column
  // order and with the catalog's spelling.
  if (!info) return identity;
  for (const std::string& column : info->Columns) {
    if (!info->IsIdentity(column)) continue;
    for (const std::string& w : written)
      if (SameText(w, column)) {
        identity.push_back(column);
        break;
      }
  }
  return identity;
}

std::vector<std::string> TryWrittenIdentityColumns(TDBConnection& connection, const std::string& schema,
                                                   const std::string& table, const std::vector<std::string>& written) {
  try {
    return WrittenIdentityColumns(connection, schema, table, written);
  } catch (const std::exception& e) {
    // Returning an empty list makes the caller proceed as if the table had no identity columns.
    TLog::Logger().Debug(std::string("DetectIdentifyField: ") + e.what());
    return {};
  }
}

}  // namespace velmora
