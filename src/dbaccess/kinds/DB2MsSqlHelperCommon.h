#pragma once
//! Statement-text pieces that the DB2 and SQL Server helpers share. Pure
//! functions; any thread.

#include <string>
#include <vector>

#include "dbaccess/DBHelper.h"
#include "dbaccess/SqlLexer.h"

namespace velmora {

//! The positions in columns of the upsert keys, in key order, each named
//! once: the column whose name equals the key exactly, else the first that
//! equals it without regard to ASCII case (names are raw identifiers, blanks
//! at their ends aside: one that looks quoted is matched as it stands).
//! Throws Exception "Upsert into <target>: " + "<n> values for <m> columns" /
//! "no columns" / "no key column" / "the key column \"<key>\" is not among
//! the columns".
std::vector<std::size_t> FindUpsertKeys(const std::string& target, const std::vector<std::string>& values,
                                        const std::vector<std::string>& columns,
                                        const std::vector<std::string>& keyColumns);

//! True when column is one of extra.NotUpdated, compared without regard to
//! ASCII case.
bool IsNotUpdated(const TUpsertColumns& extra, const std::string& column);

//! True when the text ends inside a "--" comment (text appended after it on
//! the same line would be commented out).
bool EndsInLineComment(const std::string& text, const TSqlDialect& dialect);

}  // namespace velmora
