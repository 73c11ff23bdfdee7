/*
 * Fills a TFormatLocale from a POSIX locale handle through nl_langinfo_l. FromProcess reads a
 * duplicate of the global locale and FromName opens a named one; both copy the texts out in
 * ReadLocale before freeing the handle.
 */
#include "engine/parsing/FormatLocale.h"

#include <langinfo.h>
#include <locale.h>

#include "base/Exception.h"

namespace velmora {

namespace {

// nl_langinfo_l returns pointers into the locale object; copy before freeing it.
TFormatLocale ReadLocale(locale_t loc) {
  TFormatLocale l;
  static const nl_item kAbMon[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                     ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
  static const nl_item kMon[12] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                   MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
  for (int i = 0; i < 12; ++i) {
    l.ShortMonthNames[i] = nl_langinfo_l(kAbMon[i], loc);
    l.LongMonthNames[i] = nl_langinfo_l(kMon[i], loc);
  }
  l.AmText = nl_langinfo_l(AM_STR, loc);
  l.PmText = nl_langinfo_l(PM_STR, loc);
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  // A missing or empty radix character falls back to ".".
  l.DecimalSeparator = (radix && *radix) ? radix : ".";
  return l;
}

}  // namespace

TFormatLocale TFormatLocale::English() { return TFormatLocale(); }

TFormatLocale TFormatLocale::FromProcess() {
  // duplocale of the global locale gives the categories setlocale chose,
  // read through the thread-safe *_l interface.
  locale_t global = duplocale(LC_GLOBAL_LOCALE);
  // If the global locale cannot be duplicated, the English defaults are used instead of failing.
  if (global == static_cast<locale_t>(0)) return English();
  TFormatLocale l = ReadLocale(global);
  freelocale(global);
  return l;
}

TFormatLocale TFormatLocale::FromName(const std::string& name) {
  locale_t loc = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
  // Unlike FromProcess, an unknown name throws rather than falling back to English.
  if (loc == static_cast<locale_t>(0)) throw Exception("Locale '" + name + "' is not available");
  TFormatLocale l = ReadLocale(loc);
  freelocale(loc);
  return l;
}

}  // namespace velmora
