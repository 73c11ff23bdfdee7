#pragma once
//! The source side of a session: one item (a table or a query), or several
//! tables of one schema. The set owns its single-source model (and for a set,
//! the choice model); the session object factory creates them.

#include <memory>
#include <string>
#include <vector>

#include "session/models/SourceOptions.h"
#include "session/models/SourceSetChoiceOptions.h"

namespace velmora {

class TSourceSetOptions : public TDataConvertModel {
 public:
  //! Takes ownership of the single-source model (not null).
  TSourceSetOptions(std::string itemType, std::unique_ptr<TSourceOptions> source);
  const std::string& ItemType() const { return ItemType_; }
  //! The current item's source model.
  TSourceOptions& Source() const { return *Source_; }

  virtual int GetItemCount() const = 0;
  //! Points the source model at item i and re-reads it.
  virtual void PrepareItem(int i) = 0;
  virtual std::string GetSetCaption() const = 0;
  //! The names of the items a run converted without errors (the executor
  //! hands them over at the end of a run).
  void SetConvertedItems(std::vector<std::string> names) { ConvertedItems_ = std::move(names); }
  const std::vector<std::string>& ConvertedItems() const { return ConvertedItems_; }

 protected:
  std::string ItemType_;
  std::unique_ptr<TSourceOptions> Source_;
  std::vector<std::string> ConvertedItems_;
};

class T1ItemSourceSetOptions : public TSourceSetOptions {
 public:
  using TSourceSetOptions::TSourceSetOptions;
  int GetItemCount() const override { return 1; }
  void PrepareItem(int i) override;
  std::string GetSetCaption() const override { return Source_->GetItemCaption(); }

  void Refresh() override { Source_->Refresh(); }
  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  //! Reads the source model, then refreshes it.
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;
};

class TNItemSourceSetOptions : public TSourceSetOptions {
 public:
  //! setType is "SetTypeNTo1" or "SetTypeNToN"; takes ownership of both models.
  TNItemSourceSetOptions(std::string itemType, std::string setType, std::unique_ptr<TSourceOptions> source,
                         std::unique_ptr<TSourceSetChoiceOptions> choice);
  const std::string& SetType() const { return SetType_; }
  TSourceSetChoiceOptions& Choice() const { return *Choice_; }

  int GetItemCount() const override { return Choice_->GetItemCount(); }
  //! Applies chosen item i; for "SetTypeNToN" a source without MapColumns
  //! forgets its column choice (each table converts all its columns).
  void PrepareItem(int i) override;
  std::string GetSetCaption() const override { return Choice_->GetSetCaption(); }

  void Refresh() override { Choice_->Refresh(); }
  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  //! Reads the choice, then the source model (a "SetTypeNToN" set only when
  //! the file holds "MapColumns="), then points the source at the first item.
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;

 private:
  std::string SetType_;
  std::unique_ptr<TSourceSetChoiceOptions> Choice_;
};

}  // namespace velmora
