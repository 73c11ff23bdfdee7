#pragma once
//! The column map of the single-table target page ("grdFields", "Select
//! All", "Select None"): one row per source column, matched automatically
//! when the source or the target table changes, edited by the person,
//! checked before the page is left, and saved as the source's chosen
//! columns and the destination's column entries.
//!
//! Also the pieces the "Map Fields" dialog of the tables-to-tables wizard
//! shares: the format proposal from the source's sample rows and automatic
//! matching.

#include <QPushButton>
#include <QTableView>
#include <memory>

#include "schema/DateFormatParserIntf.h"
#include "session/FieldMapper.h"
#include "session/models/DestSetOptions.h"
#include "session/models/SourceSetOptions.h"
#include "session/models/TableDestOptions.h"
#include "wizard/DataConvertController.h"
#include "wizard/models/FieldMapModel.h"

namespace velmora {

class TFieldMapUIPackage : public TPartUIPackage {
 public:
  QTableView* grdFields = nullptr;
  QPushButton* btnSelectAll = nullptr;
  QPushButton* btnSelectNone = nullptr;
  void BindControls(QWidget* owner) override;
};

//! Proposes date formats for a target kind from sample values, and lists
//! the kind's formats. Owns its parser.
class TFormatAdvisor {
 public:
  //! The parser of the target kind (the global store's target factory).
  TFormatAdvisor();
  ~TFormatAdvisor();
  //! The detected format of column `column` of the rows, when the target
  //! column takes a format; empty when it takes none or nothing fits.
  std::string Propose(const TTableDestOptions& dest, const std::string& target, const TSampleRows& rows,
                      std::size_t column) const;
  std::vector<std::string> Choices() const;

 private:
  std::unique_ptr<TDateFormatParserIntf> Parser_;
};

//! Automatic matching of source to target columns (TFieldMapper::AutoMap)
//! with formats proposed from the sample. positionOnlyWhenNoneByName: the
//! fallback by position is kept only when no column matched by name, so that
//! a table that shares some names never gets the others paired by position
//! (which may pair a column with a target another row already has).
TFieldMapper AutoMapColumns(const std::vector<std::string>& sources, const std::vector<std::string>& targets,
                            const TSampleRows& sample, const TTableDestOptions* dest, const TFormatAdvisor* advisor,
                            bool positionOnlyWhenNoneByName);

//! The names of a target table's columns in table order.
std::vector<std::string> ColumnNames(const std::vector<TColumnInfo>& columns);

class TTableFieldMapController : public TDataConvertController {
 public:
  TTableFieldMapController();
  ~TTableFieldMapController() override;
  //! The item's source and destination (not owned); the controller works on
  //! their current item.
  void SetModels(TSourceSetOptions* sourceSet, TDestSetOptions* destSet);
  void CreateView() override;
  void SaveSessionOptions() override;
  void LoadSessionOptions() override;
  bool Validate() override;

  //! The source changed: rows from its columns, matched again.
  void SourceChanged();
  //! The target table changed: its columns, matched again.
  void DestChanged();

  TFieldMapModel& Grid() { return Grid_; }
  TFieldMapUIPackage& UI() { return UI_; }

 private:
  void AutoMap();
  void ShowFormatColumn();
  TSourceOptions* Source() const;
  TFieldMapUIPackage UI_;
  TFieldMapModel Grid_;
  TFormatAdvisor Advisor_;
  TSourceSetOptions* SourceSet_ = nullptr;
  TTableDestOptions* Dest_ = nullptr;
};

}  // namespace velmora
