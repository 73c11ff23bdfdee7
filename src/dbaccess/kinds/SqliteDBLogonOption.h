#pragma once
//! SQLite logon: the database file. INI key "Database"; command line
//! "<side>database", "sqlite_database", "database". Connection string for
//! the SQLite3 ODBC driver (driver name from config.ini, key "Sqlite").

#include "dbaccess/DBLogonOption.h"

namespace velmora {

class TSqliteDBLogonOption : public TDBLogonOption {
 public:
  std::string Database;  //!< the file path
  //! A missing file is created (an empty database) instead of refused; set
  //! for the target side of a run, never for a source, where a mistyped path
  //! must not look like an empty database.
  bool CreateIfMissing = false;

  //! Empty Database -> "Please choose/enter Database file."
  bool Validate() override;
  void LoadFromRegistry(const std::string& name) override;
  void SaveToRegistry(const std::string& name) override;
  void LoadFromIni(const std::string& fileName, const std::string& section) override;
  void SaveToIni(const std::string& fileName, const std::string& section) override;
  void LoadFromCmdParams(const TCmdParams& pairs) override;
  std::vector<std::string> CmdParamNames() const override;
  //! " sqlite_database=\"<file>\""
  std::string GetCmdParams() const override;
  void ReadFromConnection(const TDBConnection& connection) override;
  //! Throws EInputError "SQLite database file not given" when Database is empty.
  void ApplyToConnection(TDBConnection& connection) override;
  std::string GetDBType() const override { return "SQLite"; }
  //! The database file path.
  std::string GetDisplayName(const TDBConnection& connection) const override;
};

}  // namespace velmora
