/*
 * Registered extensions live in a function-local static map keyed by name, so any file's static
 * initialiser can register first; applying walks the map in key order.
 */
#include "ui/MainWindowExtension.h"

#include <map>

namespace velmora {
namespace {
std::map<std::string, TMainWindowExtension>& Extensions() {
  static std::map<std::string, TMainWindowExtension> extensions;
  return extensions;
}
}  // namespace

bool RegisterMainWindowExtension(const std::string& name, TMainWindowExtension extension) {
  Extensions()[name] = std::move(extension);
  return true;
}

void ApplyMainWindowExtensions(TMainWindow& window) {
  for (auto& [name, extension] : Extensions())
    if (extension) extension(window);
}

}  // namespace velmora
