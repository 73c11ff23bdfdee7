#pragma once
//! "Create Table": designs a table (columns and indexes) for one database,
//! shows its CREATE TABLE statement ("View SQL" / "View Form") and runs it
//! on "OK"; read-only, it shows an existing table's structure ("View Table
//! Struct"). The statements, type names and name checks are the target
//! kind's table creator's; the checks and the grids are TCreateTableForm's.

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <memory>
#include <optional>
#include <string>

#include "wizard/CreateTableForm.h"

namespace velmora {

class TDBDictionary;
class TDBObjectFactory;
class TSourceOptions;
class TTableCreator;

class TCreateTableDlg : public QDialog {
  Q_OBJECT
 public:
  //! creator: the kind's table creator with its executor (not owned).
  explicit TCreateTableDlg(TTableCreator& creator, QWidget* parent = nullptr);
  ~TCreateTableDlg() override;

  //! The schema list of the database (hidden for kinds without schemas).
  void SetDictionary(TDBDictionary* dictionary);
  void ShowTable(const TTableInfo& info);
  void ProposeColumns(const TNameValueList& proposal);
  //! Read-only: no insert or delete buttons, "OK" only closes.
  void SetViewOnly(bool viewOnly);
  void SetTableName(const std::string& name);

  TCreateTableForm& Form() { return Form_; }
  bool Created() const { return Created_; }
  const std::string& CreatedTable() const { return Form_.CreatedTable(); }
  //! "OK": validate, create (on the catalog worker, the dialog disabled
  //! meanwhile), show the outcome; closes only once created.
  void accept() override;
  //! Refused while the table is being created.
  void reject() override;
  //! "View SQL" / "View Form".
  void ToggleSqlView();

 private:
  void BuildLayout();
  void ShowProblem(const TCreateTableForm::TProblem& p);
  void Delete(bool indexes);
  TTableCreator& Creator_;
  TCreateTableForm Form_;
  bool ViewOnly_ = false;
  bool Created_ = false;
  bool Creating_ = false;
  QFormLayout* Head_ = nullptr;
  QLineEdit* edtTableName_ = nullptr;
  QComboBox* cbbSchema_ = nullptr;
  QComboBox* cbbFieldTypeMode_ = nullptr;
  QTabWidget* pgcMain_ = nullptr;
  QTableView* grdColumns_ = nullptr;
  QTableView* grdIndexes_ = nullptr;
  QStackedWidget* pnlViews_ = nullptr;
  QPlainTextEdit* edtSql_ = nullptr;
  QPushButton* btnChangeView_ = nullptr;
  std::vector<QPushButton*> EditButtons_;
};

//! "Create New Table" of the target page: the dialog with the source's
//! columns mapped to the target kind (a table source's whole description,
//! a query's result columns) in the target schema. Returns the created
//! table's name, or none when the person cancelled or creation failed.
std::optional<std::string> CreateTargetTableFor(QWidget* parent, TSourceOptions& source,
                                                const std::string& targetSchema);

//! The object trees' "Create Table": the dialog on a side's connection with
//! no columns yet. True when a table was created.
bool CreateTableOn(QWidget* parent, TDBObjectFactory& factory);
//! The object trees' "View Table Struct": the dialog read-only, showing the
//! table's columns and indexes as the database describes them.
void ViewTableStruct(QWidget* parent, TDBObjectFactory& factory, const std::string& schema, const std::string& table);

}  // namespace velmora
