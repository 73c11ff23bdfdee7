#pragma once
//! A date layout ("dd/mm/yyyy hh24:mi:ss") compiled into tokens once, then
//! used to read values into exact fields without regular expressions. This is
//! the per-value path of the converter, so Parse neither allocates nor looks
//! anything up in the locale: the names it needs come prepared in TDateNames.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/parsing/DateTimeValue.h"
#include "engine/parsing/FormatLocale.h"

namespace velmora {

//! Month names and AM/PM markers, lower-cased once, for reading values.
struct TDateNames {
  //! Month i (0-based) may be written as any of these (English and locale,
  //! short and full); longer names are tried first.
  std::vector<std::pair<std::string, int>> Months;
  std::vector<std::string> AmTexts, PmTexts;
  explicit TDateNames(const TFormatLocale& locale = TFormatLocale::English());
};

class TDateLayout {
 public:
  enum TTokenKind : std::uint8_t {
    tkYear4,
    tkYear2,
    tkMonth,
    tkMonthName,
    tkDay,
    tkWeekday,
    tkHour24,
    tkHour12,
    tkMinute,
    tkSecond,
    tkFraction,
    tkAmPm,
    tkOffset,
    tkUtcWord,
    tkDateTimeSep,
    tkSpace,
    tkAnyPunct,
    tkLiteral
  };
  struct TToken {
    TTokenKind Kind;
    char Literal = 0;  // tkLiteral
    std::string Word;  // tkUtcWord: "GMT", "UTC" or "Z"
  };

  TDateLayout() = default;
  //! Compiles the layout language: yyyy yy mm mon dd dy hh24 hh mi ss f..f
  //! (or FFn) AM TZR GMT UTC Z T, blanks, and any other character as itself
  //! ("." stands for any one separator). Letters are read without regard to
  //! case, except that only upper-case "T" and "Z" are words.
  explicit TDateLayout(std::string_view layout);

  //! Reads the whole value (trimmed, one level of quotes removed). On success
  //! fills out and returns true; otherwise returns false and, when why is
  //! given, says what was expected where (1-based character position).
  bool Parse(std::string_view value, const TDateNames& names, TDateTimeValue& out, std::string* why = nullptr) const;

  //! The layouts of the standard text: "yyyy-mm-dd", the same followed by
  //! " hh24:mi:ss" (or "T" for the blank), and that followed by "." and a
  //! fraction.
  enum class TIsoShape : std::uint8_t { None, Date, DateTime, DateTimeFraction };
  TIsoShape IsoShape() const { return IsoShape_; }
  //! What Parse reads from s under a layout of the given shape, for s in the
  //! standard form only: "yyyy-mm-dd", then " hh:mm:ss" and ".f" with one to
  //! nine digits, as far as Parse takes them by the layout itself. Returns
  //! false, leaving out alone, for any other text (Parse then decides) and
  //! for fields out of range.
  static bool ReadStandard(std::string_view s, TIsoShape shape, TDateTimeValue& out);

  bool HasDateFields() const { return HasDate_; }
  bool HasTimeFields() const { return HasTime_; }
  const std::vector<TToken>& Tokens() const { return Tokens_; }

 private:
  static TIsoShape ShapeOf(const std::vector<TToken>& tokens);

  std::vector<TToken> Tokens_;
  bool HasDate_ = false, HasTime_ = false, HasAmPm_ = false, HasOffset_ = false;
  TIsoShape IsoShape_ = TIsoShape::None;
};

}  // namespace velmora
