#pragma once
//! The lexical rules that the parameter translator and the script splitter
//! share: where string literals, quoted identifiers, comments and dollar
//! quotes begin and end. Pure; any thread.

#include <cstddef>
#include <string_view>

namespace velmora {

//! What a kind's SQL text may contain beyond the standard quotes ('...',
//! "...", -- and /* */ comments).
struct TSqlDialect {
  bool DollarQuotes = false;         //!< PostgreSQL $$...$$ and $tag$...$tag$
  bool BracketIdentifiers = false;   //!< SQL Server and SQLite [name]
  bool BacktickIdentifiers = false;  //!< SQLite `name`
  bool NestedComments = false;       //!< PostgreSQL /* /* */ */
  bool GoBatches = false;            //!< a line holding only GO ends a statement (SQL Server scripts)
};

//! When text[pos] opens a literal, a quoted identifier, a comment or a dollar
//! quote, returns the position just after its end (text.size() when it is not
//! closed); otherwise returns pos. Unclosed is set when the end was not found.
std::size_t SkipQuotedOrComment(std::string_view text, std::size_t pos, const TSqlDialect& dialect,
                                bool* unclosed = nullptr);

}  // namespace velmora
