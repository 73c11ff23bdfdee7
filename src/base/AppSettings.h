#pragma once
//! The application's own settings in the settings store, under the key
//! "Software\Quillbay\Velmora". Main thread only.

namespace velmora {

//! The settings key of the program.
constexpr const char* kAppSettingsKey = "Software\\Quillbay\\Velmora";

//! Whether the start-task dialog is shown when the main window opens. Stored
//! negated as "NotShowLaunch" = "-1" (true) / "0" (false).
extern bool ShowStartTaskDialog;

//! Reads ShowStartTaskDialog. A missing value is created empty and reads as
//! "not hidden", so the dialog is shown by default. Never throws: a store
//! that cannot be read leaves the dialog shown (and is logged).
void LoadAppSettings();
//! Writes ShowStartTaskDialog. Throws Exception when the store cannot be written.
void SaveAppSettings();

}  // namespace velmora
