#pragma once
//! Recognises the date/time functions that column defaults use in the four
//! kinds ("CURRENT TIMESTAMP", "CURRENT_TIMESTAMP", "getdate()", "now()",
//! ...), so that a default can be carried to another kind as a function
//! rather than as a quoted text, and reads date/time constants of defaults
//! whatever kind wrote them. Pure; any thread.

#include <string>

namespace velmora {

enum class TDefaultFunction { None, Timestamp, Date, Time };

//! The function a default text names (letter case and blanks do not matter).
TDefaultFunction DefaultFunctionOf(const std::string& text);

//! A date, time or timestamp constant of a column default, in parts.
struct TDefaultDateTime {
  bool HasDate = false, HasTime = false;
  std::string Date;      //!< "yyyy-mm-dd"
  std::string Time;      //!< "hh:mm:ss"
  std::string Fraction;  //!< fraction digits without trailing zeros ("" for none)
  //! "yyyy-mm-dd", "hh:mm:ss[.f]" or "yyyy-mm-dd hh:mm:ss[.f]": the form
  //! PostgreSQL and SQLite read.
  std::string StandardText() const;
};

//! Reads a date/time constant as catalogs give defaults: DB2's own forms
//! ("yyyy-mm-dd-hh.mm.ss[.f]", "hh.mm.ss"), ISO forms with a blank or "T"
//! ("yyyy-mm-dd hh:mm:ss[.f]", "yyyy-mm-ddThh:mm:ss[.f]"), a date
//! "yyyy-mm-dd" or a time "hh:mm:ss", each optionally quoted and inside
//! DATE('...'), TIME('...') or TIMESTAMP('...'). False for any other text
//! and for fields out of range (month 13, hour 25).
bool ReadDefaultDateTime(const std::string& text, TDefaultDateTime& out);

}  // namespace velmora
