#pragma once
//! The object tree of one database side: a schema combo and a tree with the
//! root (the database, later the chosen schema), the folders "Tables" and
//! "Views", and their objects in the order the dictionary returns them. It
//! adds five items to the top of the tree's pop-up menu: "Refresh",
//! "Create Table", "Drop Table", "View Table Struct", "View Table Data".
//!
//! Catalog reads and "drop table" run on the side's worker; the tree keeps
//! what it showed when a step fails, and the error is shown to the user.
//! A controller over controls the main window owns. GUI thread only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace velmora {

class TDBObjectFactory;
class TDBWorker;

class TDBObjectView : public QObject {
  Q_OBJECT
 public:
  //! Builds the pane (label, combo and tree) into parent, named after the
  //! side: cbbSourceSchema / tvSourceDB or cbbTargetSchema / tvTargetDB. The
  //! five items go to the top of popup (not owned).
  TDBObjectView(QWidget& parent, bool source, QMenu& popup, TDBWorker& worker, QObject* owner = nullptr);

  //! Binds the tree to a logged-on factory (not owned): fills the schema
  //! combo (kinds with schemas), builds the tree and refreshes it.
  void Bind(TDBObjectFactory& factory);
  //! Empties the combo and the tree and disables the five items.
  void Clear();
  //! Reads the tables and views of the schema shown again.
  void Refresh();

  //! The selected node's text when it is an object under "Tables", else "".
  QString GetSelectedTable() const;
  //! The selected node's text when it is an object under either folder.
  QString GetSelectedObject() const;
  QString GetSchema() const;
  TDBObjectFactory* Factory() const { return Factory_; }

  //! Called when the user asks for the data of the selected object.
  std::function<void()> OnViewData;
  //! The create-table command; "Create Table" stays disabled while unset.
  std::function<void(TDBObjectFactory&)> OnCreateTable;
  //! Shows the structure of a table; unset: the columns and their types in
  //! a text window.
  std::function<void(TDBObjectFactory&, const QString& schema, const QString& table)> OnViewTableStruct;

  QTreeWidget& Tree() const { return *Tree_; }
  QComboBox& SchemaCombo() const { return *Combo_; }
  QAction* MenuItem(const QString& caption) const;

  //! Drops the selected table after the user confirms.
  void DropSelectedTable();
  void ViewSelectedTableStruct();

 signals:
  //! A refresh (or bind) finished and the tree shows its result.
  void Refreshed();

 private:
  bool Source_;
  TDBWorker* Worker_;
  TDBObjectFactory* Factory_ = nullptr;
  QLabel* Label_;
  QComboBox* Combo_;
  QTreeWidget* Tree_;
  QMenu* Popup_;
  QAction* ActRefresh_;
  QAction* ActCreate_;
  QAction* ActDrop_;
  QAction* ActStruct_;
  QAction* ActData_;
  bool Bound_ = false;
  void BuildTree(const QString& rootText);
  void SchemaChanged(const QString& schema);
  void SelectionChanged();
  QTreeWidgetItem* Folder(int index) const;
  void ShowError(const QString& text);
};

}  // namespace velmora
