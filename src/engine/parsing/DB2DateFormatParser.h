#pragma once
//! Date texts for DB2: formats are shown in DB2's TIMESTAMP_FORMAT spelling
//! ("YYYY-MM-DD HH24:MI:SS.FF6") and values keep their layout; the statement
//! converts them with TIMESTAMP_FORMAT and GetSqlFormat's format.

#include "engine/parsing/DateFormatParser.h"

namespace velmora {

class TDB2DateFormatParser : public TDateFormatParser {
 public:
  using TDateFormatParser::TDateFormatParser;
  //! Every run of n "f" becomes "FF" + n (longest runs first), then upper case.
  std::string TranslateFormat(std::string_view format) const override;
  //! ToKindFormatOf, spreadsheet formats as DB2 texts, offsets and the
  //! separating "T" and closing "Z" taken out.
  std::string GetSqlFormat(std::string_view format) const override;

 protected:
  //! AM/PM, month names, ISODate, time zone, "T", "Z".
  void Normalize() override;
};

}  // namespace velmora
