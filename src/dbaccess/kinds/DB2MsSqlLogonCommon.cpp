/*
 * Checks and formats logon values for ODBC connection strings and shell command lines.
 */
#include "dbaccess/kinds/DB2MsSqlLogonCommon.h"

#include "base/Exception.h"

namespace velmora {

void RefuseBraceClose(std::string_view value, const std::string& what, const std::string& kind) {
  // The message names only the field, so a password never appears in it.
  if (value.find("};") != std::string_view::npos) {
    throw EInputError("The " + what + " of the " + kind +
                      " logon contains \"};\", which cannot be passed safely to the ODBC driver");
  }
}

// The NUL check runs first, so a value with both a NUL and "};" reports the NUL.
std::string FreeTdsValue(std::string_view value, const std::string& what, const std::string& kind) {
  if (value.find('\0') != std::string_view::npos) {
    throw EInputError("The " + what + " of the " + kind + " logon contains a NUL character");
  }
  RefuseBraceClose(value, what, kind);
  return "{" + std::string(value) + "}";
}

// For example, a"b$c becomes ` name="a\"b\$c"`.
std::string CmdPair(const std::string& name, const std::string& value) {
  std::string out = " " + name + "=\"";
  for (char c : value) {
    if (c == '\\' || c == '"' || c == '$' || c == '`') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace velmora
