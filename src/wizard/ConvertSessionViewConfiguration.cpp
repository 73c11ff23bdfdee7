/*
 * Builds, for one session, the controllers that match its source and target types and lines them
 * up in a fixed order. The constructor works in four steps. It creates each controller, keeping
 * both an owning entry and a typed pointer to it. It points each controller at its part of the
 * session's models. It binds each controller to a page through a package it owns. It connects the
 * OnChanged callbacks of the source, target and field map controllers to the reaction methods. The
 * form mapper walks that same list for load, save and validation, and the agent shares the session
 * and the mapper.
 */
#include "wizard/ConvertSessionViewConfiguration.h"

#include "base/Exception.h"
#include "base/Log.h"
#include "batch/SessionManager.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/dialogs/Prompter.h"
#include "session/models/DestSetContainOptions.h"
#include "wizard/WizardSupport.h"
#include "wizard/controllers/ConvertExecuteController.h"
#include "wizard/controllers/FieldMapController.h"
#include "wizard/controllers/ItemMapController.h"
#include "wizard/controllers/QuerySourceController.h"
#include "wizard/controllers/SchemaChoiceController.h"
#include "wizard/controllers/SchemaContainController.h"
#include "wizard/controllers/SummaryControllers.h"
#include "wizard/controllers/TableDestController.h"
#include "wizard/controllers/TableSourceController.h"

