#pragma once
//! Typed access to remembered-logon values in the settings store: flags are
//! the texts "-1"/"0", numbers decimal text. A missing value reads as the
//! default and is not created (reading must not write the store).

#include <string>

namespace velmora {

//! "-1" or "0".
inline std::string FlagText(bool value) { return value ? "-1" : "0"; }
//! True for "-1", "1" and "true" (any case); def when the value is missing.
bool RegReadFlag(const std::string& key, const std::string& name, bool def);
std::string RegReadText(const std::string& key, const std::string& name, const std::string& def);
//! The decimal value; def when missing or not a number.
long long RegReadNumber(const std::string& key, const std::string& name, long long def);
//! Text-to-boolean with default false: "true", "-1", "1" (any case) are true.
bool TextToBool(const std::string& text);

}  // namespace velmora
