/*
 * A table view over a TQueryResultModel that records which of four selection modes the last click
 * chose and copies text according to that mode. Column-title, row-title, cell and corner clicks
 * each set Options_; CopySelection passes Options_ to CopyText, first asking the model to fetch
 * every row for column and whole-grid copies. Setting a model or resetting it clears the mode, and
 * inserted rows can widen the record-number column.
 */
#include "ui/PanDBGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>

#include "ui/QueryResultModel.h"

namespace velmora {

TPanDBGrid::TPanDBGrid(QWidget* parent) : QTableView(parent) {
  setObjectName(QStringLiteral("SqlGrid"));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // Each row is the font's height plus 6 pixels.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  verticalHeader()->setMinimumWidth(IndicatorWidth_);
  horizontalHeader()->setSectionsClickable(true);
  verticalHeader()->setSectionsClickable(true);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TPanDBGrid::SelectColumnMode);
  connect(verticalHeader(), &QHeaderView::sectionClicked, this, &TPanDBGrid::SelectRowMode);
  connect(this, &QTableView::clicked, this,
          [this](const QModelIndex& index) { SelectCellMode(index.row(), index.column()); });
  // The top-left corner selects everything.
  if (auto* corner = findChild<QAbstractButton*>()) connect(corner, &QAbstractButton::clicked, this, &TPanDBGrid::SelectAllMode);
}

// The mode is cleared, so Copy does nothing on a new result until the next click.
void TPanDBGrid::SetResultModel(TQueryResultModel* model) {
  Model_ = model;
  setModel(model);
  Options_ = {};
  connect(model, &QAbstractItemModel::rowsInserted, this, &TPanDBGrid::GrowIndicator);
  // After a reset the old coordinates may no longer exist, so the mode is cleared and the width is
  // checked against the new row count.
  connect(model, &QAbstractItemModel::modelReset, this, [this]() {
    Options_ = {};
    GrowIndicator();
  });
}

void TPanDBGrid::GrowIndicator() {
  if (!Model_) return;
  // Worked example: 1234 rows give 4 digits; with a '9' 7 pixels wide that is 4*7+11 = 39 > 30, so
  // the column grows to 39 and stays there even if the row count falls.
  const int digits = QString::number(Model_->rowCount()).size();
  const int needed = digits * fontMetrics().horizontalAdvance(QLatin1Char('9')) + 11;
  if (needed > IndicatorWidth_) {
    IndicatorWidth_ = needed;
    verticalHeader()->setMinimumWidth(IndicatorWidth_);
  }
}

void TPanDBGrid::NarrowColumns(int max) {
  if (!Model_) return;
  resizeColumnsToContents();
  for (int c = 0; c < Model_->columnCount(); ++c)
    if (columnWidth(c) > max) setColumnWidth(c, max);
}

void TPanDBGrid::SelectColumnMode(int column) {
  Options_.Mode = TDBGridSelectOptions::smColumn;
  Options_.Column = column;
  Options_.Row = -1;
  selectColumn(column);
}

void TPanDBGrid::SelectRowMode(int row) {
  Options_.Mode = TDBGridSelectOptions::smRow;
  // Row mode copies the current record, not Row, so the setCurrentIndex below is what decides the
  // row that is copied.
  Options_.Row = row + 1;
  Options_.Column = -1;
  // The current column is kept; it becomes 0 when there is none (-1).
  setCurrentIndex(model()->index(row, qMax(0, currentIndex().column())));
  selectRow(row);
}

void TPanDBGrid::SelectCellMode(int row, int column) {
  Options_.Mode = TDBGridSelectOptions::smCell;
  Options_.Column = column;
  Options_.Row = row;
  setCurrentIndex(model()->index(row, column));
}

void TPanDBGrid::SelectAllMode() {
  // A second click on the corner changes nothing.
  if (Options_.Mode == TDBGridSelectOptions::smAll) return;
  Options_.Mode = TDBGridSelectOptions::smAll;
  Options_.Row = -1;
  Options_.Column = -1;
  selectAll();
}

QString TPanDBGrid::CopyText(const TQueryResultModel& model, const TDBGridSelectOptions& options, int currentRow) {
  const int rows = model.rowCount();
  const int columns = model.columnCount();
  // A negative or out-of-range current row falls back to 0: with no current cell (-1), row mode
  // copies the first record.
  if (rows == 0 || currentRow < 0 || currentRow >= rows) currentRow = 0;
  if (rows == 0) return {};
  // Lines end in CRLF and fields are joined by tabs; column and all modes end every line,
  // including the last, with CRLF.
  const QString eol = QStringLiteral("\r\n");
  QString text;
  switch (options.Mode) {
    case TDBGridSelectOptions::smColumn:
      if (options.Column < 0 || options.Column >= columns) return {};
      text = model.ColumnTitle(options.Column) + eol;
      for (int r = 0; r < rows; ++r) text += model.CellText(r, options.Column) + eol;
      return text;
    case TDBGridSelectOptions::smRow: {
      QStringList values;
      // Row mode gives a single tab-joined line with no line end.
      for (int c = 0; c < columns; ++c) values << model.CellText(currentRow, c);
      return values.join(u'\t');
    }
    case TDBGridSelectOptions::smCell:
      if (options.Column < 0 || options.Column >= columns) return {};
      return model.CellText(currentRow, options.Column);
    case TDBGridSelectOptions::smAll: {
      QStringList titles;
      for (int c = 0; c < columns; ++c) titles << model.ColumnTitle(c);
      text = titles.join(u'\t') + eol;
      for (int r = 0; r < rows; ++r) {
        QStringList values;
        for (int c = 0; c < columns; ++c) values << model.CellText(r, c);
        text += values.join(u'\t') + eol;
      }
      return text;
    }
    case TDBGridSelectOptions::smNone:
      break;
  }
  return {};
}

void TPanDBGrid::CopySelection(std::function<void(const QString&)> done) {
  // Nothing happens until a click has chosen a mode.
  if (!Model_ || Options_.Mode == TDBGridSelectOptions::smNone) return;
  auto finish = [this, done]() {
    const QString text = CopyText(*Model_, Options_, currentIndex().row());
    // The clipboard is left alone when there are no rows, but done is still called with the empty
    // text.
    if (Model_->rowCount() > 0) QApplication::clipboard()->setText(text);
    if (done) done(text);
  };
  const bool whole = Options_.Mode == TDBGridSelectOptions::smColumn || Options_.Mode == TDBGridSelectOptions::smAll;
  // Row and cell modes copy from the rows already loaded, so they finish at once.
  if (!whole) return finish();
  setCursor(Qt::BusyCursor);
  // The fetch's error text is ignored: the copy goes ahead with whatever rows arrived.
  Model_->FetchAll([this, finish](const QString&) {
    unsetCursor();
    finish();
  });
}

}  // namespace velmora
