#pragma once
//! The statement builder's number parser ("UNumberParser.TNumberParser"):
//! notations by name over TNumberFormatParser, refusing values that are not
//! written in the notation asked for, so that the caller can detect again.

#include "engine/parsing/NumberFormatParser.h"
#include "schema/DateFormatParserIntf.h"

namespace velmora {

class TNumberParser : public TNumberParserIntf {
 public:
  //! Uses the process's decimal separator.
  TNumberParser() = default;
  explicit TNumberParser(const TFormatLocale& locale) : Parser_(locale) {}

  //! The notation's name ("nfNormal", "nfNethedland", ...), or "" when the
  //! text is no number in any notation.
  std::string DetectFormat(const std::string& text) override;
  //! The text as a plain decimal ("1234.5") under the named notation. Throws
  //! EInputError "'<text>' is not a number in notation <name>" when the text
  //! is not written in it (or the name is unknown), and Exception for a
  //! hexadecimal text beyond 64 bits.
  std::string ConvertNumber(const std::string& text, const std::string& format) override;
  bool ConvertsToItself(std::string_view text, const std::string& format) override;

  const TNumberFormatParser& Parser() const { return Parser_; }

 private:
  TNumberFormatParser Parser_;
  // The last notation looked up by name: a column asks for the same one for
  // every value.
  std::string CachedName_;
  TNumberFormat Cached_ = nfUndefined;
  //! The notation of a name, through the one-name cache; nfUndefined when unknown.
  TNumberFormat NotationOf(const std::string& format);
};

}  // namespace velmora
