#pragma once
//! Per-user folders as the program maps them onto Linux.

#include <string>

namespace velmora {

//! $XDG_DATA_HOME/Quillbay/<name>/ (default ~/.local/share/Quillbay/<name>/),
//! created when missing; ends in "/". Throws Exception
//! "Cannot create \"<folder>\"" when it cannot be created.
std::string AppDataFolder(const std::string& name = "Velmora");
//! The same folder without the trailing "/", neither made nor checked: the
//! one place its location is worked out (the ODBC driver list lives in its
//! "odbc" subfolder, made with its own mode).
std::string AppDataPath(const std::string& name = "Velmora");
//! The XDG documents folder (XDG_DOCUMENTS_DIR from user-dirs.dirs), else ~/Documents.
std::string DocumentsFolder();
//! $XDG_CONFIG_HOME (default ~/.config), without trailing "/".
std::string ConfigHomeFolder();
//! Creates every missing folder of the path (like mkdir -p); throws Exception
//! "Cannot create \"<folder>\"" on failure.
void ForceFolders(const std::string& path);

}  // namespace velmora
