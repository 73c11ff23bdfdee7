#pragma once
//! Date texts for targets that read ISO text (SQLite, PostgreSQL): every
//! value whose layout is known is read exactly and written as
//! "yyyy-mm-dd hh:nn:ss[.f…][+hh:mm]" with its own fraction digits. A value
//! that cannot be read passes unchanged, for the server to decide.

#include "engine/parsing/DateFormatParser.h"

namespace velmora {

class TIsoTextDateFormatParser : public TDateFormatParser {
 public:
  using TDateFormatParser::TDateFormatParser;

 protected:
  void FillRearrangeFormats(std::vector<std::string>& formats) const override;
  int RearrangeCodeOf(std::string_view generic) const override;
  void Rearrange() override;
};

class TPostgresDateFormatParser : public TIsoTextDateFormatParser {
 public:
  using TIsoTextDateFormatParser::TIsoTextDateFormatParser;
};

//! SQLite keeps dates as ISO text, as Julian day numbers or as Unix epoch
//! seconds: besides the shared layouts it offers "Unix Epoch" and "Julian
//! Day", and detects a 9 to 11 digit number as epoch seconds and a number of
//! the Julian day range with a fraction as a Julian day.
class TSqliteDateFormatParser : public TIsoTextDateFormatParser {
 public:
  using TIsoTextDateFormatParser::TIsoTextDateFormatParser;

 protected:
  std::string DetectGenericFormat(std::string_view value) override;
  std::vector<std::string> ExtraLayouts() const override;
};

}  // namespace velmora
