#pragma once
//! The "DBImport" settings of config.ini that the schema layer honours.
//! Set once at start-up (main thread) by whoever reads config.ini; read by
//! table creators and the platform type map.

#include <string>

namespace velmora {

class TDBImportSettings {
 public:
  //! "DefaultFieldType": when not empty, the column type of a column without
  //! type in every table creator and of ftString in TPlatformFieldTypeMap.
  static const std::string& DefaultFieldType();
  static void SetDefaultFieldType(const std::string& type);
  //! "DB2CharAsVarchar": when true, DB2 CHARACTER, VARCHAR and CLOB columns
  //! become char, varchar and varchar(MAX) on SQL Server, as they once did,
  //! instead of nchar, nvarchar and nvarchar(MAX). Off by default: a
  //! varchar column on a collation that is not UTF-8 stores every character
  //! its code page lacks as "?".
  static bool DB2CharAsVarchar();
  static void SetDB2CharAsVarchar(bool on);
};

}  // namespace velmora
