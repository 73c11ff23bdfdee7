#pragma once
//! What the table structure and the statement builder need from the date and
//! number parsers of the data transfer engine. The engine's parsers (one per
//! kind, registered under "U<Kind>DateFormatParser.T<Kind>DateFormatParser",
//! and the generic "UDateFormatParser.TDateFormatParser") derive from
//! TDateFormatParserIntf; the schema layer only knows this interface, since
//! the engine sits above it. When no parser is registered the structure uses
//! TIsoDateFormatParser, which knows ISO dates only.
//!
//! One object per structure; one thread at a time.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/FieldTypes.h"
#include "base/RttiUtil.h"

namespace velmora {

//! Sample rows: each a list of texts addressed by column position.
using TSampleRows = std::vector<std::vector<std::string>>;

class TDateFormatParserIntf : public TObject {
 public:
  //! The answer of detection when no format fits (compared without case).
  static constexpr const char* kCannotDetect = "CANNOT DETECT";
  //! The format of a column of the sample rows, or kCannotDetect.
  virtual std::string DetectColumnFormat(const TSampleRows& rows, std::size_t column) = 0;
  //! A format in the database's notation (DB2: TIMESTAMP_FORMAT's pattern,
  //! or a whole expression holding "ParamName"); "" when the kind needs none.
  virtual std::string ConvertFormat(const std::string& format, TFieldType fieldType) = 0;
  //! A date text read by its format and written as the standard text
  //! "yyyy-mm-dd hh:nn:ss[.fraction]". Throws EInputError when it does not parse.
  virtual std::string ConvertDateText(const std::string& text, const std::string& format) = 0;
  //! Writes ConvertDateText(text, format) over out and returns true for the
  //! texts it is sure of; returns false, leaving out alone, for the others.
  using TDateTextWriter = bool (*)(std::string_view text, std::string& out);
  //! The writer of a format's values on the per-value path, looked up once
  //! per column; nullptr when the format has none (ConvertDateText serves).
  virtual TDateTextWriter StandardTextWriter(const std::string& format) { return nullptr; }
  //! Forgets what was learnt from earlier values.
  virtual void Reset() {}
};

//! The number notations of the engine (decimal point or comma, thousands
//! separators, brackets): the notation is detected from a first value and
//! kept for the column.
class TNumberParserIntf : public TObject {
 public:
  //! The name of the notation of a text ("" when it is no number).
  virtual std::string DetectFormat(const std::string& text) = 0;
  //! The text in SQL notation ("1234.5") by a notation. Throws EInputError
  //! when it does not parse.
  virtual std::string ConvertNumber(const std::string& text, const std::string& format) = 0;
  //! True when ConvertNumber(text, format) is text itself and needs no
  //! conversion (a plain decimal as databases give them); false when unsure.
  virtual bool ConvertsToItself(std::string_view text, const std::string& format) { return false; }
};

//! The fallback parser: ISO dates ("yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss[.f]",
//! also with "T") and plain times; formats convert to themselves.
class TIsoDateFormatParser : public TDateFormatParserIntf {
 public:
  std::string DetectColumnFormat(const TSampleRows& rows, std::size_t column) override;
  std::string ConvertFormat(const std::string& format, TFieldType fieldType) override { return {}; }
  std::string ConvertDateText(const std::string& text, const std::string& format) override;
};

//! The fallback number notation: plain SQL numbers ("-12.5", "1E5") and the
//! same with "," as thousands separators ("1,234.50").
class TPlainNumberParser : public TNumberParserIntf {
 public:
  std::string DetectFormat(const std::string& text) override;
  std::string ConvertNumber(const std::string& text, const std::string& format) override;
};

//! The date parser of a kind ("" = the generic one) from the class registry,
//! else a TIsoDateFormatParser.
std::unique_ptr<TDateFormatParserIntf> CreateDateFormatParser(const std::string& kind);
//! "UNumberParser.TNumberParser" from the class registry, else a TPlainNumberParser.
std::unique_ptr<TNumberParserIntf> CreateNumberParser();

}  // namespace velmora
