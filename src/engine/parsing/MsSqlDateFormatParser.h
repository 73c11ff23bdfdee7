#pragma once
//! Date texts for SQL Server: formats are shown in its spelling ("hh" for
//! the 24-hour clock, "n" for fraction digits) and values of layouts that
//! SQL Server cannot read are rearranged into ones it reads.

#include "engine/parsing/DateFormatParser.h"

namespace velmora {

class TMsSqlDateFormatParser : public TDateFormatParser {
 public:
  using TDateFormatParser::TDateFormatParser;
  //! "hh24" becomes "hh" and every "f" becomes "n".
  std::string TranslateFormat(std::string_view format) const override;

 protected:
  void FillRearrangeFormats(std::vector<std::string>& formats) const override;
  int RearrangeCodeOf(std::string_view generic) const override;
  void Rearrange() override;
  //! Month names, month numbers, AM/PM, ISODate, time zone, weekday.
  void Normalize() override;
};

}  // namespace velmora
