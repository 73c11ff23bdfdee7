#pragma once
//! A most-recently-used list of session files kept in the settings store
//! under one key ("Software\Quillbay\Velmora\" + the list's name): values
//! "File0" (newest) .. "File9", each a full path.
//!
//! Main thread only.

#include <string>
#include <vector>

namespace velmora {

class TRecentFilesList {
 public:
  static constexpr int kMaxFiles = 10;
  //! The settings-store key of a list name.
  static std::string KeyOf(const std::string& listName) { return "Software\\Quillbay\\Velmora\\" + listName; }

  //! Binds the list to a settings-store key; an empty key keeps nothing.
  void SetKey(std::string key) { Key_ = std::move(key); }
  const std::string& Key() const { return Key_; }
  //! Puts the file first (removing an older entry of it) and keeps at most
  //! kMaxFiles. Throws Exception when the settings store cannot be written.
  void Add(const std::string& path);
  //! The files, newest first.
  std::vector<std::string> Files() const;

 private:
  std::string Key_;
};

}  // namespace velmora
