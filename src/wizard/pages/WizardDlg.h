#pragma once
//! The base of every wizard page: a widget in the wizard's page stack,
//! named after its page class, with the step it shows as caption. Pages
//! hold layout only; their controls are named as the controllers find them.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

namespace velmora {

class TWizardDlg : public QWidget {
  Q_OBJECT
 public:
  TWizardDlg(const char* objectName, QWidget* parent = nullptr);
  //! The step this page shows (its caption in the wizard's title).
  QString StepName;

 protected:
  //! Small builders of named controls.
  QLabel* Label(const char* name, const QString& text);
  QComboBox* Combo(const char* name, bool editable);
  QPushButton* Button(const char* name, const QString& text);
  QCheckBox* Check(const char* name, const QString& text);
  QTableView* Grid(const char* name);
};

}  // namespace velmora
