#pragma once
//! Per-user folders as the program maps them onto Linux.

#include <string>

namespace velmora {

//! $XDG_DATA_HOME/Quillbay/<name>/ (default ~/.local/share/Quillbay/<name>/),
//! created when missing; ends in "/". Throws Exception
//! "Cannot create \"<folder>\"" when it cannot be created.
std::string AppDataFolder(const std::string& name = "Velmora");
//! The XDG documents folder (XDG_DOCUMENTS_DIR from user-dirs.dirs), else ~/Documents.
std::string DocumentsFolder();
//! $XDG_CONFIG_HOME (default ~/.config), without trailing "/".
std::string ConfigHomeFolder();
//! Creates every missing folder of the path (like mkdir -p); throws Exception
//! "Cannot create \"<folder>\"" on failure.
void ForceFolders(const std::string& path);

}  // namespace velmora
