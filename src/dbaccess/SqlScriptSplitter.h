#pragma once
//! Splits a script into statements at ";" outside literals, quoted
//! identifiers, comments and dollar quotes (see SqlLexer.h). Pure; any thread.

#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/SqlLexer.h"

namespace velmora {

//! One statement of a script: its text (trimmed, without the ";" and without
//! the comments before it) and the
//! 1-based line where it starts (for error messages).
struct TScriptStatement {
  std::string Sql;
  int Line = 1;
};

//! The statements of a script, in order. Empty statements and statements
//! made only of comments are left out. Throws EInputError "Unclosed quote or
//! comment starting at line <n>" when a literal, identifier, comment or
//! dollar quote is not closed: half a statement is never sent to a server.
std::vector<TScriptStatement> SplitSqlScript(std::string_view script, const TSqlDialect& dialect = {});

}  // namespace velmora
