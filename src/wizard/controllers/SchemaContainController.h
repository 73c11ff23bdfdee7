#pragma once
//! The target of a table set ("DestSet" / "TableSet"): the target schema,
//! its tables ("grdTableList") and the "Import Type" radio group
//! ("rgConvertType": "Replace", "Append", "Struct Only"). Over
//! TNItemDestSetOptions holding TSchemaContainOptions.

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>

#include "session/models/DestSetOptions.h"
#include "wizard/DataConvertController.h"
#include "wizard/models/CheckListModel.h"

namespace velmora {

class TSchemaContainUIPackage : public TPartUIPackage {
 public:
  QLabel* lblDestSchema = nullptr;
  QComboBox* cbbDestSchema = nullptr;
  QTableView* grdTableList = nullptr;  // optional
  QGroupBox* rgConvertType = nullptr;
  void BindControls(QWidget* owner) override;
};

class TSchemaContainController : public TDataConvertController {
 public:
  TSchemaContainController() : Tables_(false) {}
  void SetOptions(TDataConvertModel* model) override;
  void CreateView() override;
  void SaveSessionOptions() override;
  void LoadSessionOptions() override;

  //! The import type chosen in the radio group.
  std::string ImportType() const;
  TSchemaContainUIPackage& UI() { return UI_; }
  TCheckListModel& Tables() { return Tables_; }
  TSchemaContainOptions* Container() const { return Container_; }

 protected:
  void HandleViewChange(QObject* sender) override;

 private:
  void FillTables();
  TSchemaContainUIPackage UI_;
  TCheckListModel Tables_;
  TSchemaContainOptions* Container_ = nullptr;
};

}  // namespace velmora
