#pragma once
//! How the other panes of the window side wire themselves into the main
//! window without editing it: a file registers a function at start-up
//! (VELMORA_MAIN_WINDOW_EXTENSION), and every new main window calls each
//! registered function, in name order, once its actions, menus and trees
//! exist. The function finds what it needs by objectName
//! (window.Action("actTableToTable")) and connects it.
//!
//! The registering file must be linked whole (the executable and the GUI
//! tests link the GUI libraries as whole archives, so a file that only
//! registers is not dropped by the linker).

#include <functional>
#include <string>

namespace velmora {

class TMainWindow;

using TMainWindowExtension = std::function<void(TMainWindow&)>;

//! Registers an extension under a unique name (a second one of the same name
//! replaces the first). Returns true, for use in a static initialiser.
bool RegisterMainWindowExtension(const std::string& name, TMainWindowExtension extension);
//! Calls every registered extension on the window, in name order.
void ApplyMainWindowExtensions(TMainWindow& window);

}  // namespace velmora

//! Registers fn (a void(TMainWindow&) callable) under name at start-up.
#define VELMORA_MAIN_WINDOW_EXTENSION(id, name, fn) \
  static const bool velmoraMainWindowExtension_##id = ::velmora::RegisterMainWindowExtension(name, fn)
