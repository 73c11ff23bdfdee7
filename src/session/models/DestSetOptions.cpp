/*
 * Destination sets own one destination model. They either keep one fixed target or let a container
 * repoint that model for each item. Saving, loading and comparison go to the destination model
 * when there is one target, and to the container when there is a set.
 */
#include "session/models/DestSetOptions.h"

#include "base/Exception.h"

namespace velmora {

TDestSetOptions::TDestSetOptions(std::string itemType, std::unique_ptr<TDestOptions> dest)
    : ItemType_(std::move(itemType)), Dest_(std::move(dest)) {
  // Checked here so that Dest() and the other members can dereference Dest_ without a test.
  if (!Dest_) throw Exception("TDestSetOptions: no destination model for item type " + ItemType_);
}

void T1ItemDestSetOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  Dest_->SaveToFile(file, section);
}

void T1ItemDestSetOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  Dest_->LoadFromFile(file, section);
  // The destination is refreshed after loading, so it reflects the target named in the file.
  Dest_->Refresh();
}

bool T1ItemDestSetOptions::Equals(const TDataConvertModel& other) const {
  return Dest_->Equals(SameModel(other, *this).Dest());
}

TNItemDestSetOptions::TNItemDestSetOptions(std::string itemType, std::unique_ptr<TDestOptions> dest,
                                           std::unique_ptr<TDestSetContainOptions> container)
    : TDestSetOptions(std::move(itemType), std::move(dest)), Container_(std::move(container)) {
  // Checked here so that the container calls below never need a null test.
  if (!Container_) throw Exception("TNItemDestSetOptions: no container model for item type " + ItemType_);
}

void TNItemDestSetOptions::PrepareItem(const TItemMapItem& item) {
  // The container re-reads the target (unless it is still to be created).
  Container_->ApplyItem(*Dest_, item);
}

void TNItemDestSetOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  // The destination model is not written, because PrepareItem repoints it for each item.
  Container_->SaveToFile(file, section);
}

void TNItemDestSetOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  Container_->LoadFromFile(file, section);
}

bool TNItemDestSetOptions::Equals(const TDataConvertModel& other) const {
  return Container_->Equals(SameModel(other, *this).Container());
}

}  // namespace velmora
