#pragma once
//! Builds the controllers of one session for its conversion type, binds each
//! to its model and to the page that shows it, and wires the reactions
//! between them, in this order:
//!   source changed      -> destination, item map, field map, preview;
//!   destination changed -> item map, field map;
//!   field map changed   -> preview.
//! TConvertSessionFormMapper runs load, save and validation over all
//! controllers in list order; TConvertSessionSaveLoadAgent adds the session
//! file (load, "Save Session", the question on close).
//!
//! Owns the controllers; the session, the pages and the session manager are
//! not owned and must outlive it. GUI thread only.

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "session/ConvertSession.h"
#include "wizard/DataConvertController.h"

namespace velmora {

class TSessionManager;
class TTableSourceController;
class TQuerySourceController;
class TSchemaChoiceController;
class TTableDestController;
class TSchemaContainController;
class TTableFieldMapController;
class TNToNItemMapController;
class TGridPreviewController;
class TConvertRowsSelectController;
class TConvertMiscController;
class TConvertSessionExecuteController;

class TConvertSessionFormMapper {
 public:
  void Add(TDataConvertController* controller) { Controllers_.push_back(controller); }
  //! Each controller's LoadAll; an error is logged as "Class: <name>.
  //! LoadSessionOptions, <message>" and becomes Exception "Can not load session".
  void LoadAll();
  //! The same with SaveAll and "Can not save session".
  void SaveAll();
  //! Stops at the first controller whose ValidateAll is false.
  bool ValidateAll();

 private:
  std::vector<TDataConvertController*> Controllers_;
};

class TConvertSessionSaveLoadAgent {
 public:
  TConvertSessionSaveLoadAgent(TConvertSession& session, TConvertSessionFormMapper& mapper, TSessionManager* manager)
      : Session_(session), Mapper_(mapper), Manager_(manager) {}
  //! The session reads the file, then every controller shows it.
  void LoadSessionFile(const std::string& file);
  //! "Save Session": validation, SaveAll, the save dialog. True only when
  //! the session was saved; a cancelled dialog or a failed save (its error
  //! shown) is false.
  bool SaveSession();
  //! Closing after a run: SaveAll; when the session changed and the person
  //! wants it saved, validation and the save dialog. True: the wizard may
  //! close; false when the save was wanted but did not happen (refused,
  //! cancelled or failed), so that nothing is lost by closing.
  bool CloseQuery();

 private:
  TConvertSession& Session_;
  TConvertSessionFormMapper& Mapper_;
  TSessionManager* Manager_;
};

//! The pages the controllers bind to (not owned); null where the type has
//! no such page.
struct TWizardPages {
  QWidget* Source = nullptr;
  QWidget* Dest = nullptr;
  QWidget* ItemMap = nullptr;
  QWidget* Summary = nullptr;
  QWidget* Run = nullptr;
};

class TConvertSessionViewConfiguration {
 public:
  TConvertSessionViewConfiguration(TConvertSession& session, const TWizardPages& pages, TSessionManager* manager);
  ~TConvertSessionViewConfiguration();

  void Commit() { Mapper_.SaveAll(); }
  void LoadSessionFile(const std::string& file) { Agent_->LoadSessionFile(file); }
  bool SaveSession() { return Agent_->SaveSession(); }
  bool CloseQuery() { return Agent_->CloseQuery(); }
  //! The run page's "View": the target table (the last one of a set) in a
  //! modal target SQL window.
  void ViewResult();
  bool Execute();
  void Stop();

  TConvertSessionFormMapper& Mapper() { return Mapper_; }
  TDataConvertController& SourceController() { return *Source_; }
  TDataConvertController& DestController() { return *Dest_; }
  TDataConvertController& ItemMapController() { return *ItemMap_; }
  TDataConvertController& FieldMapController() { return *FieldMap_; }
  TGridPreviewController* Preview() const { return Preview_; }
  TConvertRowsSelectController& RowsSelect() { return *RowsSelect_; }
  TConvertMiscController& Misc() { return *Misc_; }
  TConvertSessionExecuteController& Execution() { return *Execute_; }
  //! Typed access (null when the type has no such controller).
  TTableSourceController* TableSource() const { return TableSource_; }
  TQuerySourceController* QuerySource() const { return QuerySource_; }
  TSchemaChoiceController* SchemaChoice() const { return SchemaChoice_; }
  TTableDestController* TableDest() const { return TableDest_; }
  TSchemaContainController* SchemaContain() const { return SchemaContain_; }
  TTableFieldMapController* TableFieldMap() const { return TableFieldMap_; }
  TNToNItemMapController* NToNItemMap() const { return NToNItemMap_; }

  //! The reactions, in their order (also run by the wizard's "Next").
  void SourceChanged();
  void DestChanged();
  void FieldMapChanged();

 private:
  TConvertSession& Session_;
  std::vector<std::unique_ptr<TUIPackage>> Packages_;
  std::vector<std::unique_ptr<TDataConvertController>> Controllers_;  // owns all, in list order
  TConvertSessionFormMapper Mapper_;
  std::unique_ptr<TConvertSessionSaveLoadAgent> Agent_;
  TDataConvertController *Source_ = nullptr, *Dest_ = nullptr, *ItemMap_ = nullptr, *FieldMap_ = nullptr,
                         *PreviewBase_ = nullptr;
  TGridPreviewController* Preview_ = nullptr;
  TConvertRowsSelectController* RowsSelect_ = nullptr;
  TConvertMiscController* Misc_ = nullptr;
  TConvertSessionExecuteController* Execute_ = nullptr;
  TTableSourceController* TableSource_ = nullptr;
  TQuerySourceController* QuerySource_ = nullptr;
  TSchemaChoiceController* SchemaChoice_ = nullptr;
  TTableDestController* TableDest_ = nullptr;
  TSchemaContainController* SchemaContain_ = nullptr;
  TTableFieldMapController* TableFieldMap_ = nullptr;
  TNToNItemMapController* NToNItemMap_ = nullptr;
};

}  // namespace velmora
