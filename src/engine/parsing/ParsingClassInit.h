#pragma once
//! Start-up registration of the date-format parsers with the class registry.

namespace velmora {

//! Registers "UDateFormatParser.TDateFormatParser" and the parsers of the
//! kinds DB2, MsSql, Sqlite and Postgres under "U<Kind>DateFormatParser.
//! T<Kind>DateFormatParser", and the number parser "UNumberParser.TNumberParser".
//! Idempotent; call once at start-up before any
//! parser is created by name.
void RegisterParsingClasses();

}  // namespace velmora
