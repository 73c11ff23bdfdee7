/*
 * Registers a page part's controls and turns their Qt change signals into one OnChange callback.
 * Each Watch overload records an "<objectName>.<event>" key and connects the control's signal to
 * NotifyChange. NotifyChange drops the event while the suspend counter is above zero.
 */
#include "wizard/DataConvertView.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace velmora {

void TDataConvertView::Register(QObject* control, const char* event) {
  // For example, a combo named cbTable gives "cbTable.OnChange".
  Keys_.push_back(control->objectName().toStdString() + "." + event);
}

void TDataConvertView::Watch(QComboBox* combo) {
  if (!combo) return;
  Register(combo, "OnChange");
  // The combo is the connection's context object, so Qt drops the connection when the combo is
  // destroyed.
  QObject::connect(combo, &QComboBox::currentTextChanged, combo, [this, combo] { NotifyChange(combo); });
}

void TDataConvertView::Watch(QLineEdit* edit) {
  if (!edit) return;
  Register(edit, "OnChange");
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this, edit] { NotifyChange(edit); });
}

void TDataConvertView::Watch(QAbstractButton* button) {
  if (!button) return;
  Register(button, "OnClick");
  QObject::connect(button, &QAbstractButton::clicked, button, [this, button] { NotifyChange(button); });
}

void TDataConvertView::Watch(QSpinBox* spin) {
  if (!spin) return;
  Register(spin, "OnChange");
  QObject::connect(spin, &QSpinBox::valueChanged, spin, [this, spin] { NotifyChange(spin); });
}

void TDataConvertView::Watch(QAbstractItemModel* model, QObject* control) {
  if (!model) return;
  // When a control is given, the key and the reported sender are that control instead of the
  // model.
  Register(control ? control : model, "OnChange");
  QObject* sender = control ? control : model;
  QObject::connect(model, &QAbstractItemModel::dataChanged, sender, [this, sender] { NotifyChange(sender); });
}

void TDataConvertView::NotifyChange(QObject* sender) {
  // Nothing is called while events are suspended or no callback is set.
  if (Suspended_ > 0 || !OnChange) return;
  OnChange(sender);
}

}  // namespace velmora
