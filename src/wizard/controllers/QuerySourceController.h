#pragma once
//! The source page of a query ("Source" / "Query"): the SQL editor, "Show
//! Data" (saves the query and shows its first ten rows in "grdData") and the
//! optional run button that opens the query in a source SQL window. Over
//! T1ItemSourceSetOptions holding TQuerySourceOptions.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "session/models/QuerySourceOptions.h"
#include "session/models/SourceSetOptions.h"
#include "wizard/DataConvertController.h"
#include "wizard/models/SampleGridModel.h"

namespace velmora {

class TQuerySourceUIPackage : public TPartUIPackage {
 public:
  QPlainTextEdit* edtSql = nullptr;
  QPushButton* btnGetFields = nullptr;  // optional
  QPushButton* btnRun = nullptr;        // optional
  QTableView* grdData = nullptr;        // optional
  void BindControls(QWidget* owner) override;
};

class TQuerySourceController : public TDataConvertController {
 public:
  void SetOptions(TDataConvertModel* model) override;
  void CreateView() override;
  void SaveSessionOptions() override;
  void LoadSessionOptions() override;
  bool Validate() override;

  TQuerySourceUIPackage& UI() { return UI_; }
  TSampleGridModel& Sample() { return Sample_; }

 protected:
  void AfterRefresh() override;

 private:
  TQuerySourceUIPackage UI_;
  TSampleGridModel Sample_;
  TQuerySourceOptions* Source_ = nullptr;
};

}  // namespace velmora
