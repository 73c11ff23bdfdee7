#pragma once
//! The rows of a data sample as a read-only grid: a first column of row
//! numbers, then one column per source column titled with its name (or the
//! target column it is mapped to, on the summary's preview). A sample
//! without rows still shows one empty row under the titles.

#include <QAbstractTableModel>
#include <string>
#include <vector>

namespace velmora {

class TSampleGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetSample(const std::vector<std::string>& titles, const std::vector<std::vector<std::string>>& rows);
  void Clear() { SetSample({}, {}); }
  const std::vector<std::string>& Titles() const { return Titles_; }
  //! Data rows held (not counting the empty row shown for none).
  int SampleRowCount() const { return static_cast<int>(Rows_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<std::string> Titles_;
  std::vector<std::vector<std::string>> Rows_;
};

}  // namespace velmora
