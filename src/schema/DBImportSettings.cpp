/*
 * Keeps the two import settings in function-local statics, so they start empty and false on first
 * use; the default field type is stored trimmed.
 */
#include "schema/DBImportSettings.h"

#include "schema/SchemaText.h"

namespace velmora {

namespace {
std::string& Value() {
  static std::string v;
  return v;
}
bool& CharAsVarchar() {
  static bool v = false;
  return v;
}
}  // namespace

const std::string& TDBImportSettings::DefaultFieldType() { return Value(); }
void TDBImportSettings::SetDefaultFieldType(const std::string& type) { Value() = Trim(type); }
bool TDBImportSettings::DB2CharAsVarchar() { return CharAsVarchar(); }
void TDBImportSettings::SetDB2CharAsVarchar(bool on) { CharAsVarchar() = on; }

}  // namespace velmora
