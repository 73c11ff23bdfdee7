#include "dbaccess/kinds/SqliteDBLogonOption.h"

#include <filesystem>

#include "base/Exception.h"
#include "base/MyIniFile.h"
#include "base/SettingsStore.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBUtils.h"
#include "dbaccess/LogonStore.h"
#include "dbaccess/kinds/DB2MsSqlLogonCommon.h"
#include "dbaccess/odbc/Environment.h"

namespace velmora {

bool TSqliteDBLogonOption::Validate() {
  if (Database.empty()) {
    ErrorMessage = "Please choose/enter Database file.";
    return false;
  }
  return true;
}

void TSqliteDBLogonOption::LoadFromRegistry(const std::string& name) {
  TDBLogonOption::LoadFromRegistry(name);
  Database = RegReadText(GetLogonKey(name), "Database", "");
}

void TSqliteDBLogonOption::SaveToRegistry(const std::string& name) {
  TDBLogonOption::SaveToRegistry(name);
  WriteRegString(GetLogonKey(name), "Database", Database);
}

void TSqliteDBLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
  TDBLogonOption::LoadFromIni(fileName, section);
  TMyIniFile ini(std::filesystem::absolute(fileName).string());
  Database = ini.ReadString(section, "Database", "");
}

void TSqliteDBLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
  TDBLogonOption::SaveToIni(fileName, section);
  TMyIniFile ini(fileName);
  ini.SetFileMode(0600);
  ini.WriteString(section, "Database", Database);
}

std::vector<std::string> TSqliteDBLogonOption::CmdParamNames() const {
  std::vector<std::string> names = TDBLogonOption::CmdParamNames();
  for (std::string& n : CmdNames("sqlite_", "database")) names.push_back(std::move(n));
  return names;
}

void TSqliteDBLogonOption::LoadFromCmdParams(const TCmdParams& pairs) {
  Database = CmdParamValue(pairs, CmdNames("sqlite_", "database"));
}

// Escaped like every kind's pairs, so that a file name with a quote or "$"
// reaches the program as it is.
std::string TSqliteDBLogonOption::GetCmdParams() const { return CmdPair("sqlite_database", Database); }

void TSqliteDBLogonOption::ReadFromConnection(const TDBConnection& connection) { Database = connection.Database; }

void TSqliteDBLogonOption::ApplyToConnection(TDBConnection& connection) {
  if (Database.empty()) throw EInputError("SQLite database file not given");
  connection.Server.clear();
  connection.Port = 0;
  connection.Database = Database;
  connection.Username.clear();
  connection.Password.clear();
  std::string driver = OdbcDriverName("Sqlite", "SQLite3");
  bool create = CreateIfMissing;
  connection.SetConnectionStringBuilder([driver, create](const TDBConnection& c) {
    // The driver would create a missing file: a mistyped path must not look
    // like an empty database, unless the side asked for a new file.
    std::error_code ec;
    bool exists = std::filesystem::is_regular_file(c.Database, ec);
    if (!exists && !create) throw EInputError("SQLite database file \"" + c.Database + "\" does not exist");
    if (!exists) {
      std::filesystem::path folder = std::filesystem::absolute(c.Database).parent_path();
      if (!std::filesystem::is_directory(folder, ec))
        throw EInputError("Cannot create SQLite database file \"" + c.Database + "\": the folder \"" +
                          folder.string() + "\" does not exist");
    }
    std::string cs;
    AppendOdbcAttribute(cs, "Driver", driver);
    // The SQLite driver keeps braces as part of the path: passed plain.
    AppendOdbcPlainAttribute(cs, "Database", c.Database);
    AppendOdbcPlainAttribute(cs, "NoCreat", exists ? "1" : "0");
    // Rows are stepped one by one as they are fetched; without it the driver
    // materialises the whole result in memory before the first row.
    AppendOdbcPlainAttribute(cs, "StepAPI", "1");
    AppendOdbcPlainAttribute(cs, "Timeout", std::to_string(c.LoginTimeout() * 1000));
    AppendOdbcPlainAttribute(cs, "FKSupport", "1");
    return cs;
  });
}

std::string TSqliteDBLogonOption::GetDisplayName(const TDBConnection& connection) const { return connection.Database; }

}  // namespace velmora
