#pragma once
//! UTF-8 <-> UTF-16 for the ODBC wide-character API.
//!
//! Text in this program is UTF-8. This layer talks to every driver through
//! the ODBC "W" functions and SQL_C_WCHAR buffers, with SQLWCHAR being 16-bit
//! UTF-16 under unixODBC. The narrow API was rejected: unixODBC converts
//! narrow calls for Unicode drivers (psqlodbcw, the SQLite3 driver) through
//! the process locale, so under the "C" locale of cron jobs accents, CJK and
//! emoji were lost; with the W API the conversion is ours and locale-free.
//! A round trip of such text through both drivers is tested.
//!
//! Invalid UTF-8 input is converted byte by byte as U+FFFD (never dropped
//! silently into a shorter text); unpaired surrogates from a driver become
//! U+FFFD too. Pure functions; any thread.

#include <sqltypes.h>

#include <string>
#include <string_view>

namespace velmora::odbc {

static_assert(sizeof(SQLWCHAR) == 2, "the ODBC layer expects 16-bit SQLWCHAR (unixODBC)");

using WString = std::basic_string<SQLWCHAR>;

//! UTF-8 to UTF-16.
WString ToWide(std::string_view utf8);
//! UTF-16 (count code units) to UTF-8.
std::string FromWide(const SQLWCHAR* text, std::size_t count);
inline std::string FromWide(const WString& text) { return FromWide(text.data(), text.size()); }
//! Appends the UTF-8 form of UTF-16 text to out (no allocation of a temporary).
void AppendFromWide(std::string& out, const SQLWCHAR* text, std::size_t count);

}  // namespace velmora::odbc
