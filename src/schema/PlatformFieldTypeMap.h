#pragma once
//! Maps platform field types (what a query result reports) onto column types
//! of a target kind, for target tables created from a query's result.
//! Not thread-safe; one object per use.

#include <string>

namespace velmora {

class TPlatformFieldTypeMap {
 public:
  //! Selects the table of a kind ("DB2", "MsSql", "Sqlite", "Postgres" or a
  //! provider name); an unknown kind keeps the previous selection.
  void SetTargetDBType(const std::string& kind);
  const std::string& TargetKind() const { return TargetKind_; }
  //! Only read for SQL Server: 2005 and older have no date/time/datetime2.
  void SetSqlServerVersion(int version) { SqlServerVersion_ = version; }
  //! The column type of a platform type name ("ftString", "ftLargeint");
  //! "" when no table is selected. ftString takes the "DefaultFieldType"
  //! setting when it is set; a type without a row maps like ftUnknown.
  std::string MapFieldType(const std::string& typeName) const;

 private:
  std::string TargetKind_;
  int SqlServerVersion_ = 12;
};

}  // namespace velmora
