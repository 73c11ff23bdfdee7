#pragma once
//! The source page of a table set ("SourceSet" / "TableSet"): a schema with
//! "Show Views", its tables in a check list ("grdTableList"), "Select All"
//! and "Select None". Over TNItemSourceSetOptions holding
//! TSchemaChoiceOptions. The ticked tables reach the options when the page
//! is left (the wizard commits the controller), not at every tick.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "session/models/SourceSetOptions.h"
#include "wizard/DataConvertController.h"
#include "wizard/models/CheckListModel.h"

namespace velmora {

class TSchemaChoiceUIPackage : public TPartUIPackage {
 public:
  QLabel* lblSourceSchema = nullptr;
  QComboBox* cbbSourceSchema = nullptr;
  QCheckBox* chkShowViews = nullptr;
  QTableView* grdTableList = nullptr;
  QPushButton* btnSelectAll = nullptr;
  QPushButton* btnSelectNone = nullptr;
  void BindControls(QWidget* owner) override;
};

class TSchemaChoiceController : public TDataConvertController {
 public:
  void SetOptions(TDataConvertModel* model) override;
  void CreateView() override;
  void SaveSessionOptions() override;
  void LoadSessionOptions() override;
  bool Validate() override;

  TSchemaChoiceUIPackage& UI() { return UI_; }
  TCheckListModel& Tables() { return Tables_; }
  TNItemSourceSetOptions* Set() const { return Set_; }

 protected:
  void HandleViewChange(QObject* sender) override;

 private:
  //! Re-reads the schema's tables into the list, all ticked.
  void FillTables();
  TSchemaChoiceUIPackage UI_;
  TCheckListModel Tables_;
  TNItemSourceSetOptions* Set_ = nullptr;
  TSchemaChoiceOptions* Choice_ = nullptr;
};

}  // namespace velmora
