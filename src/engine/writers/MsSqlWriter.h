#pragma once
//! The SQL Server row sink: refuses tables with a timestamp (rowversion)
//! column, switches identity insert on while mapped identity columns are
//! written, and checks text lengths itself (FreeTDS may cut silently).

#include <string>
#include <vector>

#include "engine/writers/UniDBWriter.h"

namespace velmora {

class TMsSqlWriter : public TUniDBWriter {
 public:
  bool IdentityInsert() const { return IdentityInsert_; }
  //! The two catalog queries that find identity columns (names as quoted literals).
  static std::vector<std::string> IdentityQueries(const std::string& schema, const std::string& table);

 protected:
  //! Throws "Cannot insert an explicit value into a timestamp column." (CheckFailed set).
  void CheckBeforeLoad() override;
  void BeforeLoad() override;
  void AfterLoad() override;
  bool ChecksTextLength() const override { return true; }

 private:
  bool IdentityInsert_ = false;
};

}  // namespace velmora
