/*
 * Hosts the create-table dialog: a head with table name, schema and type-mode combos over a stack
 * that switches between the columns/indexes tabs and a read-only SQL pane. The widgets write into
 * a TCreateTableForm, which owns the grid models, the checks and the statement building; the
 * dialog relays edits, shows problems and drives creation. The shown callers build it with a
 * kind's table creator and call SetDictionary before ShowTable or ProposeColumns. Three free
 * functions set the dialog up for the target page, an object tree's create, and a read-only
 * structure view, each running it modally.
 */
#include "wizard/CreateTableDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "base/DBGlobalStore.h"
#include "base/Exception.h"
#include "base/FieldTypes.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/dialogs/Prompter.h"
#include "schema/DestTableCreation.h"
#include "schema/TableCreator.h"
#include "session/models/QuerySourceOptions.h"
#include "session/models/TableSourceOptions.h"
#include "wizard/CatalogCall.h"
#include "wizard/WizardSupport.h"
#include "wizard/models/ComboDelegate.h"

namespace velmora {

TCreateTableDlg::TCreateTableDlg(TTableCreator& creator, QWidget* parent)
    : QDialog(parent), Creator_(creator), Form_(creator) {
  setObjectName(QStringLiteral("CreateTableDlg"));
  setWindowTitle(QStringLiteral("Create Table"));
  resize(760, 480);
  BuildLayout();
  // The model hands these choices out under kChoicesRole for the Data Type column, so setting them
  // after BuildLayout is enough.
  Form_.Columns.TypeChoices = creator.ColumnTypeChoices;
  // Columns the creator's kind cannot express are hidden, not removed, so TColumnsModel's column
  // numbers stay fixed.
  grdColumns_->setColumnHidden(TColumnsModel::colAutoInc, !creator.SupportsAutoIncrement());
  grdColumns_->setColumnHidden(TColumnsModel::colDefault, !creator.SupportsDefaultValue());
  grdColumns_->setColumnHidden(TColumnsModel::colNotNull, !creator.SupportsNotNull());
  // Tab 1 is the Indexes page, added second in BuildLayout.
  pgcMain_->setTabVisible(1, creator.SupportsIndexes());
  // Item 0 is "Auto Detect", the text ApplyTypeMode matches; the creator's modes follow, and
  // ShowTable and ProposeColumns return the combo to item 0.
  cbbFieldTypeMode_->addItem(QStringLiteral("Auto Detect"));
  for (const auto& m : creator.TypeModes) cbbFieldTypeMode_->addItem(QString::fromStdString(m));
}

TCreateTableDlg::~TCreateTableDlg() = default;

void TCreateTableDlg::BuildLayout() {
  auto* layout = new QVBoxLayout(this);
  auto* head = new QFormLayout;
  // Kept so SetDictionary can hide the schema row for kinds without schemas.
  Head_ = head;
  edtTableName_ = new QLineEdit(this);
  edtTableName_->setObjectName(QStringLiteral("edtTableName"));
  cbbSchema_ = new QComboBox(this);
  cbbSchema_->setObjectName(QStringLiteral("cbbSchema"));
  cbbSchema_->setEditable(true);
  cbbFieldTypeMode_ = new QComboBox(this);
  cbbFieldTypeMode_->setObjectName(QStringLiteral("cbbFieldTypeMode"));
  head->addRow(QStringLiteral("Table Name"), edtTableName_);
  head->addRow(QStringLiteral("Schema"), cbbSchema_);
  head->addRow(QStringLiteral("Field Type "), cbbFieldTypeMode_);
  layout->addLayout(head);

  // The stack holds the tabs and the SQL pane; the tabs are added first, so the form shows at
  // start and ToggleSqlView swaps between the two.
  pnlViews_ = new QStackedWidget(this);
  pgcMain_ = new QTabWidget(pnlViews_);
  pgcMain_->setObjectName(QStringLiteral("pgcMain"));
  // Builds one grid page; view is a reference, so grdColumns_ or grdIndexes_ is assigned here, and
  // indexes picks the button names and which model the buttons act on.
  auto makePage = [this](const char* grid, QTableView*& view, QAbstractItemModel* model, bool indexes) {
    auto* page = new QWidget(pgcMain_);
    auto* v = new QVBoxLayout(page);
    view = new QTableView(page);
    view->setObjectName(QString::fromLatin1(grid));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(view, 1);
    auto* buttons = new QHBoxLayout;
    auto* insert = new QPushButton(QStringLiteral("Insert Column"), page);
    insert->setObjectName(indexes ? QStringLiteral("btnInsertIndex") : QStringLiteral("btnInsertColumn"));
    auto* remove = new QPushButton(QStringLiteral("Delete Column"), page);
    remove->setObjectName(indexes ? QStringLiteral("btnDeleteIndex") : QStringLiteral("btnDeleteColumn"));
    for (QPushButton* b : {insert, remove}) {
      // Keeps Enter from being taken by these buttons; they also go to EditButtons_ so SetViewOnly
      // can hide them.
      b->setAutoDefault(false);
      EditButtons_.push_back(b);
    }
    buttons->addWidget(insert);
    buttons->addWidget(remove);
    buttons->addStretch();
    v->addLayout(buttons);
    connect(insert, &QPushButton::clicked, this, [this, indexes] {
      QTableView* grid = indexes ? grdIndexes_ : grdColumns_;
      // With no current cell the row is -1 and the model inserts at the top; otherwise the new row
      // lands right below the current one.
      int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
      if (indexes)
        Form_.Indexes.InsertAfter(row);
      else
        Form_.Columns.InsertAfter(row);
    });
    connect(remove, &QPushButton::clicked, this, [this, indexes] { Delete(indexes); });
    return page;
  };
  pgcMain_->addTab(makePage("grdColumns", grdColumns_, &Form_.Columns, false), QStringLiteral("Columns"));
  pgcMain_->addTab(makePage("grdIndexes", grdIndexes_, &Form_.Indexes, true), QStringLiteral("Indexes"));
  // Data Type cells in both grids edit through TComboDelegate, which each grid owns as its Qt
  // child.
  grdColumns_->setItemDelegateForColumn(TColumnsModel::colType, new TComboDelegate(true, grdColumns_));
  grdIndexes_->setItemDelegateForColumn(TIndexesModel::colType, new TComboDelegate(false, grdIndexes_));
  edtSql_ = new QPlainTextEdit(pnlViews_);
  edtSql_->setObjectName(QStringLiteral("edtSql"));
  edtSql_->setReadOnly(true);
  pnlViews_->addWidget(pgcMain_);
  pnlViews_->addWidget(edtSql_);
  layout->addWidget(pnlViews_, 1);

  auto* bottom = new QHBoxLayout;
  btnChangeView_ = new QPushButton(QStringLiteral("View SQL"), this);
  btnChangeView_->setObjectName(QStringLiteral("btnChangeView"));
  // Same as the grid buttons: Enter is not taken by this toggle.
  btnChangeView_->setAutoDefault(false);
  bottom->addWidget(btnChangeView_);
  bottom->addStretch();
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
  box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
  bottom->addWidget(box);
  layout->addLayout(bottom);
  // OK and Cancel go through the overridden accept and reject, so validation, creation and the
  // busy guard apply.
  connect(box, &QDialogButtonBox::accepted, this, &TCreateTableDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &TCreateTableDlg::reject);
  connect(btnChangeView_, &QPushButton::clicked, this, &TCreateTableDlg::ToggleSqlView);
  // activated fires only on a user's pick, so the setCurrentIndex(0) calls in ShowTable and
  // ProposeColumns do not rewrite the column types.
  connect(cbbFieldTypeMode_, &QComboBox::activated, this,
          [this](int) { Form_.ApplyTypeMode(cbbFieldTypeMode_->currentText().toStdString()); });
  // Table name and schema are mirrored into the form as they change, so ToggleSqlView builds from
  // the current text; accept reads both again anyway.
  connect(edtTableName_, &QLineEdit::textChanged, this,
          [this](const QString& t) { Form_.TableName = t.toStdString(); });
  connect(cbbSchema_, &QComboBox::currentTextChanged, this,
          [this](const QString& t) { Form_.Schema = t.toStdString(); });
}

// A null dictionary leaves the schema row and list untouched.
void TCreateTableDlg::SetDictionary(TDBDictionary* dictionary) {
  if (!dictionary) return;
  Head_->setRowVisible(cbbSchema_, dictionary->SupportsSchemas());
  // A schema set before wins; filling the combo would overwrite it.
  const std::string preset = Form_.Schema;
  std::vector<std::string> schemas;
  std::string schema;
  // The schema list and the current-or-default schema are fetched together inside one
  // RunCatalogCall.
  RunCatalogCall([&] {
    schemas = dictionary->GetSchemas();
    // The dictionary's current schema is preferred; an empty one falls back to its default schema.
    schema = dictionary->CurrentSchema.empty() ? dictionary->GetDefaultSchema() : dictionary->CurrentSchema;
  });
  FillCombo(cbbSchema_, schemas);
  if (!preset.empty()) schema = preset;
  // A schema missing from the list still shows, as the edit text of the editable combo.
  if (!SelectComboText(cbbSchema_, schema)) cbbSchema_->setEditText(QString::fromStdString(schema));
  // The form takes what the combo finally shows, whichever path set it.
  Form_.Schema = cbbSchema_->currentText().toStdString();
}

void TCreateTableDlg::ShowTable(const TTableInfo& info) {
  Form_.ShowTable(info);
  // Form_.ShowTable has already cleaned the name with the creator; setting the text also feeds it
  // back through textChanged.
  edtTableName_->setText(QString::fromStdString(Form_.TableName));
  if (!info.Schema.empty() && !SelectComboText(cbbSchema_, info.Schema))
    cbbSchema_->setEditText(QString::fromStdString(info.Schema));
  // An empty schema in info leaves the combo as it was; Form_.Schema is then empty until accept
  // reads the combo again.
  Form_.Schema = info.Schema.empty() ? Form_.Schema : info.Schema;
  // Back to "Auto Detect", since the columns now carry their proposed types.
  cbbFieldTypeMode_->setCurrentIndex(0);
}

void TCreateTableDlg::ProposeColumns(const TNameValueList& proposal) {
  Form_.ProposeColumns(proposal);
  cbbFieldTypeMode_->setCurrentIndex(0);
}

void TCreateTableDlg::SetTableName(const std::string& name) {
  // The name goes through the creator's cleaning before it shows; the textChanged connection then
  // stores it in the form.
  edtTableName_->setText(QString::fromStdString(Creator_.CleanTableName(name)));
}

void TCreateTableDlg::SetViewOnly(bool viewOnly) {
  ViewOnly_ = viewOnly;
  for (QPushButton* b : EditButtons_) b->setVisible(!viewOnly);
  // Read-only models refuse setData and drop the edit and check flags, so the grids cannot change
  // even through their delegates.
  Form_.Columns.ReadOnly = viewOnly;
  Form_.Indexes.ReadOnly = viewOnly;
  edtTableName_->setReadOnly(viewOnly);
  cbbSchema_->setEnabled(!viewOnly);
  cbbFieldTypeMode_->setEnabled(!viewOnly);
  setWindowTitle(viewOnly ? QStringLiteral("Table Struct") : QStringLiteral("Create Table"));
}

void TCreateTableDlg::Delete(bool indexes) {
  QTableView* grid = indexes ? grdIndexes_ : grdColumns_;
  // Nothing is removed without a current cell; the warning names the grid in question.
  if (!grid->currentIndex().isValid()) {
    Prompter().Warning(this, AppTitle(),
                       indexes ? QStringLiteral("Please select the INDEX you want to delete.")
                               : QStringLiteral("Please select the COLUMN you want to delete."));
    return;
  }
  if (indexes)
    Form_.Indexes.Remove(grid->currentIndex().row());
  else
    Form_.Columns.Remove(grid->currentIndex().row());
}

void TCreateTableDlg::ToggleSqlView() {
  if (pnlViews_->currentWidget() == edtSql_) {
    pnlViews_->setCurrentWidget(pgcMain_);
    btnChangeView_->setText(QStringLiteral("View SQL"));
    return;
  }
  // The SQL is rebuilt each time the pane is opened; a building error becomes the pane's text
  // instead of leaving this slot.
  try {
    edtSql_->setPlainText(QString::fromStdString(Form_.BuildSql()));
  } catch (const std::exception& e) {
    edtSql_->setPlainText(QString::fromStdString(e.what()));
  }
  pnlViews_->setCurrentWidget(edtSql_);
  btnChangeView_->setText(QStringLiteral("View Form"));
}

void TCreateTableDlg::ShowProblem(const TCreateTableForm::TProblem& p) {
  if (p.Row >= 0) {
    pgcMain_->setCurrentIndex(p.OnIndexes ? 1 : 0);
    QTableView* grid = p.OnIndexes ? grdIndexes_ : grdColumns_;
    // A problem with Column -1 still selects a cell, in column 0 of its row.
    grid->setCurrentIndex(grid->model()->index(p.Row, std::max(p.Column, 0)));
  } else if (p.Message == "No Field, Please add") {
    pgcMain_->setCurrentIndex(0);
  } else {
    edtTableName_->setFocus(Qt::OtherFocusReason);
  }
  Prompter().Warning(this, AppTitle(), QString::fromStdString(p.Message));
}

void TCreateTableDlg::accept() {
  if (ViewOnly_) {
    QDialog::accept();
    return;
  }
  // The widgets are read once more so the design holds exactly what is shown; an empty schema text
  // keeps the form's schema.
  Form_.TableName = edtTableName_->text().toStdString();
  if (!cbbSchema_->currentText().isEmpty()) Form_.Schema = cbbSchema_->currentText().toStdString();
  if (auto problem = Form_.Validate()) {
    ShowProblem(*problem);
    return;
  }
  // A second OK while creation runs is ignored; Creating_ also makes reject refuse to close.
  if (Creating_) return;
  bool created = false;
  std::string message;
  Creating_ = true;
  setEnabled(false);
  try {
    RunCatalogCall([&] { message = Form_.Create(created); });
  } catch (...) {
    setEnabled(true);
    Creating_ = false;
    throw;
  }
  setEnabled(true);
  Creating_ = false;
  if (created)
    Prompter().Information(this, QStringLiteral("Sql Message"), QString::fromStdString(message));
  else
    Prompter().Error(this, QStringLiteral("Sql Message"), QString::fromStdString(message));
  if (!created) return;  // the design stays open for correction
  // Callers check Created() besides the dialog result.
  Created_ = true;
  QDialog::accept();
}

void TCreateTableDlg::reject() {
  if (!Creating_) QDialog::reject();
}

std::optional<std::string> CreateTargetTableFor(QWidget* parent, TSourceOptions& source,
                                                const std::string& targetSchema) {
  TDBObjectFactory* target = ConnectedTargetFactory();
  TDBObjectFactory* sourceFactory = ConnectedSourceFactory();
  // Only the target connection is required; a missing source connection just takes the column-list
  // path below.
  if (!target) throw Exception("The target database is not logged on");
  std::unique_ptr<TTableCreator> creator = CreateTableCreator(target->GetKind());
  creator->SetSqlExecutor(&target->GetSqlExecutor());
  TCreateTableDlg dialog(*creator, parent);
  // The schema the target page shows, not the connection's default.
  dialog.Form().Schema = targetSchema;
  dialog.SetDictionary(&target->GetDictionary());
  // A defined table source with a connected source factory is mapped as a whole description
  // (columns, flags, defaults, indexes) into the target kind; anything else goes by its column
  // list.
  if (auto* table = dynamic_cast<const TTableSourceOptions*>(&source); table && sourceFactory && table->IsDefined()) {
    TTableInfoMapper mapper(sourceFactory->GetDictionary());
    mapper.SetTargetServerVersionText(target->GetConnection().ServerVersion());
    std::unique_ptr<TTableInfo> info;
    RunCatalogCall([&] {
      info = mapper.Map(sourceFactory->GetKind(), table->Schema(), table->Table(), targetSchema, target->GetKind(),
                        table->Table());
    });
    // Whatever schema the mapping set, the table is placed in the target page's schema.
    info->Schema = targetSchema;
    dialog.ShowTable(*info);
  } else {
    // The column list is read from the source only when it is still empty and the source is
    // defined.
    if (source.TableStruct.empty() && source.IsDefined()) RunCatalogCall([&source] { source.FillTableStruct(); });
    TNameValueList fields;
    for (const TColumnInfo& c : source.TableStruct) fields.SetValue(c.Name, FieldTypeName(c.FieldType));
    TTableCreateHelper helper;
    helper.BuildFieldTypes(fields, target->GetKind());
    // When no field types could be built, the source's original column names are handed to the
    // helper instead.
    if (helper.FieldColumnTypes.Empty()) helper.FieldNamesOnly = source.OriginColumnNames;
    // Columns without a proposed type get the creator's default column type.
    dialog.ProposeColumns(helper.ProposedFields(creator->DefaultColumnType));
    // A source without an item name gives "NewTable"; SetTableName cleans either name with the
    // creator.
    dialog.SetTableName(source.GetItemName().empty() ? "NewTable" : source.GetItemName());
  }
  // Cancel, or a dialog closed without a created table, gives nullopt.
  if (RunModal(dialog) != QDialog::Accepted || !dialog.Created()) return std::nullopt;
  return dialog.CreatedTable();
}

bool CreateTableOn(QWidget* parent, TDBObjectFactory& factory) {
  std::unique_ptr<TTableCreator> creator = CreateTableCreator(factory.GetKind());
  creator->SetSqlExecutor(&factory.GetSqlExecutor());
  TCreateTableDlg dialog(*creator, parent);
  dialog.SetDictionary(&factory.GetDictionary());
  // Starts with an empty grid and the name "NewTable", passed through the creator's cleaning.
  dialog.SetTableName("NewTable");
  return RunModal(dialog) == QDialog::Accepted && dialog.Created();
}

void ViewTableStruct(QWidget* parent, TDBObjectFactory& factory, const std::string& schema, const std::string& table) {
  // No SQL executor is set: in view-only mode accept closes before Create, and View SQL only
  // builds text.
  std::unique_ptr<TTableCreator> creator = CreateTableCreator(factory.GetKind());
  TCreateTableDlg dialog(*creator, parent);
  dialog.SetDictionary(&factory.GetDictionary());
  // The table described in its own kind: its types as the database has them.
  TTableInfoMapper mapper(factory.GetDictionary());
  std::unique_ptr<TTableInfo> info;
  RunCatalogCall([&] {
    mapper.SetTargetServerVersionText(factory.GetConnection().ServerVersion());
    // Source and target kind and names are the same, so the mapping gives the table as it stands.
    info = mapper.Map(factory.GetKind(), schema, table, schema, factory.GetKind(), table);
  });
  // The requested schema replaces whatever the mapping filled in.
  info->Schema = schema;
  dialog.ShowTable(*info);
  // Read-only is set after the table is shown; it hides the edit buttons, locks the editors and
  // changes the title.
  dialog.SetViewOnly(true);
  RunModal(dialog);
}

}  // namespace velmora
