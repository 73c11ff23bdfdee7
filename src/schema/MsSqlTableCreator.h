#pragma once
//! CREATE TABLE for SQL Server: IDENTITY columns, names up to 128 characters,
//! defaults written as quoted texts (the server converts them).

#include "schema/TableCreator.h"

namespace velmora {

class TMsSqlTableCreator : public TTableCreator {
 public:
  TMsSqlTableCreator() { Initialize(); }
  std::unique_ptr<TDBHelper> CreateHelper() const override;
  std::string GetIdentityClause() const override { return " IDENTITY"; }
  void FillColumnTypes() override;
  void FillNonKeyTypes() override;
  int GetMaxFieldNameLength() const override { return 128; }
  bool SupportsAutoIncrement() const override { return true; }
  std::string MapDefaultFunction(const std::string& text) const override;

 protected:
  //! SQL Server converts a quoted default to the column's type, so every
  //! default is written quoted (" DEFAULT '0' ").
  bool IsNumericType(const std::string& columnType) const override { return false; }
};

}  // namespace velmora
