#pragma once
//! The database side of the option models over one logged-on database: the
//! side's data dictionary for schemas, tables and columns, its helper for
//! quoting, and a forward-only query for samples. The application binds one
//! per side (SetSourceSide/SetTargetSide) after logon.
//!
//! Holds the connection and dictionary (not owned; they must outlive it).
//! Main thread only.

#include "dbaccess/DBConnection.h"
#include "dbaccess/DBDictionary.h"
#include "dbaccess/DBObjectFactory.h"
#include "session/models/DatabaseSide.h"

namespace velmora {

class TDictionaryDatabaseSide : public TDatabaseSide {
 public:
  TDictionaryDatabaseSide(TDBConnection& connection, TDBDictionary& dictionary)
      : Connection_(connection), Dictionary_(dictionary) {}
  explicit TDictionaryDatabaseSide(TDBObjectFactory& factory)
      : TDictionaryDatabaseSide(factory.GetConnection(), factory.GetDictionary()) {}

  std::string DatabaseName() const override;
  //! The dictionary's configured schema, else the connection's default.
  std::string CurrentSchema() override;
  std::vector<std::string> TableNames(const std::string& schema, bool withViews) override;
  //! Through the table structure of the side (names, platform and database types).
  std::vector<TColumnInfo> TableColumns(const std::string& schema, const std::string& table) override;
  std::vector<TColumnInfo> QueryColumns(const std::string& sql) override;
  std::string QuoteName(const std::string& name) const override;
  TRowSample ReadSample(const std::string& sql, int maxRows) override;
  //! False on PostgreSQL, true on the other kinds.
  bool NamesIgnoreCase() const override;

 private:
  TDBConnection& Connection_;
  TDBDictionary& Dictionary_;
};

}  // namespace velmora
