#pragma once
//! Which rows of the source a run converts: all, or a window of LoadRows rows
//! after the first SkipRows rows. Counts are 64-bit: tables may hold more
//! than 2^31 rows.

#include <cstdint>
#include <string>

#include "session/models/DataConvertModel.h"

namespace velmora {

class TConvertRowsSelectOptions : public TDataConvertModel {
 public:
  std::string LoadRowsType;   // "All" or "Part"
  std::int64_t LoadRows = 0;  // rows to convert with "Part"
  std::int64_t SkipRows = 0;  // leading rows to skip

  //! True when the type, lower-cased, is "part".
  bool IsPart() const;

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  //! Throws EInputError for a row count that is not a whole number or is negative.
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;
};

}  // namespace velmora
