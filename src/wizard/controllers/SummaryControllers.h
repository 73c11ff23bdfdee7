#pragma once
//! The run settings on the summary page: which rows to convert
//! (TConvertRowsSelectController: "cbbConvertRows" "All"/"Part",
//! "edtConvertRows", "edtSkipRows", "lblSkipRows"), the errors allowed and
//! the log file (TConvertMiscController: "edtErrorsToAllow", "edtLogFile"
//! with its browse button "btnLogFile"), and the preview of the first rows
//! under their target names (TGridPreviewController: "grdPreview").
//! Numbers are spin boxes, so that no text that is not a number can be typed.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include "session/models/ConvertMiscOptions.h"
#include "session/models/ConvertRowsSelectOptions.h"
#include "session/models/DestSetOptions.h"
#include "session/models/SourceSetOptions.h"
#include "wizard/DataConvertController.h"
#include "wizard/models/SampleGridModel.h"

namespace velmora {

class TConvertRowsSelectUIPackage : public TPartUIPackage {
 public:
  QComboBox* cbbConvertRows = nullptr;
  QSpinBox* edtConvertRows = nullptr;
  QSpinBox* edtSkipRows = nullptr;
  QLabel* lblSkipRows = nullptr;
  void BindControls(QWidget* owner) override;
};

class TConvertRowsSelectController : public TDataConvertController {
 public:
  void SetOptions(TDataConvertModel* model) override;
  void CreateView() override;
  void SaveSessionOptions() override;
  void LoadSessionOptions() override;
  bool Validate() override;
  TConvertRowsSelectUIPackage& UI() { return UI_; }

 protected:
  void HandleViewChange(QObject* sender) override;

 private:
  void ShowPartControls();
  TConvertRowsSelectUIPackage UI_;
  TConvertRowsSelectOptions* Options_ = nullptr;
};

class TConvertMiscUIPackage : public TPartUIPackage {
 public:
  QSpinBox* edtErrorsToAllow = nullptr;
  QLineEdit* edtLogFile = nullptr;
  QPushButton* btnLogFile = nullptr;  // optional
  void BindControls(QWidget* owner) override;
};

class TConvertMiscController : public TDataConvertController {
 public:
  void SetOptions(TDataConvertModel* model) override;
  void CreateView() override;
  void SaveSessionOptions() override;
  void LoadSessionOptions() override;
  //! Takes a log file name: opens it for appending (an existing file keeps
  //! every line; a missing one is created) to prove it can be written; on
  //! failure shows "Can not create log file "<name>": <reason>, please
  //! select another file." and empties the edit. False then.
  bool SetLogFile(const std::string& name);
  TConvertMiscUIPackage& UI() { return UI_; }

 private:
  TConvertMiscUIPackage UI_;
  TConvertMiscOptions* Options_ = nullptr;
};

class TGridPreviewController : public TDataConvertController {
 public:
  void SetModels(TSourceSetOptions* source, TDestSetOptions* dest);
  void CreateView() override;
  //! Rows and titles again from the source's sample and the mapping.
  void Refill();
  TSampleGridModel& Grid() { return Grid_; }
  QTableView* View() const { return grdPreview_; }

 private:
  TSampleGridModel Grid_;
  QTableView* grdPreview_ = nullptr;
  TSourceSetOptions* Source_ = nullptr;
  TDestSetOptions* Dest_ = nullptr;
};

}  // namespace velmora
