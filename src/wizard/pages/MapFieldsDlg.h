#pragma once
//! "Map Fields": the column map of one table pair of the tables-to-tables
//! wizard: "Include", "Source Field", "Destination Field", "Date Format"
//! (and a hidden NULLIF), "Select All", "Select None", "OK", "Cancel".

#include <QDialog>
#include <QPushButton>
#include <QTableView>

#include "wizard/models/FieldMapModel.h"

namespace velmora {

class TMapFieldsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TMapFieldsDlg(QWidget* parent = nullptr);
  //! The rows to edit (the dialog keeps a copy).
  void SetMapper(TFieldMapper mapper, std::vector<std::string> formats);
  TFieldMapModel& Grid() { return Grid_; }
  //! "OK": the mapping is checked first; a refused one keeps the dialog open.
  void accept() override;

 private:
  TFieldMapModel Grid_;
  QTableView* grdFields_;
};

}  // namespace velmora
