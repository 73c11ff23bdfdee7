#pragma once
//! The base of sessions: the file a session was last saved to or loaded
//! from, its recent-files list and the filing settings of its conversion
//! type. Saving keeps the previous file as file + ".bak".
//!
//! Main thread only.

#include <memory>
#include <string>

#include "base/RttiUtil.h"
#include "session/RecentFilesList.h"
#include "session/SessionFileSetting.h"

namespace velmora {

class TTaskSession : public TObject {
 public:
  std::string FileFilter;
  std::string DefaultExt;
  std::string SectionName;
  std::string FileName;  // empty for a session never saved or loaded

  //! Points the recent-files list at the setting's key and copies the rest.
  void ApplyFileSetting(const TSessionFileSetting& setting);
  TRecentFilesList& RecentFiles() { return Recent_; }

  //! Writes the session to the file: copies an existing file to file + ".bak"
  //! first (a failing copy is only logged), then WriteModels, then records
  //! the file in the recent-files list (a failing list is only logged).
  //! Throws Exception when the file cannot be written.
  virtual void SaveToFile(const std::string& file);
  //! Sets FileName and records the file in the recent-files list.
  virtual void LoadFromFile(const std::string& file);
  virtual bool Equals(const TTaskSession& other) const = 0;
  //! Writes the session's settings into the file: no backup, no recent entry.
  virtual void WriteModels(const std::string& file) = 0;
  virtual bool IsEmpty() const = 0;
  //! A new, empty session of the same conversion type.
  virtual std::unique_ptr<TTaskSession> NewInstance() const = 0;
  virtual std::string GetDescription() const = 0;

  //! True when never saved, or when the saved file reads back different.
  bool IsChanged() const;
  //! FileName when set, else the description.
  std::string GetDisplayName() const;

  //! Copies the file to file + ".bak" with the same permissions, replacing
  //! an older backup; returns false (and logs why) when it cannot.
  static bool BackupFile(const std::string& file);

 protected:
  void AddToRecentFiles(const std::string& file);

 private:
  TRecentFilesList Recent_;
};

}  // namespace velmora
