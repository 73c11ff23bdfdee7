/*
 * Builds the modal "Map Fields" dialog: a table view over the dialog's own TFieldMapModel, with a
 * combo-box delegate on the destination and date-format columns and a button row below it.
 * SetMapper loads the format choices first and the mapping rows second, then decides which columns
 * are visible. The Select All and Select None buttons act on the model directly. accept() asks the
 * mapper to check itself and closes only when no problem comes back.
 */
#include "wizard/pages/MapFieldsDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "dbaccess/dialogs/Prompter.h"
#include "wizard/models/ComboDelegate.h"

namespace velmora {

TMapFieldsDlg::TMapFieldsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MapFieldsDlg"));
  setWindowTitle(QStringLiteral("Map Fields"));
  resize(640, 420);
  auto* layout = new QVBoxLayout(this);
  grdFields_ = new QTableView(this);
  grdFields_->setObjectName(QStringLiteral("grdFields"));
  Grid_.SetTitles({"Include", "Source Field", "Destination Field", "Date Format", "NULLIF"});
  grdFields_->setModel(&Grid_);
  // The delegates are parented to the view, so Qt deletes them along with it;
  // setItemDelegateForColumn itself does not take ownership.
  grdFields_->setItemDelegateForColumn(TFieldMapModel::colTarget, new TComboDelegate(false, grdFields_));
  grdFields_->setItemDelegateForColumn(TFieldMapModel::colFormat, new TComboDelegate(true, grdFields_));
  grdFields_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(grdFields_);
  auto* buttons = new QHBoxLayout;
  auto* all = new QPushButton(QStringLiteral("Select All"), this);
  all->setObjectName(QStringLiteral("btnSelectAll"));
  auto* none = new QPushButton(QStringLiteral("Select None"), this);
  none->setObjectName(QStringLiteral("btnSelectNone"));
  buttons->addWidget(all);
  buttons->addWidget(none);
  buttons->addStretch();
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
  box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(box);
  layout->addLayout(buttons);
  // Both buttons pass one flag to the model's SetAll, so the change reaches every row at once
  // rather than only the selected ones.
  connect(all, &QPushButton::clicked, this, [this] { Grid_.SetAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { Grid_.SetAll(false); });
  connect(box, &QDialogButtonBox::accepted, this, &TMapFieldsDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &TMapFieldsDlg::reject);
}

void TMapFieldsDlg::SetMapper(TFieldMapper mapper, std::vector<std::string> formats) {
  Grid_.SetFormatChoices(std::move(formats));
  Grid_.SetMapper(std::move(mapper));
  // The Date Format column is shown only when at least one format choice was passed in; NULLIF is
  // hidden on every call, whatever the mapper holds.
  grdFields_->setColumnHidden(TFieldMapModel::colFormat, Grid_.FormatChoices().empty());
  grdFields_->setColumnHidden(TFieldMapModel::colNullIf, true);
}

void TMapFieldsDlg::accept() {
  // A returned problem keeps the dialog open, because QDialog::accept is never reached. A
  // non-negative Row selects the offending row before the warning appears; a negative Row marks a
  // problem with the whole map, so only the message is shown.
  if (auto problem = Grid_.Mapper().Check(true)) {
    if (problem->Row >= 0) grdFields_->selectRow(problem->Row);
    Prompter().Warning(this, AppTitle(), QString::fromStdString(problem->Message));
    return;
  }
  QDialog::accept();
}

}  // namespace velmora
