/*
 * Implements the file handling shared by all sessions. Saving backs up the old file, lets the
 * subclass write its models through WriteModels, then records the path among the recent files. The
 * base LoadFromFile only sets FileName and records the path; reading the settings is left to
 * subclasses. IsChanged loads a fresh twin from FileName and compares it with this session, so it
 * depends on the subclasses' LoadFromFile and Equals.
 */
#include "session/TaskSession.h"

#include <filesystem>
#include <system_error>

#include "base/Log.h"

namespace velmora {

namespace fs = std::filesystem;

void TTaskSession::ApplyFileSetting(const TSessionFileSetting& setting) {
  // An empty key is passed on as empty and never goes through KeyOf, so a setting without a list
  // key leaves the list without one.
  Recent_.SetKey(setting.RecentListKey.empty() ? std::string() : TRecentFilesList::KeyOf(setting.RecentListKey));
  FileFilter = setting.FileFilter;
  DefaultExt = setting.DefaultExt;
  SectionName = setting.SectionName;
}

bool TTaskSession::BackupFile(const std::string& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return true;
  std::string backup = file + ".bak";
  fs::remove(backup, ec);  // a fresh copy takes the source's permissions
  // The removal's error is dropped: having no older backup is the usual case and must not count as
  // a failure.
  ec.clear();
  fs::copy_file(file, backup, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::permissions(backup, fs::status(file).permissions(), ec);
  if (ec) {
    TLog::Logger().Debug("Cannot copy \"" + file + "\" to \"" + backup + "\": " + ec.message());
    return false;
  }
  return true;
}

void TTaskSession::AddToRecentFiles(const std::string& file) {
  try {
    std::error_code ec;
    fs::path full = fs::absolute(file, ec);
    // When absolute fails, the path is recorded as given; otherwise a relative "x/../a.uld" is
    // recorded as one absolute, normalised path.
    Recent_.Add(ec ? file : full.lexically_normal().string());
  } catch (const std::exception& e) {
    TLog::Logger().Warn("Cannot record \"" + file + "\" among the recent sessions: " + e.what());
  }
}

void TTaskSession::SaveToFile(const std::string& file) {
  FileName = file;
  // The result is ignored: a failed backup has already been logged and must not stop the save.
  BackupFile(file);
  WriteModels(file);
  AddToRecentFiles(file);
}

void TTaskSession::LoadFromFile(const std::string& file) {
  FileName = file;
  AddToRecentFiles(file);
}

bool TTaskSession::IsChanged() const {
  if (FileName.empty()) return true;
  std::unique_ptr<TTaskSession> twin = NewInstance();
  try {
    // The twin is read through the same virtual LoadFromFile a real load uses, so Equals sees
    // exactly what a reload would give.
    twin->LoadFromFile(FileName);
  } catch (const std::exception& e) {
    // A file that is gone or no longer reads is not what the session holds.
    TLog::Logger().Debug("TTaskSession.IsChanged: " + std::string(e.what()));
    return true;
  }
  return !twin->Equals(*this);
}

std::string TTaskSession::GetDisplayName() const { return FileName.empty() ? GetDescription() : FileName; }

}  // namespace velmora
