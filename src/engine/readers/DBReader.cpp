#include "engine/readers/DBReader.h"

#include "base/TextUtils.h"
#include "engine/writers/BadFileCreator.h"

namespace velmora {

std::string TDBReader::GetSourceDesc() {
  if (!SameText(SourceType, "Table")) {
    return "From Query: " + Abbreviate(SQL, 256, 40, 20);
  }
  return "From Table: " + (SchemaName.empty() ? "" : SchemaName + ".") + TableName;
}

std::string TDBReader::GetBadFileName() {
  bool query = !SameText(SourceType, "Table");
  // The folder is made with the file, at the first rejected row.
  return BadFileFolderPath() + BadFileBaseName(query ? std::string() : TableName, SQL);
}

}  // namespace velmora
