/*
 * Reads remembered-logon values from the settings store, checking that each value exists first so
 * a missing one gives the caller's default and nothing is written.
 */
#include "dbaccess/LogonStore.h"

#include "base/SettingsStore.h"
#include "base/TextUtils.h"

namespace velmora {

bool TextToBool(const std::string& text) {
  std::string t = Trim(text);
  return SameText(t, "true") || t == "-1" || t == "1";
}

bool RegReadFlag(const std::string& key, const std::string& name, bool def) {
  if (!RegValueExists(key, name)) return def;
  return TextToBool(ReadRegString(key, name));
}

std::string RegReadText(const std::string& key, const std::string& name, const std::string& def) {
  if (!RegValueExists(key, name)) return def;
  return ReadRegString(key, name);
}

long long RegReadNumber(const std::string& key, const std::string& name, long long def) {
  if (!RegValueExists(key, name)) return def;
  long long v = 0;
  // The text is trimmed first, so " 42 " reads as 42; text that TryParseInteger rejects gives def.
  return TryParseInteger(Trim(ReadRegString(key, name)), v) ? v : def;
}

}  // namespace velmora
