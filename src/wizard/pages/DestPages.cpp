/*
 * Builds the widget trees of three destination pages. The single-table page has schema, table,
 * load type and update key, plus a column-map grid. The schema page has a table list and an
 * import-type choice, and the item-map page has its table grid. Each control is created with an
 * object name passed to a TWizardDlg helper, and the dialogs hold no logic of their own.
 */
#include "wizard/pages/DestPages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

TSetTableDlg::TSetTableDlg(QWidget* parent) : TWizardDlg("SetTableDlg", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  form->addWidget(Label("lblDestSchema", QStringLiteral("Schema")), 0, 0);
  form->addWidget(Combo("cbbDestSchema", true), 0, 1);
  form->addWidget(Label("lblDestTable", QStringLiteral("Table")), 1, 0);
  form->addWidget(Combo("cbbDestTable", true), 1, 1);
  auto* tableButtons = new QHBoxLayout;
  QPushButton* create = Button("btnNewTable", QStringLiteral("Create New Table..."));
  create->setToolTip(QStringLiteral("Create New Table"));
  QPushButton* refresh = Button("btnRefreshTables", QStringLiteral("Refresh Tables"));
  refresh->setToolTip(QStringLiteral("Refresh Tables"));
  tableButtons->addWidget(create);
  tableButtons->addWidget(refresh);
  // The create and refresh buttons sit in column 2, beside the table combo.
  form->addLayout(tableButtons, 1, 2);
  form->addWidget(Label("lblLoadType", QStringLiteral("Load Type")), 2, 0);
  form->addWidget(Combo("cbbLoadType", false), 2, 1);
  form->addWidget(Label("lblUpdateKey", QStringLiteral("Update Key")), 3, 0);
  form->addWidget(Combo("cbbUpdateKey", true), 3, 1);
  // Only the combo column widens with the dialog; labels and buttons keep their size.
  form->setColumnStretch(1, 1);
  layout->addLayout(form);
  auto* map = new QGroupBox(QStringLiteral("Columns Map"), this);
  map->setObjectName(QStringLiteral("grpColumnsMap"));
  auto* mapLayout = new QVBoxLayout(map);
  auto* grid = Grid("grdFields");
  // The grid, and below it the two buttons, get the group box as parent so they sit inside it.
  grid->setParent(map);
  mapLayout->addWidget(grid, 1);
  auto* buttons = new QHBoxLayout;
  QPushButton* all = Button("btnSelectAll", QStringLiteral("Select All"));
  QPushButton* none = Button("btnSelectNone", QStringLiteral("Select None"));
  all->setParent(map);
  none->setParent(map);
  buttons->addWidget(all);
  buttons->addWidget(none);
  buttons->addStretch();
  mapLayout->addLayout(buttons);
  // The stretch factor of 1 gives the map group the height the form rows leave over.
  layout->addWidget(map, 1);
}

TSelectDestDBSchemaDlg::TSelectDestDBSchemaDlg(QWidget* parent) : TWizardDlg("SelectDestDBSchemaDlg", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(Label("lblDestSchema", QStringLiteral("Schema")));
  row->addWidget(Combo("cbbDestSchema", true), 1);
  layout->addLayout(row);
  layout->addWidget(Grid("grdTableList"), 1);
  auto* group = new QGroupBox(QStringLiteral("Import Type"), this);
  group->setObjectName(QStringLiteral("rgConvertType"));
  auto* radios = new QHBoxLayout(group);
  for (const char* t : {"Replace", "Append", "Struct Only"}) {
    auto* r = new QRadioButton(QString::fromLatin1(t), group);
    // Names come from the titles without spaces: rbReplace, rbAppend and rbStructOnly.
    r->setObjectName(QStringLiteral("rb") + QString::fromLatin1(t).remove(QLatin1Char(' ')));
    radios->addWidget(r);
  }
  layout->addWidget(group);
}

TItemMapDlg::TItemMapDlg(QWidget* parent) : TWizardDlg("ItemMapDlg", parent) {
  auto* layout = new QVBoxLayout(this);
  // The grid takes all spare height; the select buttons stay at the bottom left, pushed there by
  // the stretch.
  layout->addWidget(Grid("grdTables"), 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button("btnSelectAll", QStringLiteral("Select All")));
  buttons->addWidget(Button("btnSelectNone", QStringLiteral("Select None")));
  buttons->addStretch();
  layout->addLayout(buttons);
}

}  // namespace velmora
