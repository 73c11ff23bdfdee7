#pragma once
//! Named parameter markers. Statement texts of this program carry named
//! markers (":name"); ODBC takes "?" markers by position. This is the one
//! place that maps the first onto the second.
//!
//! Rules: a marker is ":" followed by a letter or "_" and then letters, digits
//! and "_" (ASCII). Markers are not recognised inside string literals ('...',
//! with '' inside), quoted identifiers ("..." and, per dialect, [...] or
//! `...`), comments (-- to line end, /* ... */) and, per dialect,
//! dollar-quoted strings ($$...$$, $tag$...$tag$). "::" (a cast) and ":="
//! are left alone. A name used twice gives two "?" and binds twice.
//! Pure; any thread.

#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/SqlLexer.h"

namespace velmora {

//! The statement with "?" markers and, in order, the name each "?" binds.
struct TTranslatedSql {
  std::string Sql;
  std::vector<std::string> Markers;
};

//! Translates named markers to "?". Throws nothing: text it cannot lex (an
//! unclosed quote) is copied as it stands and holds no further markers.
TTranslatedSql TranslateNamedParams(std::string_view sql, const TSqlDialect& dialect = {});
//! The distinct names of the markers, in order of first use.
std::vector<std::string> ParamNamesOf(const TTranslatedSql& translated);

}  // namespace velmora
