#pragma once
//! CREATE TABLE for SQLite: an identity column that is the whole key becomes
//! "integer ... primary key" (the rowid, which numbers new rows after the
//! largest key); index names are unique per database.

#include "schema/TableCreator.h"

namespace velmora {

class TSqliteTableCreator : public TTableCreator {
 public:
  TSqliteTableCreator() { Initialize(); }
  std::unique_ptr<TDBHelper> CreateHelper() const override;
  std::string GetIdentityClause() const override { return " primary key"; }
  bool IndexNamesPerTable() const override { return false; }
  void FillColumnTypes() override;
  void FillNonKeyTypes() override;
  bool SupportsAutoIncrement() const override { return true; }
  std::string MapDefaultFunction(const std::string& text) const override;
  //! SQLite names the schema on the index, not on the table:
  //! "create index "main".ix on "T" (...)".
  std::string GetIndexSQL(bool unique, const std::string& name, const std::string& keys) const override;

 protected:
  void AdjustColumn(TFieldInfo& field, std::size_t keyCount) const override;
};

}  // namespace velmora
