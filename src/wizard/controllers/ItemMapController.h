#pragma once
//! The item map of the tables-to-tables wizard ("Map Items", "grdTables"):
//! each chosen source table paired with a target table or "To Be Created",
//! and per pair its column mapping, stored as the pair's mapping text. Over
//! TNToNItemMapOptions with its TTableItemMapDestColumnOptions.

#include <QPushButton>
#include <QTableView>
#include <string>

#include "session/models/DestSetOptions.h"
#include "session/models/ItemMapColumnOptions.h"
#include "session/models/ItemMapOptions.h"
#include "session/models/SourceSetOptions.h"
#include "wizard/DataConvertController.h"
#include "wizard/controllers/FieldMapController.h"
#include "wizard/models/ItemMapModel.h"

namespace velmora {

class TItemMapUIPackage : public TPartUIPackage {
 public:
  QTableView* grdTables = nullptr;
  QPushButton* btnSelectAll = nullptr;
  QPushButton* btnSelectNone = nullptr;
  void BindControls(QWidget* owner) override;
};

class TNToNItemMapController : public TDataConvertController {
 public:
  void SetOptions(TDataConvertModel* model) override;
  void CreateView() override;
  void SaveSessionOptions() override;
  void LoadSessionOptions() override;
  bool Validate() override;

  //! The chosen source tables changed: one row each, destinations and
  //! column maps chosen automatically.
  void SourceChanged();
  //! The target schema changed: its tables, destinations and maps again.
  void DestChanged();
  //! After a run: rows sent to "To Be Created" show the table the run made.
  void AfterRun();
  //! The "Fields" cell of a row: "Map Fields" for the pair; the mapping is
  //! stored on "OK". A row without an existing target table says so.
  void ConfigFields(int row);
  //! The stored mapping text of a source table ("" none).
  std::string StoredMap(const std::string& source) const;
  //! The last ticked row's target, for "View Last" ("" none).
  std::string LastTarget() const;

  TItemMapModel& Grid() { return Grid_; }
  TItemMapUIPackage& UI() { return UI_; }

 private:
  std::string NormalizeName(const std::string& name) const;
  void FillDestTables();
  //! Stores an automatic mapping for every row with an existing target
  //! (only rows without one when onlyMissing).
  void StoreAutoMaps(bool onlyMissing);
  TFieldMapper AutoMapRow(int row) const;
  std::vector<std::string> SourceColumns(const std::string& table) const;
  std::vector<std::string> TargetColumns(const std::string& table) const;
  TItemMapUIPackage UI_;
  TItemMapModel Grid_;
  TNToNItemMapOptions* Options_ = nullptr;
  TTableItemMapDestColumnOptions* Maps_ = nullptr;
};

}  // namespace velmora
