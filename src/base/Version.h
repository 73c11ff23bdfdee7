#pragma once
//! The program's version text, e.g. "0.1.0".

#include <string>

namespace velmora {

std::string VersionText();

}  // namespace velmora
