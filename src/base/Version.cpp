/*
 * Returns the version text fixed at build time by VELMORA_VERSION_TEXT.
 */
#include "base/Version.h"

namespace velmora {

std::string VersionText() { return VELMORA_VERSION_TEXT; }

}  // namespace velmora
