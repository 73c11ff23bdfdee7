/*
 * Saves a session through the "Save Session" dialog. TSessionSaver::Execute fills a
 * TSessionSaveDialogModel, whose Ok completes the typed name via CheckSessionFileName, possibly
 * creating a placeholder file. Execute then saves to the confirmed name, removes that placeholder
 * when saving throws, and hands the saved file to the run-script creator on request.
 */
#include "batch/SessionSaver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/Exception.h"
#include "base/Folders.h"
#include "base/TextUtils.h"
#include "batch/BatchFileCreator.h"
#include "batch/BatchUI.h"
#include "session/TaskSession.h"

namespace fs = std::filesystem;

namespace velmora {

namespace {

std::string OneLineDescription(const std::string& text) {
  // Pairs are replaced first so "\r\n" becomes two blanks, not four: "From : a\r\nTo : b" gives
  // "From : a  To : b".
  std::string out = ReplaceAll(text, "\r\n", "  ");
  out = ReplaceAll(out, "\n", "  ");
  return ReplaceAll(out, "\r", "  ");
}

}  // namespace

bool TTaskSessionToSave::IsEmpty() const { return Session_.IsEmpty(); }
bool TTaskSessionToSave::IsChanged() { return Session_.IsChanged(); }
std::string TTaskSessionToSave::FileName() const { return Session_.FileName; }
std::string TTaskSessionToSave::GetDescription() const { return Session_.GetDescription(); }
std::string TTaskSessionToSave::GetDisplayName() const { return Session_.GetDisplayName(); }
std::string TTaskSessionToSave::FileFilter() const { return Session_.FileFilter; }
std::string TTaskSessionToSave::DefaultExt() const { return Session_.DefaultExt; }
void TTaskSessionToSave::SaveToFile(const std::string& fileName) { Session_.SaveToFile(fileName); }

bool CheckSessionFileName(std::string& name, const std::string& defaultExt, const std::string& documentsFolder,
                          std::string& error, bool* created) {
  error.clear();
  if (created) *created = false;
  std::string file = Trim(name);
  if (file.empty()) {
    error = "Please choose/enter Sessoin file.";
    return false;
  }
  auto cannotCreate = [&](const std::string& reason) {
    error = "Can not create Session file \"" + file + "\": " + reason + ", please select another file.";
    return false;
  };
  // Only a bare name goes into the Velmora folder and has its blanks turned into "_"; a name
  // containing any "/" is kept as typed, whether relative or absolute.
  if (file.find('/') == std::string::npos) {
    std::string folder = (documentsFolder.empty() ? DocumentsFolder() : documentsFolder);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += "Velmora";
    try {
      ForceFolders(folder);
    } catch (const Exception& e) {
      return cannotCreate(e.what());
    }
    file = folder + "/" + ReplaceAll(file, " ", "_");
  }
  std::string fileName = fs::path(file).filename().string();
  // The extension is judged on the file name alone. With defaultExt "uld", "list" becomes
  // "list.uld", and so does ".list", whose only point starts the name, while "x.data" is kept.
  if (fileName.find('.') == std::string::npos || fileName.rfind('.') == 0) file += "." + defaultExt;
  name = file;
  std::error_code ec;
  // When status fails, neither test below matches, so the creation attempt reports the reason.
  fs::file_status st = fs::status(file, ec);
  if (fs::is_directory(st)) return cannotCreate(std::strerror(EISDIR));
  if (fs::exists(st)) return true;
  // O_EXCL makes the create fail instead of truncating a file that appeared since the status
  // check.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return cannotCreate(std::strerror(errno));
  bool ok = ::write(fd, "\n", 1) == 1;
  // errno is taken before close, which may overwrite it.
  int err = errno;
  ::close(fd);
  if (!ok) {
    ::unlink(file.c_str());
    return cannotCreate(std::strerror(err));
  }
  if (created) *created = true;
  return true;
}

TSessionSaveDialogModel::TSessionSaveDialogModel(TBatchUI& ui, std::string documentsFolder)
    : Ui_(ui), Documents_(std::move(documentsFolder)) {}

bool TSessionSaveDialogModel::Ok() {
  std::string error;
  if (!CheckSessionFileName(FileName, DefaultExt, Documents_, error, &CreatedFile)) {
    Ui_.ShowMessage(error);
    return false;
  }
  Confirmed = true;
  return true;
}

bool TSessionSaveDialogModel::SaveAndMakeBatch() {
  if (!Ok()) return false;
  BatchWanted = true;
  return true;
}

TSessionSaver::TSessionSaver(TSessionToSave& session, TBatchUI& ui, TBatchFileCreator* creator,
                             std::string documentsFolder)
    : Session_(session), Ui_(ui), Creator_(creator), Documents_(std::move(documentsFolder)) {}

bool TSessionSaver::Execute() {
  std::string chosen;
  bool createdByCheck = false;
  {
    TSessionSaveDialogModel dialog(Ui_, Documents_);
    dialog.FileName = Session_.FileName();
    dialog.Filter = Session_.FileFilter();
    dialog.DefaultExt = Session_.DefaultExt();
    dialog.DescriptionLabel = "Save Session (" + OneLineDescription(Session_.GetDescription()) + ")";
    Ui_.ShowSaveDialog(dialog);
    if (dialog.Confirmed) chosen = dialog.FileName;
    createdByCheck = dialog.Confirmed && dialog.CreatedFile;
    BatchWanted_ = dialog.Confirmed && dialog.BatchWanted;
  }
  // A cancelled dialog leaves chosen empty.
  if (chosen.empty()) return false;
  try {
    Session_.SaveToFile(chosen);
  } catch (const std::exception& e) {
    // The empty file only proved the name writable; left behind it would
    // look like a session that was saved.
    std::error_code ec;
    // A size of one byte or less means the file still holds only the placeholder line; anything
    // larger that SaveToFile left behind is kept.
    if (createdByCheck && fs::file_size(chosen, ec) <= 1) fs::remove(chosen, ec);
    Ui_.ShowMessage("Can not save session file \"" + chosen + "\": " + e.what());
    return false;
  }
  std::error_code ec;
  // Without a regular file at the name, the call returns false and the run-script dialog is not
  // shown.
  if (!fs::is_regular_file(chosen, ec)) return false;
  if (BatchWanted_ && Creator_) Creator_->ExecuteForSession(chosen);
  return true;
}

}  // namespace velmora
