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
};

}  // namespace velmora
