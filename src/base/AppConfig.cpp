/*
 * Reads config.ini once into a read-only object. The file constructor takes the read buffer size,
 * the import defaults and an ODBC driver name per supported kind. Get builds that object lazily in
 * a function-local static. Driver lookups normalise the kind first and fall back on built-in
 * names.
 */
#include "base/AppConfig.h"

#include <exception>

#include "base/DBKinds.h"
#include "base/Folders.h"
#include "base/Log.h"
#include "base/MyIniFile.h"

namespace velmora {

TAppConfig::TAppConfig() = default;

TAppConfig::TAppConfig(const std::string& fileName) : FileName_(fileName) {
  TMyIniFile ini(fileName);
  long long buffer = ini.ReadInteger("DBRead", "ReadBuffer", kDefaultReadBuffer);
  // The [Unload] key is read only when [DBRead] gives exactly 50. So an explicit DBRead
  // ReadBuffer=50 still lets an Unload value win.
  if (buffer == kDefaultReadBuffer) buffer = ini.ReadInteger("Unload", "ReadBuffer", kDefaultReadBuffer);
  // The range is checked on the 64-bit value, before the narrowing cast below, so 100000 becomes
  // 50 rather than a truncated int.
  if (buffer < 1 || buffer > kMaxReadBuffer) {
    TLog::Logger().Warn("\"" + fileName + "\": ReadBuffer " + std::to_string(buffer) + " is out of range 1.." +
                        std::to_string(kMaxReadBuffer) + "; " + "using " + std::to_string(kDefaultReadBuffer));
    buffer = kDefaultReadBuffer;
  }
  ReadBuffer_ = static_cast<int>(buffer);
  DefaultFieldType_ = ini.ReadString("DBImport", "DefaultFieldType", "");
  DB2CharAsVarchar_ = ini.ReadBool("DBImport", "DB2CharAsVarchar", false);
  // Only supported kind words are looked up, so [ODBC] keys for other kinds are ignored.
  for (const std::string& kind : SupportedDBKinds()) {
    std::string driver = ini.ReadString("ODBC", kind, "");
    if (!driver.empty()) Drivers_[kind] = driver;
  }
}

const TAppConfig& TAppConfig::Get() {
  static const TAppConfig config = [] {
    std::string file;
    try {
      file = AppDataFolder() + "config.ini";
      return TAppConfig(file);
    } catch (const std::exception& e) {
      TLog::Logger().Error(std::string("config.ini not read, using the defaults: ") + e.what());
      return TAppConfig();
    }
  }();
  return config;
}

std::string TAppConfig::DefaultOdbcDriverName(const std::string& kind) {
  std::string k = NormalizeDBKind(kind);
  if (k == "DB2") return "IBM DB2 ODBC DRIVER";
  if (k == "MsSql") return "FreeTDS";
  if (k == "Sqlite") return "SQLite3";
  if (k == "Postgres") return "PostgreSQL Unicode";
  return {};
}

std::string TAppConfig::OdbcDriverName(const std::string& kind) const {
  std::string k = NormalizeDBKind(kind);
  auto it = Drivers_.find(k);
  if (it != Drivers_.end()) return it->second;
  return DefaultOdbcDriverName(k);
}

}  // namespace velmora