namespace velmora {

// ---- form mapper

void TConvertSessionFormMapper::LoadAll() {
  // Runs in list order and stops at the first failure, so the controllers after the failing one
  // are not loaded; the caller sees only the generic Exception.
  for (TDataConvertController* c : Controllers_) {
    try {
      c->LoadAll();
    } catch (const std::exception& e) {
      TLog::Logger().Error("Class: " + c->ClassName() + ".LoadSessionOptions, " + e.what());
      throw Exception("Can not load session");
    }
  }
}

void TConvertSessionFormMapper::SaveAll() {
  // A failure here leaves the earlier controllers written into the models and the later ones not,
  // so the models can be half saved.
  for (TDataConvertController* c : Controllers_) {
    try {
      c->SaveAll();
    } catch (const std::exception& e) {
      TLog::Logger().Error("Class: " + c->ClassName() + ".SaveSessionOptions, " + e.what());
      throw Exception("Can not save session");
    }
  }
}

bool TConvertSessionFormMapper::ValidateAll() {
  for (TDataConvertController* c : Controllers_) {
    if (!c->ValidateAll()) return false;
  }
  return true;
}

// ---- save/load agent

void TConvertSessionSaveLoadAgent::LoadSessionFile(const std::string& file) {
  // The file goes into the session first, because the controllers load from the session's models;
  // the other order would show the old values.
  Session_.LoadFromFile(file);
  Mapper_.LoadAll();
}

bool TConvertSessionSaveLoadAgent::SaveSession() {
  // Validation comes before SaveAll, so an invalid page leaves the models untouched and no save
  // dialog appears.
  if (!Mapper_.ValidateAll()) return false;
  try {
    Mapper_.SaveAll();
    // This is thrown inside the try, so a missing manager ends in the same error box and false as
    // a failed save.
    if (!Manager_) throw Exception("No session manager to save with");
    return Manager_->SaveAs(Session_);
  } catch (const std::exception& e) {
    Prompter().Error(nullptr, AppTitle(), QStringLiteral("The session was not saved:\n") + QString::fromStdString(e.what()));
    return false;
  }
}

bool TConvertSessionSaveLoadAgent::CloseQuery() {
  try {
    Mapper_.SaveAll();
    // When there is no manager, or AskSaveChanged returns false, no save is wanted and the wizard
    // may close; otherwise control falls through to SaveSession.
    if (!Manager_ || !Manager_->AskSaveChanged(Session_)) return true;
  } catch (const std::exception& e) {
    // The question could not be asked (a model that cannot be saved):
    // closing loses nothing the person chose to keep.
    TLog::Logger().Error(std::string("TConvertSessionSaveLoadAgent.CloseQuery, ") + e.what());
    return true;
  }
  // SaveSession validates again; its false (invalid, cancelled or failed) keeps the wizard open.
  return SaveSession();
}

// ---- configuration

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSession& session, const TWizardPages& pages,
                                                                   TSessionManager* manager)
    : Session_(session) {
  const TConvertTypeOptions& type = session.ConvertTypeOptions();
  // Controllers_ keeps ownership and the raw pointer is returned, so each role pointer lives as
  // long as the configuration; each typed pointer is taken from c before the move, since c is
  // empty afterwards.
  auto add = [this](std::unique_ptr<TDataConvertController> c) {
    Controllers_.push_back(std::move(c));
    return Controllers_.back().get();
  };
  // 1. controllers, in list order
  if (type.SourceType == "Table") {
    auto c = std::make_unique<TTableSourceController>();
    TableSource_ = c.get();
    Source_ = add(std::move(c));
  } else if (type.SourceType == "Query") {
    auto c = std::make_unique<TQuerySourceController>();
    QuerySource_ = c.get();
    Source_ = add(std::move(c));
  } else {
    auto c = std::make_unique<TSchemaChoiceController>();
    SchemaChoice_ = c.get();
    Source_ = add(std::move(c));
  }
  if (type.DestType == "Table") {
    auto c = std::make_unique<TTableDestController>();
    TableDest_ = c.get();
    Dest_ = add(std::move(c));
  } else {
    auto c = std::make_unique<TSchemaContainController>();
    SchemaContain_ = c.get();
    Dest_ = add(std::move(c));
  }
  if (type.IsNToN()) {
    auto c = std::make_unique<TNToNItemMapController>();
    NToNItemMap_ = c.get();
    ItemMap_ = add(std::move(c));
  } else {
    // Types without an item map still get a plain TDataConvertController in this slot, so ItemMap_
    // (and below, FieldMap_ and PreviewBase_) is never null and its accessor can always
    // dereference it.
    ItemMap_ = add(std::make_unique<TDataConvertController>());
  }
  if (type.DestType == "Table") {
    auto c = std::make_unique<TTableFieldMapController>();
    TableFieldMap_ = c.get();
    FieldMap_ = add(std::move(c));
    auto p = std::make_unique<TGridPreviewController>();
    Preview_ = p.get();
    PreviewBase_ = add(std::move(p));
  } else {
    FieldMap_ = add(std::make_unique<TDataConvertController>());
    PreviewBase_ = add(std::make_unique<TDataConvertController>());
  }
  auto rows = std::make_unique<TConvertRowsSelectController>();
  RowsSelect_ = rows.get();
  add(std::move(rows));
  auto exec = std::make_unique<TConvertSessionExecuteController>();
  Execute_ = exec.get();
  add(std::move(exec));
  auto misc = std::make_unique<TConvertMiscController>();
  Misc_ = misc.get();
  add(std::move(misc));
  // The mapper order equals the creation order: source, target, item map, field map, preview,
  // rows, run, misc.
  for (auto& c : Controllers_) Mapper_.Add(c.get());
  Agent_ = std::make_unique<TConvertSessionSaveLoadAgent>(session, Mapper_, manager);

  // 2. models
  Source_->SetOptions(&session.SourceSetOptions());
  Dest_->SetOptions(&session.DestSetOptions());
  // Each typed setter is skipped when that controller was not created for this type.
  if (TableDest_) TableDest_->SetSourceOptions(&session.SourceSetOptions());
  if (NToNItemMap_) NToNItemMap_->SetOptions(&session.ItemMapOptions());
  if (TableFieldMap_) TableFieldMap_->SetModels(&session.SourceSetOptions(), &session.DestSetOptions());
  if (Preview_) Preview_->SetModels(&session.SourceSetOptions(), &session.DestSetOptions());
  RowsSelect_->SetOptions(&session.RowsSelectOptions());
  Execute_->SetSession(&session);
  Misc_->SetOptions(&session.MiscOptions());

  // 3. pages
  auto bind = [this](TDataConvertController* c, QWidget* page) {
    // A page this type lacks, or a controller that was not created, binds nothing.
    if (!c || !page) return;
    Packages_.push_back(std::make_unique<TPageUIPackage>(page));
    c->InitUI(Packages_.back().get());
  };
  bind(Source_, pages.Source);
  bind(Dest_, pages.Dest);
  bind(NToNItemMap_, pages.ItemMap);
  // The field map shares the target page, and preview, row selection and misc share the summary
  // page, each with a package of its own.
  bind(TableFieldMap_, pages.Dest);
  bind(Preview_, pages.Summary);
  bind(RowsSelect_, pages.Summary);
  bind(Execute_, pages.Run);
  bind(Misc_, pages.Summary);

  // 4. reactions
  Source_->OnChanged = [this](QObject*) { SourceChanged(); };
  // These lambdas capture this; they live in controllers owned by this object, so they go when it
  // goes.
  Dest_->OnChanged = [this](QObject*) { DestChanged(); };
  FieldMap_->OnChanged = [this](QObject*) { FieldMapChanged(); };
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() {
  // The run goes first: nothing it uses may go before it.
  if (Execute_ && Execute_->IsRunning()) {
    Execute_->Stop();
    // Waits up to 60000 ms; after a time-out the destructor goes on and the members are destroyed
    // anyway.
    Execute_->WaitForFinished(60000);
  }
}

void TConvertSessionViewConfiguration::SourceChanged() {
  // Target, item map and field map react before the preview refills, so the preview is filled from
  // the updated mappings.
  if (TableDest_) TableDest_->SourceChanged();
  if (NToNItemMap_) NToNItemMap_->SourceChanged();
  if (TableFieldMap_) TableFieldMap_->SourceChanged();
  if (Preview_) Preview_->Refill();
}

void TConvertSessionViewConfiguration::DestChanged() {
  if (NToNItemMap_) NToNItemMap_->DestChanged();
  if (TableFieldMap_) TableFieldMap_->DestChanged();
}

void TConvertSessionViewConfiguration::FieldMapChanged() {
  if (Preview_) Preview_->Refill();
}

void TConvertSessionViewConfiguration::ViewResult() {
  if (!WizardHost()) return;
  std::string sql;
  if (TableDest_) {
    // A table target supplies its own SQL; a set target selects from the last table the item map
    // recorded, with SQL built by the target dictionary for the container's schema.
    sql = TableDest_->ViewSql();
  } else if (NToNItemMap_ && SchemaContain_ && SchemaContain_->Container()) {
    std::string last = NToNItemMap_->LastTarget();
    if (TDBDictionary* dict = TargetDictionary(); dict && !last.empty())
      sql = dict->GetSelectSQL(SchemaContain_->Container()->Schema(), last);
  }
  // A missing host, dictionary or last target leaves sql empty, and nothing opens.
  if (!sql.empty()) WizardHost()->RunTargetModal(sql);
}

// Execute_ is created for every type, so this and Stop never meet a null pointer.
bool TConvertSessionViewConfiguration::Execute() { return Execute_->Execute(); }

void TConvertSessionViewConfiguration::Stop() { Execute_->Stop(); }

}  // namespace velmora
