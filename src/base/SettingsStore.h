#pragma once
//! The per-user settings store that stands in for the registry
//! (HKEY_CURRENT_USER): an INI file, mode 0600, in the per-user configuration
//! folder ($XDG_CONFIG_HOME, default ~/.config) at Quillbay/Velmora/settings.ini,
//! with one section per key path (e.g. "Software\Quillbay\Velmora") and one
//! entry per string value. VELMORA_SETTINGS_FILE overrides the path (tests).

#include <string>
#include <vector>

namespace velmora {

//! The settings store's file path.
std::string SettingsStoreFile();

//! Opens the key (creating it when missing) and writes the string value.
void WriteRegString(const std::string& key, const std::string& name, const std::string& value);
//! The value; when missing, creates it empty and returns empty.
std::string ReadRegString(const std::string& key, const std::string& name);
//! True when the key holds the value.
bool RegValueExists(const std::string& key, const std::string& name);
//! The value names of a key, in stored order.
std::vector<std::string> RegValueNames(const std::string& key);
//! Sub-key paths directly under key (e.g. "Software\Quillbay\PostgresList\a").
std::vector<std::string> RegSubKeys(const std::string& key);
void DeleteRegValue(const std::string& key, const std::string& name);
//! Deletes the key, its values and its sub-keys.
void DeleteRegKey(const std::string& key);

}  // namespace velmora
