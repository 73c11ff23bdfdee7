#pragma once
//! Database kinds and their names. A kind word ("DB2", "MsSql", "Sqlite",
//! "Postgres") names the family of kind-specific classes; a provider name
//! ("SQL Server", "PostgreSQL") is what users and stored logons say.

#include <string>
#include <vector>

namespace velmora {

//! Lower-cases the name and returns, for the first test that holds: contains
//! "postgres" -> "Postgres"; "sql server" -> "MsSql"; "mysql" -> "Mysql";
//! "sqlite" -> "Sqlite"; "dbf" -> "DBF"; otherwise the name unchanged.
std::string ProviderNameToDBKind(const std::string& providerName);
//! "MsSql" -> "SQL Server", "Mysql" -> "MySQL", "Postgres" -> "PostgreSQL",
//! "Sqlite" -> "SQLite"; any other kind unchanged.
std::string DBKindToProviderName(const std::string& kind);
//! "U" + k + suffix + "." + "T" + k + suffix, k = ProviderNameToDBKind(kind).
std::string DBKindClassName(const std::string& kind, const std::string& suffix);

//! The kinds this build supports: "DB2", "MsSql", "Sqlite", "Postgres".
const std::vector<std::string>& SupportedDBKinds();
//! A kind word or provider name as a user types it ("db2", "mssql",
//! "SQL Server", "postgresql") -> the kind word in its own spelling; empty
//! when it names no supported kind. An empty text gives empty.
std::string NormalizeDBKind(const std::string& kindOrProvider);

}  // namespace velmora
