/*
 * Drives one side's schema combo, object tree and five pop-up items. Bind stores the factory and
 * builds the root with its Tables and Views folders. For kinds with schemas, Bind first loads the
 * schema names on the worker; Refresh then reads the tables and views of the chosen schema, and
 * SchemaChanged repeats that read. Each worker completion compares Factory_ with the factory it
 * started with and drops its result if Bind or Clear has changed it since. Selection changes push
 * the selected table into the dictionary's CurrentTable and enable or disable the drop and
 * structure items.
 */
#include "ui/DBObjectView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "dbaccess/DBConnection.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBObjectFactory.h"
#include "dbaccess/dialogs/DBWorker.h"
#include "dbaccess/dialogs/Prompter.h"
#include "ui/TextViewerForm.h"

namespace velmora {
namespace {

enum TImage { imgDatabase, imgTables, imgViews, imgTable, imgView };

// Maps node kinds to the current style's standard icons; both folders share the folder icon.
QIcon Image(TImage image) {
  QStyle* s = QApplication::style();
  switch (image) {
    case imgDatabase:
      return s->standardIcon(QStyle::SP_DriveHDIcon);
    case imgTables:
    case imgViews:
      return s->standardIcon(QStyle::SP_DirIcon);
    case imgTable:
      return s->standardIcon(QStyle::SP_FileIcon);
    case imgView:
      return s->standardIcon(QStyle::SP_FileDialogContentsView);
  }
  return {};
}

QStringList ToList(const std::vector<std::string>& names) {
  QStringList list;
  for (const std::string& n : names) list << QString::fromStdString(n);
  return list;
}

}  // namespace

TDBObjectView::TDBObjectView(QWidget& parent, bool source, QMenu& popup, TDBWorker& worker, QObject* owner)
    : QObject(owner), Source_(source), Worker_(&worker), Popup_(&popup) {
  const QString side = source ? QStringLiteral("Source") : QStringLiteral("Target");
  Label_ = new QLabel(QStringLiteral("Schema"), &parent);
  Label_->setObjectName(QStringLiteral("lbl") + side + QStringLiteral("Schema"));
  Combo_ = new QComboBox(&parent);
  Combo_->setObjectName(QStringLiteral("cbb") + side + QStringLiteral("Schema"));
  Combo_->setEnabled(false);
  Combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  Combo_->setMinimumContentsLength(10);
  Tree_ = new QTreeWidget(&parent);
  Tree_->setObjectName(QStringLiteral("tv") + side + QStringLiteral("DB"));
  Tree_->setHeaderHidden(true);
  Tree_->setContextMenuPolicy(Qt::CustomContextMenu);

  auto* schemaRow = new QHBoxLayout;
  schemaRow->addWidget(Label_);
  schemaRow->addWidget(Combo_, 1);
  auto* box = new QVBoxLayout(&parent);
  box->setContentsMargins(4, 4, 4, 4);
  box->addLayout(schemaRow);
  box->addWidget(Tree_, 1);

  // Each item belongs to the popup and is named after the side, e.g. actRefreshSource. Every item
  // starts disabled and is enabled by Bind.
  auto item = [this](const char* name, const QString& caption, const QString& hint) {
    auto* a = new QAction(caption, Popup_);
    a->setObjectName(QString::fromLatin1(name) + (Source_ ? QStringLiteral("Source") : QStringLiteral("Target")));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    a->setEnabled(false);
    return a;
  };
  ActRefresh_ = item("actRefresh", QStringLiteral("Refresh"), QStringLiteral("Refresh Object Tree"));
  ActCreate_ = item("actCreateTable", QStringLiteral("Create Table"), QStringLiteral("Create New Table"));
  ActDrop_ = item("actDropTable", QStringLiteral("Drop Table"), QStringLiteral("Drop Table"));
  ActStruct_ = item("actViewTableStruct", QStringLiteral("View Table Struct"), QStringLiteral("View Table Struct"));
  ActData_ = item("actViewTableData", QStringLiteral("View Table Data"), QStringLiteral("View Table Data"));
  // The five items go before the menu's existing first item. A separator is added between them and
  // the old items only when the menu already had items.
  QAction* first = Popup_->actions().isEmpty() ? nullptr : Popup_->actions().first();
  Popup_->insertActions(first, {ActRefresh_, ActCreate_, ActDrop_, ActStruct_, ActData_});
  if (first) Popup_->insertSeparator(first);

  connect(ActRefresh_, &QAction::triggered, this, &TDBObjectView::Refresh);
  // Nothing happens while unbound or without a create command. After the command, the tree is
  // refreshed so a new table shows.
  connect(ActCreate_, &QAction::triggered, this, [this]() {
    if (!Factory_ || !OnCreateTable) return;
    OnCreateTable(*Factory_);
    Refresh();
  });
  connect(ActDrop_, &QAction::triggered, this, &TDBObjectView::DropSelectedTable);
  connect(ActStruct_, &QAction::triggered, this, &TDBObjectView::ViewSelectedTableStruct);
  connect(ActData_, &QAction::triggered, this, [this]() {
    if (OnViewData) OnViewData();
  });
  // Double-click asks for data only while a factory is bound.
  connect(Tree_, &QTreeWidget::itemDoubleClicked, this, [this]() {
    if (Bound_ && OnViewData) OnViewData();
  });
  connect(Tree_, &QTreeWidget::itemSelectionChanged, this, &TDBObjectView::SelectionChanged);
  connect(Tree_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { Popup_->popup(Tree_->viewport()->mapToGlobal(pos)); });
  // textActivated fires only for user choices, so filling the combo in code never starts a refresh
  // through SchemaChanged.
  connect(Combo_, &QComboBox::textActivated, this, &TDBObjectView::SchemaChanged);
}

QAction* TDBObjectView::MenuItem(const QString& caption) const {
  for (QAction* a : {ActRefresh_, ActCreate_, ActDrop_, ActStruct_, ActData_})
    if (a->text() == caption) return a;
  return nullptr;
}

// Index 0 is "Tables" and 1 is "Views" under the single root. The result is null when the tree is
// empty or the folder is missing.
QTreeWidgetItem* TDBObjectView::Folder(int index) const {
  QTreeWidgetItem* root = Tree_->topLevelItem(0);
  return root && index < root->childCount() ? root->child(index) : nullptr;
}

void TDBObjectView::BuildTree(const QString& rootText) {
  Tree_->clear();
  auto* root = new QTreeWidgetItem(Tree_, QStringList(rootText));
  root->setIcon(0, Image(imgDatabase));
  auto* tables = new QTreeWidgetItem(root, QStringList(QStringLiteral("Tables")));
  tables->setIcon(0, Image(imgTables));
  // Shows the expand indicator even while the folder has no children yet.
  tables->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  auto* views = new QTreeWidgetItem(root, QStringList(QStringLiteral("Views")));
  views->setIcon(0, Image(imgViews));
  views->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void TDBObjectView::Bind(TDBObjectFactory& factory) {
  Factory_ = &factory;
  Bound_ = true;
  TDBDictionary& dict = factory.GetDictionary();
  const bool schemas = dict.SupportsSchemas();
  Label_->setVisible(schemas);
  Combo_->setVisible(schemas);
  {
    const QSignalBlocker block(Combo_);
    Combo_->clear();
  }
  // A database that is a file (SQLite) is shown by its file name.
  const QString database = QString::fromStdString(dict.GetDatabaseName());
  // For example, "/data/sample.sqlite" shows as "sample.sqlite", with the full path as the
  // tooltip; a name without '/' is shown as it is.
  BuildTree(database.contains(u'/') ? QFileInfo(database).fileName() : database);
  if (QTreeWidgetItem* root = Tree_->topLevelItem(0)) root->setToolTip(0, database);
  for (QAction* a : {ActRefresh_, ActDrop_, ActStruct_, ActData_}) a->setEnabled(true);
  // Create is enabled only if OnCreateTable is set when Bind runs; setting it later does not
  // enable the item.
  ActCreate_->setEnabled(static_cast<bool>(OnCreateTable));
  SelectionChanged();
  // Kinds without schemas refresh at once, with an empty schema.
  if (!schemas) {
    Refresh();
    return;
  }
  // The results go through shared pointers because the worker fills them and the completion then
  // reads them, and both lambdas must see the same objects.
  auto names = std::make_shared<std::vector<std::string>>();
  auto def = std::make_shared<std::string>();
  TDBObjectFactory* f = &factory;
  Worker_->Run(
      this,
      [f, names, def]() {
        *names = f->GetDictionary().GetSchemas();
        *def = f->GetDictionary().GetDefaultSchema();
      },
      [this, f, names, def](const QString& error) {
        // The result is stale if Bind to another factory or Clear happened meanwhile.
        if (Factory_ != f) return;
        if (!error.isEmpty()) {
          ShowError(error);
          return;
        }
        {
          const QSignalBlocker block(Combo_);
          Combo_->addItems(ToList(*names));
          // When the default schema is not in the list, the combo keeps the first name, which
          // addItems made current in the empty combo.
          int index = Combo_->findText(QString::fromStdString(*def));
          if (index >= 0) Combo_->setCurrentIndex(index);
          Combo_->setEnabled(true);
        }
        // The dictionary's current schema is set before Refresh, so the tree and later statements
        // use the same schema.
        f->GetDictionary().CurrentSchema = Combo_->currentText().toStdString();
        Refresh();
      });
}

void TDBObjectView::Clear() {
  // A null factory makes pending completions drop their results and makes Refresh return at once.
  Factory_ = nullptr;
  Bound_ = false;
  {
    const QSignalBlocker block(Combo_);
    Combo_->clear();
  }
  Combo_->setEnabled(false);
  Tree_->clear();
  for (QAction* a : {ActRefresh_, ActCreate_, ActDrop_, ActStruct_, ActData_}) a->setEnabled(false);
}

void TDBObjectView::Refresh() {
  if (!Factory_) return;
  TDBObjectFactory* f = Factory_;
  const std::string schema = GetSchema().toStdString();
  auto tables = std::make_shared<std::vector<std::string>>();
  auto views = std::make_shared<std::vector<std::string>>();
  Tree_->setCursor(Qt::BusyCursor);
  Worker_->Run(
      this,
      [f, schema, tables, views]() {
        *tables = f->GetDictionary().GetTables(schema);
        *views = f->GetDictionary().GetViews(schema);
      },
      [this, f, tables, views](const QString& error) {
        // The busy cursor is removed even for a stale or failed result, since this call set it.
        Tree_->unsetCursor();
        if (Factory_ != f) return;
        if (!error.isEmpty()) {
          ShowError(error);
          return;
        }
        const std::pair<QTreeWidgetItem*, const std::vector<std::string>*> parts[] = {{Folder(0), tables.get()},
                                                                                      {Folder(1), views.get()}};
        for (int i = 0; i < 2; ++i) {
          QTreeWidgetItem* folder = parts[i].first;
          if (!folder) continue;
          // Old nodes are deleted before refilling, so repeated refreshes never duplicate names; a
          // missing folder is skipped.
          qDeleteAll(folder->takeChildren());
          for (const std::string& name : *parts[i].second) {
            auto* node = new QTreeWidgetItem(folder, QStringList(QString::fromStdString(name)));
            node->setIcon(0, Image(i == 0 ? imgTable : imgView));
          }
        }
        Tree_->expandAll();
        Tree_->scrollToTop();
        // Old nodes, including any selected one, were deleted, so the item states and CurrentTable
        // are computed again.
        SelectionChanged();
        // Only a successful refresh emits; an error keeps the old tree and emits nothing.
        emit Refreshed();
      });
}

QString TDBObjectView::GetSelectedObject() const {
  QTreeWidgetItem* item = Tree_->currentItem();
  if (!item || !item->isSelected()) return {};
  QTreeWidgetItem* folder = item->parent();
  // Accepts only depth 2: an item under a folder under the root. Selecting "Tables" itself yields
  // "", because its parent, the root, has no parent.
  if (!folder || !folder->parent() || folder->parent()->parent()) return {};
  return item->text(0);
}

QString TDBObjectView::GetSelectedTable() const {
  QTreeWidgetItem* item = Tree_->currentItem();
  // A non-empty result from GetSelectedObject guarantees that item is non-null before it is
  // dereferenced.
  if (GetSelectedObject().isEmpty() || item->parent() != Folder(0)) return {};
  return item->text(0);
}

// Returns empty for kinds whose combo is hidden and empty. The count test keeps the schema while
// the combo is filled but the window is not yet shown.
QString TDBObjectView::GetSchema() const { return Combo_->isVisible() || Combo_->count() ? Combo_->currentText() : QString(); }

void TDBObjectView::SchemaChanged(const QString& schema) {
  if (!Factory_) return;
  // From here on, the root node shows the chosen schema name instead of the database.
  if (QTreeWidgetItem* root = Tree_->topLevelItem(0)) root->setText(0, schema);
  Factory_->GetDictionary().CurrentSchema = schema.toStdString();
  Refresh();
}

void TDBObjectView::SelectionChanged() {
  const QString table = GetSelectedTable();
  ActDrop_->setEnabled(Bound_ && !table.isEmpty());
  ActStruct_->setEnabled(Bound_ && !table.isEmpty());
  // An empty string is stored when no table is selected.
  if (Factory_) Factory_->GetDictionary().CurrentTable = table.toStdString();
}

void TDBObjectView::ShowError(const QString& text) { Prompter().Error(Tree_->window(), AppTitle(), text); }

void TDBObjectView::DropSelectedTable() {
  const QString table = GetSelectedTable();
  if (table.isEmpty()) {
    Prompter().Information(Tree_->window(), AppTitle(), QStringLiteral("Please select a table."));
    return;
  }
  // A "No" answer, or an unbound view, leaves everything unchanged.
  if (!Factory_ || !Prompter().Question(Tree_->window(), AppTitle(), QStringLiteral("Drop table ") + table + "?"))
    return;
  TDBObjectFactory* f = Factory_;
  const std::string sql = f->GetDictionary().GetDropTableSQL(GetSchema().toStdString(), table.toStdString());
  // The statement runs on the side's connection itself, in autocommit; the
  // connection is not reconnected afterwards, so the SQL windows of the side
  // keep their results.
  Worker_->Run(
      this, [f, sql]() { f->GetConnection().ExecSQL(sql); },
      [this](const QString& error) {
        if (!error.isEmpty()) ShowError(error);
        // The tree is refreshed even after an error, so it matches the database either way.
        Refresh();
      });
}

void TDBObjectView::ViewSelectedTableStruct() {
  const QString table = GetSelectedTable();
  if (table.isEmpty()) {
    Prompter().Information(Tree_->window(), AppTitle(), QStringLiteral("Please select a table."));
    return;
  }
  if (!Factory_) return;
  // A set OnViewTableStruct replaces the built-in text window.
  if (OnViewTableStruct) {
    OnViewTableStruct(*Factory_, GetSchema(), table);
    return;
  }
  TDBObjectFactory* f = Factory_;
  const std::string schema = GetSchema().toStdString();
  auto text = std::make_shared<QString>();
  Worker_->Run(
      this,
      [f, schema, table, text]() {
        // Each column becomes one line "name\ttype\n", e.g. "ID\tINTEGER\n", in the order the
        // dictionary returns.
        TNameValueList types = f->GetDictionary().GetDBFieldTypes(schema, table.toStdString());
        for (std::size_t i = 0; i < types.Count(); ++i)
          *text += QString::fromStdString(types.Name(i)) + "\t" + QString::fromStdString(types.ValueAt(i)) + "\n";
      },
      [this, table, text](const QString& error) {
        if (!error.isEmpty()) {
          ShowError(error);
          return;
        }
        TTextViewerForm::Show(Tree_->window(), table, *text);
      });
}

}  // namespace velmora
