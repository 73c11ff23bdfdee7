#pragma once
//! Edits a grid cell with a drop-down list of the choices its model gives
//! under kChoicesRole (the target columns, the formats, the target tables).

#include <QStyledItemDelegate>

namespace velmora {

class TComboDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  //! editable: the person may also type a text that is not in the list.
  explicit TComboDelegate(bool editable, QObject* parent = nullptr)
      : QStyledItemDelegate(parent), Editable_(editable) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  bool Editable_;
};

}  // namespace velmora
