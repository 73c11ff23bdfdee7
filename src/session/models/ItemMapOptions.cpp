/*
 * Item maps turn an item index into a prepared source and destination. The one-to-one map only
 * prepares the source. The many-to-one map also marks where the item falls in the series for a
 * shared writer. The many-to-many map walks the selected table pairs, prepares the matching chosen
 * source, names the target, and lets its column models decide on creation and mapping. Every
 * PrepareItem needs both sets to be bound.
 */
#include "session/models/ItemMapOptions.h"

#include "base/Exception.h"
#include "base/Log.h"

namespace velmora {

// Gives 0 when no source set is bound.
int TItemMapOptions::GetItemCount() const { return SourceSet_ ? SourceSet_->GetItemCount() : 0; }

void TItemMapOptions::RequireSides(const char* where) const {
  if (!SourceSet_ || !DestSet_) throw Exception(std::string(where) + ": the item map has no source or destination set");
}

bool T1To1ItemMapOptions::PrepareItem(int i) {
  RequireSides("T1To1ItemMapOptions.PrepareItem");
  SourceSet_->PrepareItem(i);
  return true;
}

bool T1To1ItemMapOptions::Equals(const TDataConvertModel& other) const {
  SameModel(other, *this);
  return true;
}

bool TNTo1ItemMapOptions::PrepareItem(int i) {
  RequireSides("TNTo1ItemMapOptions.PrepareItem");
  SourceSet_->PrepareItem(i);
  TDestOptions& dest = DestSet_->Dest();
  // KeepWriter keeps one writer open across all items, which all write into the same target.
  dest.KeepWriter = true;
  dest.FirstItem = i == 0;
  // For example, with 3 items, i = 0 is the first and i = 2 is the last; with 1 item, both flags
  // are set.
  dest.LastItem = GetItemCount() == i + 1;
  return true;
}

std::string TNTo1ItemMapOptions::ItemSourceName(int i) const {
  const auto* set = dynamic_cast<const TNItemSourceSetOptions*>(SourceSet_);
  // Gives "" when there is no set or the index is outside the choice.
  if (!set || i < 0 || i >= set->Choice().GetItemCount()) return {};
  return set->Choice().GetItem(i);
}

bool TNTo1ItemMapOptions::Equals(const TDataConvertModel& other) const {
  SameModel(other, *this);
  return true;
}

TNToNItemMapOptions::TNToNItemMapOptions(std::unique_ptr<TItemMapSourceColumnOptions> sourceColumns,
                                         std::unique_ptr<TItemMapDestColumnOptions> destColumns)
    : SourceColumns_(std::move(sourceColumns)), DestColumns_(std::move(destColumns)) {
  if (!SourceColumns_ || !DestColumns_) throw Exception("TNToNItemMapOptions: a column model is missing");
  // Both column models point at Items, so pairs filled by one are seen by the other.
  SourceColumns_->SetItems(&Items);
  DestColumns_->SetItems(&Items);
}

void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions* set) {
  TItemMapOptions::SetSourceSet(set);
  // Only the destination column model receives the sets.
  DestColumns_->SetSourceSet(set);
}

void TNToNItemMapOptions::SetDestSet(TDestSetOptions* set) {
  TItemMapOptions::SetDestSet(set);
  DestColumns_->SetDestSet(set);
}

int TNToNItemMapOptions::GetItemCount() const {
  int count = 0;
  // Only selected pairs count as items.
  for (const TItemMapItem& item : Items) count += item.Selected ? 1 : 0;
  return count;
}

int TNToNItemMapOptions::GetOriginIndex(int i) const {
  int seen = 0;
  for (std::size_t k = 0; k < Items.size(); ++k) {
    if (!Items[k].Selected) continue;
    // Maps the i-th selected pair to its index in Items: for selections [yes, no, yes], i = 1
    // gives 2.
    if (seen == i) return static_cast<int>(k);
    ++seen;
  }
  // An i at or past the selected count throws.
  throw Exception("TNToNItemMapOptions.GetOriginIndex(" + std::to_string(i) + ")");
}

std::string TNToNItemMapOptions::ItemSourceName(int i) const {
  int k = GetOriginIndex(i);
  return Items[k].SourceName;
}

bool TNToNItemMapOptions::PrepareItem(int i) {
  RequireSides("TNToNItemMapOptions.PrepareItem");
  int k = GetOriginIndex(i);
  std::string sourceName = Items[k].SourceName;
  std::string destName = Items[k].DestName;

  auto* sourceSet = dynamic_cast<TNItemSourceSetOptions*>(SourceSet_);
  if (!sourceSet) throw Exception("TNToNItemMapOptions.PrepareItem: the source side is not a set");
  // The pair's source name is looked up in the source set's chosen list; the pair's own position
  // is not used.
  int index = sourceSet->Choice().IndexOfItem(sourceName);
  if (index < 0) {
    throw Exception("The source table \"" + sourceName + "\" of item " + std::to_string(i + 1) +
                    " is not among the chosen tables of " + sourceSet->GetSetCaption());
  }
  sourceSet->PrepareItem(index);

  // An empty target (a file that lists only the chosen tables) is read as
  // "To Be Created" too: the target is named like the source.
  if (SameText(Trim(destName), kToBeCreated) || Trim(destName).empty()) {
    destName = sourceSet->Choice().MapItemName(sourceName);
  }
  // Decide "new table" on the name the table will really have.
  if (auto* destSet = dynamic_cast<TNItemDestSetOptions*>(DestSet_))
    destName = destSet->Container().MapItemName(destName);
  try {
    // A failure here is logged, and the item goes on with the name as mapped so far.
    destName = DestColumns_->MapDestName(destName);
  } catch (const std::exception& e) {
    TLog::Logger().Error(e.what());
  }
  // The destination is repointed before StoreOrApplyFieldMap, because that call reads and fills
  // the destination's columns.
  DestSet_->PrepareItem({true, sourceName, destName});
  DestSet_->Dest().ItemPrepared = true;
  DestColumns_->StoreOrApplyFieldMap(sourceName);
  return true;
}

void TNToNItemMapOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  SourceColumns_->SaveToFile(file, section);
  DestColumns_->SaveToFile(file, section);
}

void TNToNItemMapOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  SourceColumns_->LoadFromFile(file, section);
  DestColumns_->LoadFromFile(file, section);
}

bool TNToNItemMapOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  // The source column models are not compared; comparing Items covers the pairs.
  return Items == o.Items && DestColumns_->Equals(*o.DestColumns_);
}

}  // namespace velmora
