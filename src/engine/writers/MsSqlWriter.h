#pragma once
//! The SQL Server row sink: refuses tables with a timestamp (rowversion)
//! column, switches identity insert on while mapped identity columns are
//! written, checks text lengths itself (FreeTDS may cut silently), and fails
//! a date-time value with more fraction digits than its column keeps (the
//! server would round them away without a word).

#include <string>
#include <vector>

#include "engine/writers/UniDBWriter.h"

namespace velmora {

class TDBHelper;

class TMsSqlWriter : public TUniDBWriter {
 public:
  bool IdentityInsert() const { return IdentityInsert_; }
  //! The written identity columns found by BeforeLoad.
  const std::vector<std::string>& IdentityColumns() const { return IdentityColumns_; }
  //! "SET IDENTITY_INSERT <schema>.<table> ON" / "... OFF".
  static std::string IdentityInsertSQL(const TDBHelper& helper, const std::string& schema, const std::string& table,
                                       bool on);
  //! The fraction digits a date-time column keeps, from the scale the driver
  //! reports: datetime2, time and datetimeoffset keep at most 7; a scale of 0
  //! or none reported is taken as 7 (the type's default), so that an unknown
  //! scale never fails a value the column would hold.
  static int FractionDigitsKept(int reportedScale);

 protected:
  //! Throws "Cannot insert an explicit value into a timestamp column." (CheckFailed set).
  void CheckBeforeLoad() override;
  //! Finds the written identity columns by the dictionary's bound, schema-
  //! qualified identity query and switches identity insert on for them.
  //! Throws, after logging at error level, when the catalog cannot be read
  //! or identity insert cannot be switched on (another table of the session
  //! may have it on, error 8107): without it every row would fail (544).
  void BeforeLoad() override;
  //! Switches identity insert off again; a failure is logged as a warning
  //! (the rows are committed by then).
  void AfterLoad() override;
  bool ChecksTextLength() const override { return true; }
  void AdjustColumnBindings(std::vector<TColumnBinding>& cols) override;

 private:
  bool IdentityInsert_ = false;
  std::vector<std::string> IdentityColumns_;
};

}  // namespace velmora
