#pragma once
//! The destination side of a session: one target table, or a container (a
//! target schema) that receives one table per item of a set. The set owns
//! its single-destination model and container; the session object factory
//! creates them.

#include <memory>
#include <string>

#include "session/models/DestOptions.h"
#include "session/models/DestSetContainOptions.h"

namespace velmora {

class TDestSetOptions : public TDataConvertModel {
 public:
  //! Takes ownership of the single-destination model (not null).
  TDestSetOptions(std::string itemType, std::unique_ptr<TDestOptions> dest);
  const std::string& ItemType() const { return ItemType_; }
  TDestOptions& Dest() const { return *Dest_; }
  //! Points the destination at the item's target and re-reads it.
  virtual void PrepareItem(const TItemMapItem& item) = 0;
  virtual std::string GetSetCaption() const = 0;

 protected:
  std::string ItemType_;
  std::unique_ptr<TDestOptions> Dest_;
};

class T1ItemDestSetOptions : public TDestSetOptions {
 public:
  using TDestSetOptions::TDestSetOptions;
  //! Nothing: the one target stays (several sources may write into it).
  void PrepareItem(const TItemMapItem&) override {}
  std::string GetSetCaption() const override { return Dest_->GetItemCaption(); }

  void Refresh() override { Dest_->Refresh(); }
  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  //! Reads the destination model, then refreshes it.
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;
};

class TNItemDestSetOptions : public TDestSetOptions {
 public:
  //! Takes ownership of both models.
  TNItemDestSetOptions(std::string itemType, std::unique_ptr<TDestOptions> dest,
                       std::unique_ptr<TDestSetContainOptions> container);
  TDestSetContainOptions& Container() const { return *Container_; }

  void PrepareItem(const TItemMapItem& item) override;
  std::string GetSetCaption() const override { return Container_->GetSetCaption(); }

  void Refresh() override { Container_->Refresh(); }
  //! Only the container is saved, read and compared.
  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;

 private:
  std::unique_ptr<TDestSetContainOptions> Container_;
};

}  // namespace velmora
