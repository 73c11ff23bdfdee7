#include "schema/DBImportSettings.h"

#include "schema/SchemaText.h"

namespace velmora {

namespace {
std::string& Value() {
  static std::string v;
  return v;
}
}  // namespace

const std::string& TDBImportSettings::DefaultFieldType() { return Value(); }
void TDBImportSettings::SetDefaultFieldType(const std::string& type) { Value() = Trim(type); }

}  // namespace velmora
