#pragma once
//! The source page of one table ("Source" / "Table"): the source schema with
//! "Show Views", the table, and ten rows of the chosen table in "grdData".
//! Over T1ItemSourceSetOptions holding TTableSourceOptions.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "session/models/SourceSetOptions.h"
#include "session/models/TableSourceOptions.h"
#include "wizard/DataConvertController.h"
#include "wizard/models/SampleGridModel.h"

namespace velmora {

class TDBDictionary;

class TTableSourceUIPackage : public TPartUIPackage {
 public:
  QLabel* lblSourceSchema = nullptr;
  QComboBox* cbbSourceSchema = nullptr;
  QCheckBox* chkShowViews = nullptr;
  QLabel* lblSourceTable = nullptr;
  QComboBox* cbbSourceTable = nullptr;
  QPushButton* btnShowSourceTableData = nullptr;  // optional
  QTableView* grdData = nullptr;                  // optional
  void BindControls(QWidget* owner) override;
};

//! The source's schemas in the combo, the current (else default) one
//! chosen; label and combo hidden for a kind without schemas.
void ShowSourceSchemas(TDBDictionary& dict, QLabel* label, QComboBox* combo);
//! Fills a grid with a source's preview rows (titles: the column names).
void ShowSourceSample(TSampleGridModel& model, const TSourceOptions& source);

class TTableSourceController : public TDataConvertController {
 public:
  TTableSourceController();
  ~TTableSourceController() override;
  void SetOptions(TDataConvertModel* model) override;
  void CreateView() override;
  void SaveSessionOptions() override;
  void LoadSessionOptions() override;
  bool Validate() override;

  TTableSourceUIPackage& UI() { return UI_; }
  TTableSourceOptions* Source() const { return Source_; }
  TSampleGridModel& Sample() { return Sample_; }

 protected:
  void HandleViewChange(QObject* sender) override;
  void AfterRefresh() override;

 private:
  //! The tables (and views) of the schema in the combo.
  void FillTables();
  //! The schema to list tables of: the combo's, else the dictionary's.
  std::string CurrentSchema() const;
  TTableSourceUIPackage UI_;
  TSampleGridModel Sample_;
  T1ItemSourceSetOptions* Set_ = nullptr;
  TTableSourceOptions* Source_ = nullptr;
};

}  // namespace velmora
