/*
 * Drives the source model through the items of a run. A one-item set keeps its model on its single
 * item. A set of tables moves the model to each chosen table through the choice model and re-reads
 * it. Loading reads the saved models, then refreshes the source so it has columns and a sample.
 */
#include "session/models/SourceSetOptions.h"

#include <fstream>
#include <sstream>

#include "base/Exception.h"

namespace velmora {

TSourceSetOptions::TSourceSetOptions(std::string itemType, std::unique_ptr<TSourceOptions> source)
    : ItemType_(std::move(itemType)), Source_(std::move(source)) {
  // A set without its single-source model cannot prepare or save anything, so construction fails.
  if (!Source_) throw Exception("TSourceSetOptions: no source model for item type " + ItemType_);
}

void T1ItemSourceSetOptions::PrepareItem(int i) {
  // Item 0 is the model itself, so there is nothing to point at, and any other index throws.
  if (i != 0) throw Exception("T1ItemSourceSetOptions.PrepareItem(" + std::to_string(i) + "): the set has one item");
}

void T1ItemSourceSetOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  Source_->SaveToFile(file, section);
}

void T1ItemSourceSetOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  Source_->LoadFromFile(file, section);
  // Refreshing after the load gives the loaded item its columns and sample rows.
  Source_->Refresh();
}

bool T1ItemSourceSetOptions::Equals(const TDataConvertModel& other) const {
  return Source_->Equals(SameModel(other, *this).Source());
}

TNItemSourceSetOptions::TNItemSourceSetOptions(std::string itemType, std::string setType,
                                               std::unique_ptr<TSourceOptions> source,
                                               std::unique_ptr<TSourceSetChoiceOptions> choice)
    : TSourceSetOptions(std::move(itemType), std::move(source)),
      SetType_(std::move(setType)),
      Choice_(std::move(choice)) {
  if (!Choice_) throw Exception("TNItemSourceSetOptions: no choice model for item type " + ItemType_);
  // The source model learns which kind of set it belongs to.
  Source_->SetType = SetType_;
}

void TNItemSourceSetOptions::PrepareItem(int i) {
  Choice_->ApplyItem(*Source_, i);
  // With the choice cleared, a later Prepare chooses every column of each table instead of reusing
  // positions taken from another table.
  if (SetType_ == "SetTypeNToN" && !Source_->MapColumns) Source_->ClearSelection();
  Source_->Refresh();
}

void TNItemSourceSetOptions::SaveToFile(TMyIniFile& file, const std::string& section) {
  // The choice and the table model write the same schema keys, and the value
  // written last is the one read back: make it the choice's, so that the
  // schema and show-views flag the user picked for the set are kept.
  auto* choice = dynamic_cast<TSchemaChoiceOptions*>(Choice_.get());
  auto* table = dynamic_cast<TTableSourceOptions*>(Source_.get());
  if (choice && table) {
    table->SetSchema(choice->Schema());
    table->SchemaOptions().ShowViews = choice->SchemaOptions().ShowViews;
    table->TableOptions().ShowViews = choice->SchemaOptions().ShowViews;
  }
  Choice_->SaveToFile(file, section);
  Source_->SaveToFile(file, section);
}

void TNItemSourceSetOptions::LoadFromFile(const TMyIniFile& file, const std::string& section) {
  Choice_->LoadFromFile(file, section);
  bool readSource = true;
  if (SetType_ == "SetTypeNToN") {
    std::ifstream in(file.FileName(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The whole file is searched, not only this section. So "MapColumns=" anywhere in it lets the
    // source model load; otherwise the model keeps its current values.
    readSource = text.str().find("MapColumns=") != std::string::npos;
  }
  if (readSource) Source_->LoadFromFile(file, section);
  if (Choice_->GetItemCount() > 0) {
    // The source is left on the first chosen table so that it holds that table's columns.
    Choice_->ApplyItem(*Source_, 0);
    Source_->Refresh();
  }
}

bool TNItemSourceSetOptions::Equals(const TDataConvertModel& other) const {
  const auto& o = SameModel(other, *this);
  return Choice_->Equals(*o.Choice_) && Source_->Equals(o.Source());
}

}  // namespace velmora
