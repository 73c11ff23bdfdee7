#pragma once
//! One conversion as the user designed it: its six option models (conversion
//! type, source set, destination set, item map, rows to convert, run
//! settings), saved together into the main section of a session file.
//!
//! Session file: an INI file; the main section (SectionName, "Load"; "Convert"
//! for a session without one) holds the models' keys in model order. Other
//! sections and keys ("SourceDB"/"TargetDB" with logon settings) are left as
//! they are by a save; a file holding them is kept readable by its owner only
//! (mode 0600), as is its ".bak" copy.
//!
//! The session owns its models. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "session/TaskSession.h"
#include "session/models/ConvertMiscOptions.h"
#include "session/models/ConvertRowsSelectOptions.h"
#include "session/models/ConvertTypeOptions.h"
#include "session/models/DestSetOptions.h"
#include "session/models/ItemMapOptions.h"
#include "session/models/SourceSetOptions.h"

namespace velmora {

class TConvertSessionObjectFactory;

class TConvertSession : public TTaskSession {
 public:
  //! Takes ownership of the models (none null); the factory (not owned) must
  //! outlive the session. Sessions are made by the factory's NewSession.
  TConvertSession(const TConvertSessionObjectFactory& factory, std::unique_ptr<TConvertTypeOptions> type,
                  std::unique_ptr<TSourceSetOptions> sourceSet, std::unique_ptr<TDestSetOptions> destSet,
                  std::unique_ptr<TItemMapOptions> itemMap);

  TConvertTypeOptions& ConvertTypeOptions() const { return *Type_; }
  TSourceSetOptions& SourceSetOptions() const { return *SourceSet_; }
  TDestSetOptions& DestSetOptions() const { return *DestSet_; }
  TItemMapOptions& ItemMapOptions() const { return *ItemMap_; }
  TConvertRowsSelectOptions& RowsSelectOptions() const { return *RowsSelect_; }
  TConvertMiscOptions& MiscOptions() const { return *Misc_; }
  //! The six models in list order.
  const std::vector<TDataConvertModel*>& Models() const { return Models_; }
  const TConvertSessionObjectFactory& Factory() const { return Factory_; }

  //! The main section used for the file: SectionName, or "Convert".
  std::string MainSection() const { return SectionName.empty() ? "Convert" : SectionName; }

  //! Reads every model from the file's main section (the first of "Load",
  //! "Unload", "Import", "Export", "Convert" it has), refreshing each after
  //! it is read (which reads the databases when they are bound); the
  //! conversion type is completed as the factory's CompleteSessionType does.
  //! Throws EInputError for a missing file, for a file without any of those
  //! sections (naming the sections it has), for a type that is bad or not the
  //! one the models were made for, and for a value that does not parse
  //! (naming key and file), and the databases' errors; the session is then
  //! partly loaded and must not run.
  void LoadFromFile(const std::string& file) override;
  //! Writes every model into the main section in one write of the file;
  //! other sections and keys stay. When a model's value cannot be stored
  //! (EInputError naming the key) the file is left as it was.
  void WriteModels(const std::string& file) override;
  //! Same conversion type and every model equal, in order.
  bool Equals(const TTaskSession& other) const override;
  //! False once filed; else true when the destination has no caption or the
  //! item map counts no items.
  bool IsEmpty() const override;
  std::unique_ptr<TTaskSession> NewInstance() const override;
  //! "From : " + source caption + "\r\n" + "To : " + destination caption.
  std::string GetDescription() const override;

  // Run support (used by the converter and the executor).
  //! Items of a run: the item map's count.
  int ItemCount() const { return ItemMap_->GetItemCount(); }
  //! Points both sides at item i; logs every model's description at debug
  //! level. Throws Exception on failure.
  void PrepareItem(int i);
  //! False when the current target takes structure only ("Struct Only").
  bool ShouldConvertItem() const { return DestSet_->Dest().NeedsData(); }
  //! The current source item's name and the current target's name.
  std::string CurrentSourceItemName() const { return SourceSet_->Source().GetItemName(); }
  std::string CurrentDestItemName() const { return DestSet_->Dest().GetItemName(); }

  //! The diagnostic copy of a window-mode run: writes the models into the
  //! application-data folder's "recent." + DefaultExt and logs the file's
  //! text at debug level. Never throws (failures are logged at debug level).
  void WriteDiagnosticCopy();

 private:
  const TConvertSessionObjectFactory& Factory_;
  std::unique_ptr<TConvertTypeOptions> Type_;
  std::unique_ptr<TSourceSetOptions> SourceSet_;
  std::unique_ptr<TDestSetOptions> DestSet_;
  std::unique_ptr<TItemMapOptions> ItemMap_;
  std::unique_ptr<TConvertRowsSelectOptions> RowsSelect_;
  std::unique_ptr<TConvertMiscOptions> Misc_;
  std::vector<TDataConvertModel*> Models_;
};

}  // namespace velmora
