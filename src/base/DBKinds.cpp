/*
 * Maps between the provider names users type and the kind words that name classes. NormalizeDBKind
 * chains trimming, provider matching and a case-insensitive check against the supported list.
 */
#include "base/DBKinds.h"

#include "base/TextUtils.h"

namespace velmora {

std::string ProviderNameToDBKind(const std::string& providerName) {
  std::string lower = LowerCase(providerName);
  // The first substring that matches wins, e.g. "Microsoft SQL Server" gives "MsSql".
  if (lower.find("postgres") != std::string::npos) return "Postgres";
  if (lower.find("sql server") != std::string::npos) return "MsSql";
  if (lower.find("mysql") != std::string::npos) return "Mysql";
  if (lower.find("sqlite") != std::string::npos) return "Sqlite";
  if (lower.find("dbf") != std::string::npos) return "DBF";
  return providerName;
}

std::string DBKindToProviderName(const std::string& kind) {
  if (kind == "MsSql") return "SQL Server";
  if (kind == "Mysql") return "MySQL";
  if (kind == "Postgres") return "PostgreSQL";
  if (kind == "Sqlite") return "SQLite";
  return kind;
}

std::string DBKindClassName(const std::string& kind, const std::string& suffix) {
  std::string k = ProviderNameToDBKind(kind);
  // For example, ("SQL Server", "Reader") gives "UMsSqlReader.TMsSqlReader".
  return "U" + k + suffix + "." + "T" + k + suffix;
}

const std::vector<std::string>& SupportedDBKinds() {
  static const std::vector<std::string> kinds = {"DB2", "MsSql", "Sqlite", "Postgres"};
  return kinds;
}

std::string NormalizeDBKind(const std::string& kindOrProvider) {
  std::string text = Trim(kindOrProvider);
  if (text.empty()) return {};
  std::string kind = ProviderNameToDBKind(text);
  for (const std::string& k : SupportedDBKinds()) {
    // This match ignores case, so "db2" gives "DB2". "Mysql" and "DBF" are not in the list and end
    // empty.
    if (SameText(k, kind)) return k;
  }
  // "SQLServer", "sqlserver" and "MSSQL" are common spellings of the target kind.
  if (SameText(text, "sqlserver")) return "MsSql";
  return {};
}

}  // namespace velmora
