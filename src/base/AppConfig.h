#pragma once
//! "config.ini" in the application-data folder: optional settings that the
//! user edits by hand and the program never writes. Read once, on first use.
//!
//!   [DBRead]   ReadBuffer=50           rows per block the database reader fetches
//!   [Unload]   ReadBuffer=50           older name of the same setting
//!   [DBImport] DefaultFieldType=       target column type for unmapped source types
//!   [DBImport] DB2CharAsVarchar=0      1: DB2 CHAR/VARCHAR/CLOB become char/varchar/varchar(MAX)
//!                                      on SQL Server (default: nchar/nvarchar/nvarchar(MAX))
//!   [ODBC]     DB2=IBM DB2 ODBC DRIVER ODBC driver name per kind word
//!
//! Thread-safe after construction (read-only).

#include <map>
#include <string>

namespace velmora {

class TAppConfig {
 public:
  static constexpr int kDefaultReadBuffer = 50;
  //! Larger blocks gain nothing and may hold much memory per block.
  static constexpr int kMaxReadBuffer = 65535;

  //! The program's configuration, read from AppDataFolder() + "config.ini"
  //! on the first call. A missing file gives the defaults; a file that cannot
  //! be read is logged at error level and gives the defaults.
  static const TAppConfig& Get();

  //! Reads the given file (missing: defaults). Throws Exception when the file
  //! exists but cannot be read.
  explicit TAppConfig(const std::string& fileName);
  //! The defaults, without any file.
  TAppConfig();

  //! "DBRead"/"ReadBuffer", else "Unload"/"ReadBuffer" when the first gives
  //! the default 50. A value outside 1..kMaxReadBuffer is logged and replaced by 50.
  int ReadBuffer() const { return ReadBuffer_; }
  //! "DBImport"/"DefaultFieldType", default empty.
  const std::string& DefaultFieldType() const { return DefaultFieldType_; }
  //! "DBImport"/"DB2CharAsVarchar", default false.
  bool DB2CharAsVarchar() const { return DB2CharAsVarchar_; }
  //! The ODBC driver name of a kind (kind word or provider name): section
  //! "ODBC", key = the kind word, else the kind's default ("IBM DB2 ODBC
  //! DRIVER", "FreeTDS", "SQLite3", "PostgreSQL Unicode"); empty for a kind
  //! this build does not know.
  std::string OdbcDriverName(const std::string& kind) const;
  //! The file read ("" for the defaults).
  const std::string& FileName() const { return FileName_; }

  static std::string DefaultOdbcDriverName(const std::string& kind);

 private:
  std::string FileName_;
  int ReadBuffer_ = kDefaultReadBuffer;
  std::string DefaultFieldType_;
  bool DB2CharAsVarchar_ = false;
  std::map<std::string, std::string> Drivers_;  // kind word -> driver name, as configured
};

}  // namespace velmora
