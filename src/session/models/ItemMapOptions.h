#pragma once
//! Ties the source side of a session to its destination side: how many items
//! a run has and, before each, pointing both sides at that item. One item
//! (T1To1), several tables into one table (TNTo1), or each table of a set
//! into its own target table (TNToN, with its table pairs and column maps).

#include <memory>
#include <string>
#include <vector>

#include "session/models/ConvertTypeOptions.h"
#include "session/models/DestSetOptions.h"
#include "session/models/ItemMapColumnOptions.h"
#include "session/models/ItemMapItem.h"
#include "session/models/SourceSetOptions.h"

namespace velmora {

class TItemMapOptions : public TDataConvertModel {
 public:
  //! The session's sides (not owned).
  virtual void SetSourceSet(TSourceSetOptions* set) { SourceSet_ = set; }
  virtual void SetDestSet(TDestSetOptions* set) { DestSet_ = set; }
  TSourceSetOptions* SourceSet() const { return SourceSet_; }
  TDestSetOptions* DestSet() const { return DestSet_; }
  //! The source set's item count (0 without a source set).
  virtual int GetItemCount() const;
  //! Points both sides at item i. Throws Exception on failure.
  virtual bool PrepareItem(int i) = 0;
  virtual void AfterRun() {}
  //! The source name and target name of item i as the item map knows them
  //! (empty where only the sides know them).
  virtual std::string ItemSourceName(int i) const { return {}; }

 protected:
  TSourceSetOptions* SourceSet_ = nullptr;
  TDestSetOptions* DestSet_ = nullptr;
  //! Exception when a side is missing.
  void RequireSides(const char* where) const;
};

class T1To1ItemMapOptions : public TItemMapOptions {
 public:
  bool PrepareItem(int i) override;
  void SaveToFile(TMyIniFile&, const std::string&) override {}
  void LoadFromFile(const TMyIniFile&, const std::string&) override {}
  bool Equals(const TDataConvertModel& other) const override;
};

class TNTo1ItemMapOptions : public TItemMapOptions {
 public:
  //! The source set prepares item i; the one target's writer is kept across
  //! items (prepared by the first, finished by the last).
  bool PrepareItem(int i) override;
  //! The name of source table i as the set chose it.
  std::string ItemSourceName(int i) const override;
  void SaveToFile(TMyIniFile&, const std::string&) override {}
  void LoadFromFile(const TMyIniFile&, const std::string&) override {}
  bool Equals(const TDataConvertModel& other) const override;
};

class TNToNItemMapOptions : public TItemMapOptions {
 public:
  //! Takes ownership of the column models (not null).
  TNToNItemMapOptions(std::unique_ptr<TItemMapSourceColumnOptions> sourceColumns,
                      std::unique_ptr<TItemMapDestColumnOptions> destColumns);

  std::vector<TItemMapItem> Items;  // all pairs; only selected ones run
  TItemMapSourceColumnOptions& SourceColumns() const { return *SourceColumns_; }
  TItemMapDestColumnOptions& DestColumns() const { return *DestColumns_; }

  void SetSourceSet(TSourceSetOptions* set) override;
  void SetDestSet(TDestSetOptions* set) override;
  //! The number of selected pairs.
  int GetItemCount() const override;
  //! Position in Items of the i-th selected pair; throws Exception
  //! "TNToNItemMapOptions.GetOriginIndex(<i>)" when there are fewer.
  int GetOriginIndex(int i) const;
  //! Prepares the source table of pair i and its target (a target named
  //! "To Be Created", or left empty, is named like the source table).
  bool PrepareItem(int i) override;
  std::string ItemSourceName(int i) const override;

  //! The source-column model, then the destination-column model.
  void SaveToFile(TMyIniFile& file, const std::string& section) override;
  void LoadFromFile(const TMyIniFile& file, const std::string& section) override;
  bool Equals(const TDataConvertModel& other) const override;

 private:
  std::unique_ptr<TItemMapSourceColumnOptions> SourceColumns_;
  std::unique_ptr<TItemMapDestColumnOptions> DestColumns_;
};

}  // namespace velmora
