#pragma once
//! The data grid of the SQL window and the data viewer: record numbers in
//! the row titles (their column widens as the numbers grow and never
//! shrinks), and four selection modes that decide what Copy takes:
//! a column (title click), a row (row-title click), a cell (cell click) or
//! everything (the top-left corner). GUI thread only.

#include <QString>
#include <QTableView>
#include <functional>

namespace velmora {

class TQueryResultModel;

//! What the grid's selection is for Copy.
class TDBGridSelectOptions {
 public:
  enum TMode { smNone = 0, smColumn = 1, smRow = 2, smCell = 3, smAll = 4 };
  TMode Mode = smNone;
  int Column = -1;
  int Row = -1;
};

class TPanDBGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TPanDBGrid(QWidget* parent = nullptr);

  void SetResultModel(TQueryResultModel* model);
  TQueryResultModel* ResultModel() const { return Model_; }
  TDBGridSelectOptions& SelectOptions() { return Options_; }
  //! Puts the selection's text on the clipboard: column and all modes read
  //! the remaining rows first (on the worker); then done gets the text.
  void CopySelection(std::function<void(const QString& text)> done = {});
  //! The text Copy takes for a mode, with the current record (0-based). Pure.
  static QString CopyText(const TQueryResultModel& model, const TDBGridSelectOptions& options, int currentRow);
  //! Columns wider than max pixels are narrowed to max.
  void NarrowColumns(int max = 200);
  //! The width kept for the record numbers' column.
  int IndicatorWidth() const { return IndicatorWidth_; }

  void SelectColumnMode(int column);
  void SelectRowMode(int row);
  void SelectCellMode(int row, int column);
  void SelectAllMode();

 private:
  TQueryResultModel* Model_ = nullptr;
  TDBGridSelectOptions Options_;
  int IndicatorWidth_ = 30;
  void GrowIndicator();
};

}  // namespace velmora
