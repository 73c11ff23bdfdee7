#pragma once
//! The locale texts that date and number parsing depend on: month names,
//! AM/PM markers and the decimal separator. Parsers take a TFormatLocale by
//! value at construction, so a run (and a test) can pin it; nothing on the
//! parse path asks the process locale per value.

#include <array>
#include <string>

namespace velmora {

struct TFormatLocale {
  //! Texts for the morning and afternoon marker ("AM"/"PM" in English). Either
  //! may be empty: many locales have no 12-hour clock, and an empty marker
  //! never matches a value.
  std::string AmText = "AM";
  std::string PmText = "PM";
  //! Abbreviated month names, January first ("Jan" .. "Dec" in English).
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  //! Full month names, January first.
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
  //! The decimal separator of number texts ("." in English, "," in Dutch).
  std::string DecimalSeparator = ".";

  //! The English texts above (the "C" locale).
  static TFormatLocale English();
  //! The texts of the process's current locale (LC_TIME for the names and
  //! markers, LC_NUMERIC for the separator), read once with nl_langinfo.
  //! The program sets its locale from the environment at start-up.
  static TFormatLocale FromProcess();
  //! The texts of a named POSIX locale ("de_DE.UTF-8"). Throws Exception
  //! "Locale '<name>' is not available" when the system does not have it.
  static TFormatLocale FromName(const std::string& name);
};

}  // namespace velmora
