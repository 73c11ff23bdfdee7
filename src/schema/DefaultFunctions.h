#pragma once
//! Recognises the date/time functions that column defaults use in the four
//! kinds ("CURRENT TIMESTAMP", "CURRENT_TIMESTAMP", "getdate()", "now()",
//! ...), so that a default can be carried to another kind as a function
//! rather than as a quoted text. Pure; any thread.

#include <string>

namespace velmora {

enum class TDefaultFunction { None, Timestamp, Date, Time };

//! The function a default text names (letter case and blanks do not matter).
TDefaultFunction DefaultFunctionOf(const std::string& text);

}  // namespace velmora
