#pragma once
//! Run settings of a session: the error limit and the run's log file.

#include <cstdint>
#include <string>

#include "session/models/DataConvertModel.h"

namespace velmora {

class TConvertMiscOptions : public TDataConvertModel {
 public:
  //! Rejected rows after which the run stops; 0 or less means no limit.
  std::int64_t ErrorsToAllow = 50;
  std::string LogFile;

  //! The log file the wizard proposes: the application-data folder +
  //! today's date as "yyyymmdd" + ".log".
  static std::string DefaultLogFile();

  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  //! A missing "ErrorsToAllow" reads as 50; text that is not a whole number
  //! throws EInputError.
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;
};

}  // namespace velmora
