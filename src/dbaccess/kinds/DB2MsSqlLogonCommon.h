#pragma once
//! Pieces that the DB2 and SQL Server logon options share: connection-string
//! values for drivers whose brace parsing is not the ODBC standard's, and
//! command-line pairs. Pure functions; any thread.

#include <string>
#include <string_view>

namespace velmora {

//! Throws EInputError "The <what> of the <kind> logon contains \"};\", which
//! cannot be passed safely to the ODBC driver" when the value holds "};"
//! (some drivers end a braced value there and would read the rest as
//! further attributes). The value itself is never part of the message.
void RefuseBraceClose(std::string_view value, const std::string& what, const std::string& kind);

//! "{" + value + "}" without doubling "}": the form FreeTDS reads (it ends a
//! braced value at the first "};" and keeps "}}" as two characters). Refuses
//! "};" and NUL as RefuseBraceClose does (NUL: "contains a NUL character").
std::string FreeTdsValue(std::string_view value, const std::string& what, const std::string& kind);

//! " name=\"value\"" with \ " $ ` escaped by "\" inside the quotes, so that
//! a POSIX shell passes the value on unchanged. Every kind's GetCmdParams
//! writes its pairs with it.
std::string CmdPair(const std::string& name, const std::string& value);

}  // namespace velmora
