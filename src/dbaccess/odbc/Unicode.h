#pragma once
//! UTF-8 <-> UTF-16 for the ODBC wide-character API.
//!
//! Text in this program is UTF-8. This layer talks to drivers through the
//! ODBC "W" functions with UTF-16 (SQLWCHAR is 16-bit under unixODBC), and
//! binds text data as SQL_C_WCHAR, converting here, locale-free. The narrow
//! API with a UTF-8 client charset was rejected: unixODBC converts narrow
//! calls for a Unicode driver (psqlodbcw) through the process locale, which
//! is "C" under cron, and accents, CJK and emoji were lost.
//!
//! One exception, measured: Debian's SQLite3 driver exports no W functions,
//! so unixODBC turned our UTF-16 statement texts into single bytes and
//! mangled everything beyond Latin-1 ("–", CJK, emoji). For such drivers the
//! connection runs in narrow mode (Connection::SetNarrowApi): statement
//! texts, names and diagnostics go through the narrow functions as UTF-8,
//! which that driver takes natively; data stays SQL_C_WCHAR. Round trips of
//! such text through both drivers are tested (parameters, literals, names).
//!
//! Invalid UTF-8 input is converted byte by byte as U+FFFD (never dropped
//! silently into a shorter text); unpaired surrogates from a driver become
//! U+FFFD too. Data values are not converted that way: a parameter value that
//! is not UTF-8 is refused (Statement::SetText), and a narrow-mode connection
//! moves data as the driver's own UTF-8 bytes, so that text a source holds
//! is neither repaired nor mangled on its way. Pure functions; any thread.

#include <sqltypes.h>

#include <string>
#include <string_view>

namespace velmora::odbc {

static_assert(sizeof(SQLWCHAR) == 2, "the ODBC layer expects 16-bit SQLWCHAR (unixODBC)");

using WString = std::basic_string<SQLWCHAR>;

//! UTF-8 to UTF-16.
WString ToWide(std::string_view utf8);
//! The offset of the first byte that does not begin a valid UTF-8 sequence
//! (overlong forms, surrogates and values beyond U+10FFFF are invalid);
//! std::string_view::npos when the whole text is valid.
std::size_t FindInvalidUtf8(std::string_view text);
//! UTF-16 (count code units) to UTF-8.
std::string FromWide(const SQLWCHAR* text, std::size_t count);
inline std::string FromWide(const WString& text) { return FromWide(text.data(), text.size()); }
//! Appends the UTF-8 form of UTF-16 text to out (no allocation of a temporary).
void AppendFromWide(std::string& out, const SQLWCHAR* text, std::size_t count);

}  // namespace velmora::odbc
