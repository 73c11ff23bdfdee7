#pragma once
//! The target pages: one table with its column map (TSetTableDlg), or a
//! schema for a set of tables (TSelectDestDBSchemaDlg); and the item map of
//! the tables-to-tables wizard (TItemMapDlg).

#include "wizard/pages/WizardDlg.h"

namespace velmora {

class TSetTableDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TSetTableDlg(QWidget* parent = nullptr);
};

class TSelectDestDBSchemaDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TSelectDestDBSchemaDlg(QWidget* parent = nullptr);
};

class TItemMapDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TItemMapDlg(QWidget* parent = nullptr);
};

}  // namespace velmora
