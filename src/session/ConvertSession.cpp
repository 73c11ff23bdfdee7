#include "session/ConvertSession.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/Folders.h"
#include "base/Log.h"
#include "base/MyIniFile.h"
#include "session/ConvertSessionObjectFactory.h"

namespace velmora {

TConvertSession::TConvertSession(const TConvertSessionObjectFactory& factory, std::unique_ptr<TConvertTypeOptions> type,
                                 std::unique_ptr<TSourceSetOptions> sourceSet, std::unique_ptr<TDestSetOptions> destSet,
                                 std::unique_ptr<TItemMapOptions> itemMap)
    : Factory_(factory),
      Type_(std::move(type)),
      SourceSet_(std::move(sourceSet)),
      DestSet_(std::move(destSet)),
      ItemMap_(std::move(itemMap)),
      RowsSelect_(std::make_unique<TConvertRowsSelectOptions>()),
      Misc_(std::make_unique<TConvertMiscOptions>()) {
  if (!Type_ || !SourceSet_ || !DestSet_ || !ItemMap_) throw Exception("TConvertSession: a model is missing");
  ItemMap_->SetSourceSet(SourceSet_.get());
  ItemMap_->SetDestSet(DestSet_.get());
  Models_ = {Type_.get(), SourceSet_.get(), DestSet_.get(), ItemMap_.get(), RowsSelect_.get(), Misc_.get()};
  ApplyFileSetting(Factory_.GetFileSetting(Type_->ConvertType));
}

void TConvertSession::LoadFromFile(const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw EInputError("Session file \"" + file + "\" does not exist");
  std::string full = std::filesystem::absolute(file).lexically_normal().string();
  TMyIniFile ini(full);
  // The main section the factory read the type from, so that the type model
  // read here describes the models made for it. A file without one is
  // refused: read at their defaults, its settings would name no table, and a
  // misspelt header ("[Lead]") would run nothing and report success.
  const std::string section = TConvertTypeOptions::MainSectionOf(ini);
  if (section.empty()) {
    std::vector<std::string> sections = ini.ReadSections();
    std::string present;
    for (const std::string& name : sections) present += (present.empty() ? "[" : ", [") + name + "]";
    throw EInputError("Session file \"" + file + "\" has no main section [" + MainSection() + "]" +
                      (present.empty() ? std::string("; it has no section at all") : "; its sections are " + present));
  }
  TTaskSession::LoadFromFile(file);
  const std::string madeFor = Type_->Describe();
  const std::string sourceType = Type_->SourceType, destType = Type_->DestType, convertType = Type_->ConvertType;
  Type_->LoadFromFile(ini, section);
  Factory_.CompleteSessionType(*Type_, file, section);
  if (Type_->SourceType != sourceType || Type_->DestType != destType) {
    // The file's type changed since the models were made (a twin made to
    // compare with the file), or the caller made them for another type.
    throw EInputError("Session file \"" + file +
                      "\" holds another kind of conversion than the session it is loaded "
                      "into: " +
                      Type_->Describe() + " (section [" + section + "]) instead of " + madeFor);
  }
  if (Type_->ConvertType != convertType) ApplyFileSetting(Factory_.GetFileSetting(Type_->ConvertType));
  for (TDataConvertModel* model : Models_) {
    if (model != Type_.get()) model->LoadFromFile(ini, section);
    model->Refresh();
  }
}

void TConvertSession::WriteModels(const std::string& file) {
  TMyIniFile ini(file);
  // Logon sections hold passwords: keep such a file private to its owner.
  if (ini.SectionExists("SourceDB") || ini.SectionExists("TargetDB")) ini.SetFileMode(0600);
  std::string section = MainSection();
  // One write of the whole file: a model that fails leaves the file on disk
  // as it was instead of half rewritten.
  ini.BeginUpdate();
  for (TDataConvertModel* model : Models_) model->SaveToFile(ini, section);
  ini.EndUpdate();
}

bool TConvertSession::Equals(const TTaskSession& other) const {
  const auto* o = dynamic_cast<const TConvertSession*>(&other);
  if (!o || o->Models_.size() != Models_.size()) return false;
  // Different conversion types have models of different classes.
  if (!Type_->Equals(*o->Type_)) return false;
  for (std::size_t i = 1; i < Models_.size(); ++i) {
    if (!Models_[i]->Equals(*o->Models_[i])) return false;
  }
  return true;
}

bool TConvertSession::IsEmpty() const {
  if (!FileName.empty()) return false;
  if (DestSet_->GetSetCaption().empty()) return true;
  return ItemMap_->GetItemCount() == 0;
}

std::unique_ptr<TTaskSession> TConvertSession::NewInstance() const { return Factory_.NewSession(Type_->Clone()); }

std::string TConvertSession::GetDescription() const {
  return "From : " + SourceSet_->GetSetCaption() + "\r\n" + "To : " + DestSet_->GetSetCaption();
}

void TConvertSession::PrepareItem(int i) {
  ItemMap_->PrepareItem(i);
  for (TDataConvertModel* model : Models_) TLog::Logger().Debug(model->GetDescription());
}

void TConvertSession::WriteDiagnosticCopy() {
  std::string path;
  try {
    path = AppDataFolder() + "recent." + DefaultExt;
    std::ofstream create(path, std::ios::trunc);
    if (!create) throw Exception(std::strerror(errno));
  } catch (const std::exception& e) {
    TLog::Logger().Debug("Cannot create template session file \"" + path + "\": " + e.what());
    return;
  }
  try {
    WriteModels(path);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    TLog::Logger().Debug(text.str());
  } catch (const std::exception& e) {
    TLog::Logger().Debug(std::string("Cannot dump session file: ") + e.what());
  }
}

}  // namespace velmora
