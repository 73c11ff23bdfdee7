#pragma once
//! Text helpers of the schema layer that base/TextUtils.h does not offer
//! (exact-case tests, strict numbers, kind words). Pure; any thread.

#include <string>
#include <vector>

#include "base/TextUtils.h"

namespace velmora::schema {

bool Contains(const std::string& s, const std::string& part);
bool StartsWith(const std::string& s, const std::string& prefix);
bool EndsWith(const std::string& s, const std::string& suffix);
//! Optional sign followed by one or more decimal digits, nothing else.
bool IsIntegerText(const std::string& s);
//! A strict decimal number: optional "-", digits, optional "." and digits,
//! optional exponent. No blanks, no thousands separators, no hex.
bool IsStrictNumber(const std::string& s);
//! Splits at sep without trimming; empty input gives an empty list.
std::vector<std::string> SplitAt(const std::string& s, char sep);
//! The kind word of a kind or provider name: "DB2", "MsSql", "Sqlite",
//! "Postgres"; any other text is returned unchanged.
std::string KindWord(const std::string& kindOrProvider);

}  // namespace velmora::schema
