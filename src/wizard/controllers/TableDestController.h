#pragma once
//! The target of one table ("Dest" / "Table"): the target schema, the table
//! with "Create New Table" and "Refresh Tables", "Load Type" and, for
//! "Update" and "Upsert", "Update Key". Over T1ItemDestSetOptions holding
//! TTableDestOptions; it also knows the item's source options, whose name it
//! proposes as the target table and from which a new table is designed.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "session/models/DestSetOptions.h"
#include "session/models/SourceSetOptions.h"
#include "session/models/TableDestOptions.h"
#include "wizard/DataConvertController.h"

namespace velmora {

class TTableDestUIPackage : public TPartUIPackage {
 public:
  QLabel* lblDestSchema = nullptr;
  QComboBox* cbbDestSchema = nullptr;
  QComboBox* cbbDestTable = nullptr;
  QPushButton* btnNewTable = nullptr;
  QPushButton* btnRefreshTables = nullptr;
  QComboBox* cbbLoadType = nullptr;
  QLabel* lblUpdateKey = nullptr;
  QComboBox* cbbUpdateKey = nullptr;
  QPushButton* btnShowTableData = nullptr;   // optional
  QPushButton* btnShowTableCount = nullptr;  // optional
  void BindControls(QWidget* owner) override;
};

class TTableDestController : public TDataConvertController {
 public:
  void SetOptions(TDataConvertModel* model) override;
  //! The source side, whose current item a new table is made for (not owned).
  void SetSourceOptions(TSourceSetOptions* source) { SourceSet_ = source; }
  void CreateView() override;
  void SaveSessionOptions() override;
  void LoadSessionOptions() override;
  bool Validate() override;

  //! The source changed: the table named like the source item is chosen
  //! (none when the schema has no such table); a chosen one is announced.
  void SourceChanged();
  //! "Create New Table": the create-table dialog with the source's columns;
  //! a created table is listed, chosen and announced.
  void CreateNewTable();
  //! "select * from" the target table (the run page's "View").
  std::string ViewSql() const;

  TTableDestUIPackage& UI() { return UI_; }
  TTableDestOptions* Dest() const { return Dest_; }

 protected:
  void HandleViewChange(QObject* sender) override;

 private:
  void FillTables();
  //! Chooses the table (exact name first, then without regard to case) and
  //! rebuilds the key list; false when the list has no such table.
  bool SelectTable(const std::string& name);
  void FillUpdateKeys();
  void ShowKeyControls();
  std::string Schema() const;
  TTableDestUIPackage UI_;
  TDestSetOptions* Set_ = nullptr;
  TTableDestOptions* Dest_ = nullptr;
  TSourceSetOptions* SourceSet_ = nullptr;
};

}  // namespace velmora
