#pragma once
//! Free database utilities used across the program (kind names are in
//! base/DBKinds.h): parameter names, null and empty markers, ODBC driver
//! names and connection-string values. Pure functions unless noted; any thread.

#include <string>
#include <string_view>

#include "base/DBKinds.h"

namespace velmora {

class TDBConnection;

//! The parameter name of a column: "Order Date" -> "p_Order_Date_0" (CR/LF
//! removed, cut before "/", then every byte that is not an ASCII letter, digit
//! or "_" to "_", "p_" prefix, at most 28 characters, then "_0").
std::string MakeParamName(const std::string& columnName);
//! The next candidate of a taken name: "p_Order_Date_0" (30, 4) -> "p_Order_Date_0_001".
std::string MakeUniqueName(const std::string& name, int maxLength, int digits);

//! True for "", "-", "--" and "N/A" in any case.
bool IsEmptyValueMark(const std::string& text);
//! True for "null" and "(null)" (exact case).
bool IsNullText(const std::string& text);
//! What follows the table's name in a CREATE INDEX statement as a catalog
//! gives it back: from the first occurrence of marker (compared without
//! case) outside quoted names and literals ('..', "..", [..], `..`), marker
//! included; "" when it has none. PostgreSQL's pg_get_indexdef with marker
//! "using " gives "USING btree (lower(name)) WHERE ..."; SQLite's statement
//! with marker "(" gives "(lower(name)) WHERE ...".
std::string IndexKeysOfDefinition(std::string_view definition, std::string_view marker);
//! True when the text contains "varchar", "(" and ")".
bool IsVarcharType(const std::string& typeText);
//! Replaces "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#", "#ss#" (any case) by the
//! current local date and time parts (4 digits for the year, 2 for the rest).
std::string ExpandDatePlaceholders(const std::string& text);

//! Timestamp text with a fixed-width fraction: "yyyy-mm-dd hh:nn:ss" plus
//! "." and the fraction as fractionDigits digits (1..9; none when 0). The
//! fraction is given in nanoseconds, so 5 ms is ".005" with 3 digits, never
//! ".5". With an offset (minutes east of UTC), " +hh:mm" or " -hh:mm" follows
//! with one sign for the whole offset ("-05:30", never "-05:-30").
std::string FormatTimestampText(int year, int month, int day, int hour, int minute, int second,
                                unsigned long nanoseconds, int fractionDigits);
std::string FormatTimestampOffsetText(int year, int month, int day, int hour, int minute, int second,
                                      unsigned long nanoseconds, int fractionDigits, int offsetMinutes);

//! Closes and opens the connection again unless the provider is "DBF". Work
//! of an open transaction is committed first, so a reconnect never discards
//! what a script did. Throws what Connect throws.
void ReconnectAfterScript(TDBConnection& connection);

//! An ODBC connection-string value in braces: "{" + value + "}" with every
//! "}" doubled, so that ";", "=", "{" or blanks in a value (a password) can
//! never end the value or add an attribute. Only for attributes whose driver
//! removes the braces (the driver name; psqlodbc's PWD and pqopt). Throws
//! EInputError "A connection setting contains a NUL character" for "\0".
std::string OdbcValue(std::string_view value);
//! A value passed as it stands, for attributes whose driver keeps braces as
//! part of the value (SQLite's Database, psqlodbc's Server, UID, Database).
//! Throws EInputError "<setting> \"<value>\" cannot be passed to the ODBC
//! driver: it contains \";\"" (likewise for a leading "{" or NUL) rather
//! than let the value end early and add attributes of its own.
std::string OdbcPlainValue(const std::string& setting, std::string_view value);
//! Appends "key=" + OdbcValue(value) + ";".
void AppendOdbcAttribute(std::string& connectionString, std::string_view key, std::string_view value);
//! Appends "key=" + OdbcPlainValue(key, value) + ";".
void AppendOdbcPlainAttribute(std::string& connectionString, std::string_view key, std::string_view value);

//! The ODBC driver of a kind: TAppConfig's (config.ini, section "ODBC"),
//! defaultName when that has none.
std::string OdbcDriverName(const std::string& kind, const std::string& defaultName);

}  // namespace velmora
