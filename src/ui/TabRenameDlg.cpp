/*
 * Builds the rename dialog: a label with the current tab name, a line edit filled with the same
 * name, and OK and Cancel buttons wired to accept and reject. After the dialog is accepted, the
 * caller reads NewName, which returns the edit's text exactly as typed, without trimming.
 */
#include "ui/TabRenameDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TTabRenameDlg::TTabRenameDlg(const QString& current, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TabRenameDlg"));
  setWindowTitle(QStringLiteral("Rename Tab Name"));
  auto* form = new QFormLayout;
  auto* currentLabel = new QLabel(current, this);
  currentLabel->setObjectName(QStringLiteral("lblCurrentName"));
  form->addRow(QStringLiteral("Current Tab name: "), currentLabel);
  Edit_ = new QLineEdit(current, this);
  Edit_->setObjectName(QStringLiteral("edtNewName"));
  Edit_->setMinimumWidth(260);
  form->addRow(QStringLiteral("New Tab name: "), Edit_);
  auto* buttons = new QDialogButtonBox(this);
  // OK is the default button, so Enter in the line edit accepts the dialog.
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* box = new QVBoxLayout(this);
  box->addLayout(form);
  box->addWidget(buttons);
  // Selecting the whole prefilled name lets the first keystroke replace it.
  Edit_->selectAll();
}

QString TTabRenameDlg::NewName() const { return Edit_->text(); }

}  // namespace velmora
