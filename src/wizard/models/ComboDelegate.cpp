/*
 * Supplies a combo-box editor filled from the cell's kChoicesRole list and writes the chosen text
 * back to the model under the edit role.
 */
#include "wizard/models/ComboDelegate.h"

#include <QComboBox>

#include "wizard/models/GridRoles.h"

namespace velmora {

QWidget* TComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  auto* combo = new QComboBox(parent);
  combo->setEditable(Editable_);
  // An empty first entry lets the person clear the cell; a non-editable combo whose current text
  // is not found stays on this entry.
  combo->addItem(QString());
  combo->addItems(index.data(kChoicesRole).toStringList());
  return combo;
}

void TComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = static_cast<QComboBox*>(editor);
  QString text = index.data(Qt::EditRole).toString();
  int at = combo->findText(text);
  if (at >= 0)
    combo->setCurrentIndex(at);
  else if (Editable_)
    combo->setEditText(text);
}

void TComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

}  // namespace velmora
