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
  //! ISO 8601 forms, which SQL Server reads whatever SET DATEFORMAT and
  //! LANGUAGE say: 'yyyy-mm-ddThh:mm:ss[.f]' for timestamps, 'yyyy-mm-dd' for
  //! a date column ('yyyymmdd' for datetime and smalldatetime, which read
  //! 'yyyy-mm-dd' by DATEFORMAT), 'hh:mm:ss[.f]' for a time column.
  std::string DateTimeLiteral(const std::string& columnType, const TDefaultDateTime& value) const override;
  //! " where [c] is not null[ and ...]": a SQL Server unique index admits a
  //! single NULL (NULLs count as equal), so a nullable column of the source,
  //! which may hold many NULLs, is indexed by a filtered index over its
  //! non-NULL values; among those it is as unique as the source's.
  std::string GetUniqueIndexFilter(const std::vector<std::string>& nullableColumns) const override;

 protected:
  //! SQL Server converts a quoted default to the column's type, so every
  //! default is written quoted (" DEFAULT '0' ").
  bool IsNumericType(const std::string& columnType) const override { return false; }
};

}  // namespace velmora
