#pragma once
//! Installs the desktop application into the application object: the window
//! runner that TDBTransfer::RunGUI calls when the program starts without
//! arguments. main() calls it before the application runs; the command line
//! never creates a QApplication.

namespace velmora {

//! Registers the window runner. argc/argv are kept for the QApplication,
//! which is made only when the window side runs. Takes the hidden
//! screenshot tour arguments off argv (see ScreenshotTour.h).
void InstallGui(int& argc, char** argv);

//! Installs the Qt implementations of what the core asks a person (the
//! logon dialog, the SSH host key question, the error report). Called by the
//! window runner once the QApplication exists.
void InstallQtUserInterfaces();

//! True when a window can be shown: DISPLAY or WAYLAND_DISPLAY is set, or a
//! Qt platform is chosen explicitly (QT_QPA_PLATFORM, e.g. offscreen).
bool HasDisplay();

}  // namespace velmora
