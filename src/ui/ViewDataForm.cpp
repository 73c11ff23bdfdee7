/*
 * Shows one statement's result in a read-only grid. Load clears the model, then runs the statement
 * on a worker, fetching the first 50 rows and, if the dictionary allows it, a record count. The
 * completion callback hands the rows and runner to the model and fills the count label. The
 * destructor deletes the model before waiting on a worker the form owns.
 */
#include "ui/ViewDataForm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/StatementRunner.h"
#include "dbaccess/dialogs/DBWorker.h"
#include "dbaccess/dialogs/Prompter.h"
#include "ui/PanDBGrid.h"
#include "ui/QueryResultModel.h"

namespace velmora {

TViewDataForm::TViewDataForm(TDBObjectFactory& factory, TDBWorker* worker, QWidget* parent)
    : QDialog(parent), Factory_(&factory), Worker_(worker) {
  setObjectName(QStringLiteral("ViewDataForm"));
  setWindowTitle(QStringLiteral("View Data"));
  // With a null worker the form makes and owns its own, so Worker_ is never null after
  // construction.
  if (!Worker_) {
    OwnWorker_ = std::make_unique<TDBWorker>();
    Worker_ = OwnWorker_.get();
  }
  Grid_ = new TPanDBGrid(this);
  Grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Model_ = new TQueryResultModel(*Worker_, this);
  Grid_->SetResultModel(Model_);
  LblCount_ = new QLabel(this);
  LblCount_->setObjectName(QStringLiteral("lblCount"));
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(LblCount_, 1);
  bottom->addWidget(buttons);
  auto* box = new QVBoxLayout(this);
  box->addWidget(Grid_, 1);
  box->addLayout(bottom);
  resize(720, 440);
}

TViewDataForm::~TViewDataForm() {
  delete Model_;  // frees the statement on the worker before it goes
  Model_ = nullptr;
  // Only an owned worker is waited on; a borrowed one stays the caller's to manage.
  if (OwnWorker_) OwnWorker_->WaitIdle();
}

QString TViewDataForm::CountText() const { return LblCount_->text(); }

void TViewDataForm::Load(const QString& sql) {
  Model_->Clear();
  LblCount_->clear();
  // Loading_ stays true until the completion callback runs, whether or not there was an error.
  Loading_ = true;
  // The work lambda captures the factory pointer and a copy of the text rather than this. Its
  // results reach the callback through shared pointers that both lambdas hold.
  TDBObjectFactory* factory = Factory_;
  const std::string text = sql.toStdString();
  auto runner = std::make_shared<TStatementRunner>(factory->GetConnection());
  runner->SetBlockRows(50);
  auto rows = std::make_shared<std::vector<TResultRow>>();
  // A value of -1 means no count was taken, and the label is set only for a count of 0 or more.
  auto count = std::make_shared<long long>(-1);
  Worker_->Run(
      this,
      [factory, runner, rows, count, text]() {
        const bool counting = factory->GetDictionary().CanUseRecordCount(text);
        if (!runner->Run(text)) throw std::runtime_error("The statement returned no result set");
        runner->Fetch(50, *rows);
        if (counting) {
          TDBQuery q(factory->GetConnection());
          q.SetSQL(text);
          *count = q.CountRecords();
        }
      },
      [this, runner, rows, count](const QString& error) {
        Loading_ = false;
        if (!error.isEmpty()) {
          Prompter().Error(this, AppTitle(), error);
        } else {
          Model_->SetResult(runner, std::move(*rows));
          Grid_->NarrowColumns(200);
          if (*count >= 0) LblCount_->setText(QString::number(*count) + QStringLiteral(" Records"));
        }
        emit Loaded(error);
      });
}

bool TViewDataForm::ShowData(const QString& sql) {
  Load(sql);
  exec();
  return true;
}

}  // namespace velmora
