#pragma once
//! Number texts on their way to a numeric column: the notation of a value
//! (comma decimals, yes/no words, hexadecimal, dollar amounts, the
//! NumberInt(..)/NumberLong(..) wrappers, or plain) and its conversion into a
//! plain decimal text. Numbers stay text throughout; nothing passes through a
//! double, so a decimal(31,10) keeps every digit.
//!
//! Thread-safe: a parser holds only its locale after construction.

#include <string>
#include <string_view>

#include "engine/parsing/FormatLocale.h"

namespace velmora {

enum TNumberFormat { nfUndefined, nfNethedland, nfBoolean, nfHex, nfDollar, nfNumberInt, nfNumberLong, nfNormal };

//! "nfUndefined" .. "nfNormal".
const char* NumberFormatName(TNumberFormat format);

//! True for a plain decimal text: optional "-", digits with an optional "."
//! fraction (".5" and "5." included), optional exponent ("1.5E-3").
bool IsPlainNumber(std::string_view text);

class TNumberFormatParser {
 public:
  //! Uses the process's decimal separator (TFormatLocale::FromProcess).
  TNumberFormatParser();
  explicit TNumberFormatParser(const TFormatLocale& locale);
  const std::string& DecimalSeparator() const { return DecimalSeparator_; }

  //! The notation of one value; quotes and blanks around it are ignored.
  TNumberFormat DetectNotation(std::string_view value) const;

  //! The value as a plain decimal text under the notation: grouping removed,
  //! "." as the decimal point, a trailing "-" moved to the front, one level
  //! of single and then double quotes stripped, trimmed. The purpose ("DB"
  //! for a bound parameter, anything else for SQL text) no longer changes the
  //! result: ODBC reads bound number texts with "." whatever the locale.
  //! Throws Exception "'<value>' is not a valid integer value" for a
  //! hexadecimal text beyond 64 bits.
  std::string ConvertNumber(std::string_view value, TNumberFormat notation, std::string_view purpose) const;
  //! As above into out, reusing its capacity (the per-value path).
  void ConvertNumber(std::string_view value, TNumberFormat notation, std::string_view purpose, std::string& out) const;

  //! True when the value is written in the notation (so that converting it
  //! under the notation reads it as meant).
  bool FitsNotation(std::string_view value, TNumberFormat notation) const;

  //! The per-column path: the notation is detected from the column's first
  //! value (when columnNotation is nfUndefined) and kept for the column; a
  //! later value that is not written in it is converted under its own
  //! notation instead ("1,5" in a column of "1234.5" is 1.5, not 15).
  std::string ConvertColumnValue(std::string_view value, TNumberFormat& columnNotation, std::string_view purpose) const;

 private:
  std::string DecimalSeparator_;
};

}  // namespace velmora
