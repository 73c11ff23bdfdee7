#pragma once
//! The column map as a grid ("grdFields" on the target page, and the grid of
//! "Map Fields"): one row per source column with "Include", "File Column",
//! "Table Field" (a choice of the target columns), "Date/Number Format" and
//! "NULLIF". The rows are a TFieldMapper's, so matching and the checks made
//! before a mapping is accepted are the core's.

#include <QAbstractTableModel>
#include <functional>
#include <string>
#include <vector>

#include "session/FieldMapper.h"

namespace velmora {

class TFieldMapModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColumn { colInclude = 0, colSource, colTarget, colFormat, colNullIf, colCount };
  //! Proposes a format for row's source column going into target ("" none).
  using TProposer = std::function<std::string(int row, const std::string& target)>;

  using QAbstractTableModel::QAbstractTableModel;

  void SetMapper(TFieldMapper mapper);
  const TFieldMapper& Mapper() const { return Mapper_; }
  void SetFormatChoices(std::vector<std::string> formats) { Formats_ = std::move(formats); }
  const std::vector<std::string>& FormatChoices() const { return Formats_; }
  //! The column titles ("Map Fields" titles its columns otherwise).
  void SetTitles(std::vector<std::string> titles) { Titles_ = std::move(titles); }
  //! Called whenever a person picks a target column in a row.
  TProposer Proposer;

  //! Ticks or unticks every row.
  void SetAll(bool included);
  //! The row's target as a person would pick it (the format is proposed again).
  void SetTarget(int row, const std::string& target);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TFieldMapper Mapper_;
  std::vector<std::string> Formats_;
  std::vector<std::string> Titles_ = {"Include", "File Column", "Table Field", "Date/Number Format", "NULLIF"};
};

}  // namespace velmora
