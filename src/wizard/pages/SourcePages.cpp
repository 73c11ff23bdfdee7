/*
 * Lays out the first page of each wizard: one source table with a ten-row data grid, a free SQL
 * query with the same grid, or the table list of one schema with Select All and Select None. Each
 * page only places named controls through the TWizardDlg builders and adds no behaviour. Filling
 * the combos and grids and reacting to the buttons is left to the code that finds these controls
 * by name.
 */
#include "wizard/pages/SourcePages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velmora {

TOpenTableDlg::TOpenTableDlg(QWidget* parent) : TWizardDlg("OpenTableDlg", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  form->addWidget(Label("lblSourceSchema", QStringLiteral("Schema")), 0, 0);
  // The editable combos use the NoInsert policy set by Combo, so a typed schema or table name
  // never becomes a new list item.
  form->addWidget(Combo("cbbSourceSchema", true), 0, 1);
  form->addWidget(Check("chkShowViews", QStringLiteral("Show Views")), 0, 2);
  form->addWidget(Label("lblSourceTable", QStringLiteral("Table")), 1, 0);
  form->addWidget(Combo("cbbSourceTable", true), 1, 1);
  form->addWidget(Button("btnShowSourceTableData", QStringLiteral("Show Data")), 1, 2);
  // Column 1 stretches, so the schema and table combos take the spare width while the check box
  // and button keep their natural size.
  form->setColumnStretch(1, 1);
  layout->addLayout(form);
  layout->addWidget(Label("lblMaxShow", QStringLiteral("Max show 10 records in this grid")));
  // Stretch factor 1 lets the data grid take all the height left below the form and the label.
  layout->addWidget(Grid("grdData"), 1);
}

TOpenQueryDlg::TOpenQueryDlg(QWidget* parent) : TWizardDlg("OpenQueryDlg", parent) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label("lblSql", QStringLiteral("SQL query on the source database")));
  auto* sql = new QPlainTextEdit(this);
  sql->setObjectName(QStringLiteral("edtSql"));
  // The SQL editor and the data grid below both have stretch factor 1, so they share the spare
  // height equally.
  layout->addWidget(sql, 1);
  auto* buttons = new QHBoxLayout;
  // This button's object name is "btnGetFields" while its caption reads "Show Data"; code that
  // finds it by name must use the former.
  buttons->addWidget(Button("btnGetFields", QStringLiteral("Show Data")));
  buttons->addWidget(Button("btnRun", QStringLiteral("Run in SQL Window")));
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addWidget(Label("lblMaxShow", QStringLiteral("Max show 10 records in this grid")));
  layout->addWidget(Grid("grdData"), 1);
}

TSelectSourceDBSchemaDlg::TSelectSourceDBSchemaDlg(QWidget* parent) : TWizardDlg("SelectSourceDBSchemaDlg", parent) {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(Label("lblSourceSchema", QStringLiteral("Schema")));
  row->addWidget(Combo("cbbSourceSchema", true), 1);
  row->addWidget(Check("chkShowViews", QStringLiteral("Show Views")));
  layout->addLayout(row);
  // The schema combo and the Show Views check use the same object names as on TOpenTableDlg, so
  // the same name lookup works on either page.
  layout->addWidget(Grid("grdTableList"), 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button("btnSelectAll", QStringLiteral("Select All")));
  buttons->addWidget(Button("btnSelectNone", QStringLiteral("Select None")));
  buttons->addStretch();
  layout->addLayout(buttons);
}

}  // namespace velmora
