/*
 * Gives every wizard page its object name and supplies the small builders the pages use. Each
 * builder creates one control with the page as its parent, so Qt frees it together with the page.
 * It then sets the control's object name from a Latin-1 C string and returns the control for the
 * caller to place in a layout.
 */
#include "wizard/pages/WizardDlg.h"

#include <QHeaderView>

namespace velmora {

TWizardDlg::TWizardDlg(const char* objectName, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(objectName));
}

QLabel* TWizardDlg::Label(const char* name, const QString& text) {
  auto* l = new QLabel(text, this);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

QComboBox* TWizardDlg::Combo(const char* name, bool editable) {
  auto* c = new QComboBox(this);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(editable);
  // NoInsert stops an editable combo from adding the typed text as a new item when Enter is
  // pressed.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMinimumWidth(220);
  return c;
}

QPushButton* TWizardDlg::Button(const char* name, const QString& text) {
  auto* b = new QPushButton(text, this);
  b->setObjectName(QString::fromLatin1(name));
  // With autoDefault off, a focused button does not become the default button that Enter presses
  // when the page sits inside a dialog.
  b->setAutoDefault(false);
  return b;
}

QCheckBox* TWizardDlg::Check(const char* name, const QString& text) {
  auto* c = new QCheckBox(text, this);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

QTableView* TWizardDlg::Grid(const char* name) {
  auto* g = new QTableView(this);
  g->setObjectName(QString::fromLatin1(name));
  // Clicks select whole rows. The row-number header is hidden, so the grid shows only the data
  // columns.
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->verticalHeader()->hide();
  // Columns as wide as their titles and values (names of any length show
  // whole), within reason; the last takes the rest of the width.
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  g->horizontalHeader()->setMaximumSectionSize(320);
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

}  // namespace velmora
