#pragma once
//! "View Data": the rows of one statement in a read-only grid with the
//! record count ("N Records"), read in blocks of 50 on a worker. The wizard's
//! field-map pages show a table's data with it. GUI thread only.

#include <QDialog>
#include <memory>

class QLabel;

namespace velmora {

class TDBObjectFactory;
class TDBWorker;
class TPanDBGrid;
class TQueryResultModel;

class TViewDataForm : public QDialog {
  Q_OBJECT
 public:
  //! worker (not owned) runs the statement; null: the form's own.
  TViewDataForm(TDBObjectFactory& factory, TDBWorker* worker, QWidget* parent = nullptr);
  ~TViewDataForm() override;
  //! Runs the statement (the count is left out when counting fails).
  void Load(const QString& sql);
  //! Load, then show the form modally; true.
  bool ShowData(const QString& sql);
  //! The count text ("12 Records", or empty) and the grid.
  QString CountText() const;
  TPanDBGrid& Grid() const { return *Grid_; }
  bool Loading() const { return Loading_; }

 signals:
  void Loaded(const QString& error);

 private:
  TDBObjectFactory* Factory_;
  TDBWorker* Worker_;
  std::unique_ptr<TDBWorker> OwnWorker_;
  TPanDBGrid* Grid_;
  TQueryResultModel* Model_;
  QLabel* LblCount_;
  bool Loading_ = false;
};

}  // namespace velmora
