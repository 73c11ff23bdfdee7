#pragma once
//! The first page of each wizard: one table (TOpenTableDlg), one query
//! (TOpenQueryDlg), or the tables of a schema (TSelectSourceDBSchemaDlg).

#include "wizard/pages/WizardDlg.h"

namespace velmora {

class TOpenTableDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TOpenTableDlg(QWidget* parent = nullptr);
};

class TOpenQueryDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TOpenQueryDlg(QWidget* parent = nullptr);
};

class TSelectSourceDBSchemaDlg : public TWizardDlg {
  Q_OBJECT
 public:
  explicit TSelectSourceDBSchemaDlg(QWidget* parent = nullptr);
};

}  // namespace velmora
