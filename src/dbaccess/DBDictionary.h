#pragma once
//! The data dictionary: every catalog question about a connected database
//! (schemas, tables, views, columns, keys, indexes) and three small
//! statements on a qualified table name. One per side; nothing is cached.
//! Every schema and table name reaches the database as a bound parameter or
//! an escaped catalog-function argument, never pasted into SQL text.
//!
//! Errors: database errors reach the caller (Exception with the driver's
//! message); nothing is turned into an empty answer silently. Where a kind's
//! answer is "unknown", it is logged at error level with the reason.
//!
//! Virtual operations in the family's slot order. One thread at a time.

#include <memory>
#include <string>
#include <vector>

#include "base/RttiUtil.h"
#include "dbaccess/TableInfo.h"

namespace velmora {

class TDBConnection;
class TDBHelper;

class TDBDictionary : public TObject {
 public:
  TDBDictionary();
  ~TDBDictionary() override;

  //! Index names, kinds and columns into Info (IndexKinds, IndexColumns).
  //! Base: the ODBC catalog (SQLStatistics), primary-key index left out.
  virtual void GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info);
  //! Primary-key and identity flags into Info. Base: SQLPrimaryKeys.
  virtual void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info);
  //! The name as the catalog functions expect it. Base: unchanged.
  virtual std::string GetMetaDataName(const std::string& name) const { return name; }
  //! user@server:port:database of the connection.
  virtual std::string GetConnectionDescription() const;
  virtual std::vector<std::string> GetSchemas() = 0;
  virtual std::string GetDefaultSchema() = 0;
  //! Table names of a schema, in name order.
  virtual std::vector<std::string> GetTables(const std::string& schema) = 0;
  virtual std::vector<std::string> GetViews(const std::string& schema) = 0;
  //! name=type text of each column, in column order. Throws Exception
  //! "Table <schema>.<table> not found" for a table that does not exist.
  virtual TNameValueList GetDBFieldTypes(const std::string& schema, const std::string& table);
  //! The whole description (caller owns it). Throws like GetDBFieldTypes.
  virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table);
  //! Columns of every single-column unique index, in index order.
  virtual std::vector<std::string> GetUniqueKeyColumns(const std::string& schema, const std::string& table);
  //! "drop table " + qualified name.
  virtual std::string GetDropTableSQL(const std::string& schema, const std::string& table);

  // Non-virtual (final).
  //! Binds the dictionary to a connection (not owned) and creates the helper
  //! of its provider.
  void SetConnection(TDBConnection& connection);
  TDBConnection& Connection() const;
  TDBHelper& Helper() const;
  std::string GetProviderName() const;
  std::string GetDatabaseName() const;
  //! False for the providers "access", "sqlite", "dbf" (lower-cased).
  bool SupportsSchemas() const;
  std::string GetQualifiedName(const std::string& schema, const std::string& table) const;
  std::string GetSelectSQL(const std::string& schema, const std::string& table) const;
  std::string GetCountSQL(const std::string& schema, const std::string& table) const;
  //! Result column names of "select * from <table> where 1=0". Throws the
  //! driver's error (a missing table is not an empty table).
  std::vector<std::string> GetFieldNames(const std::string& schema, const std::string& table);
  //! The helper's CanUseRecordCount for the connection.
  bool CanUseRecordCount(const std::string& sql) const;

  std::string CurrentSchema;
  std::string CurrentTable;

 protected:
  //! Columns through the ODBC catalog (SQLColumns): Columns, ColumnTypes,
  //! NotNullFlags, DefaultValues, IndexKinds "No". False when no column.
  bool ReadOdbcColumns(const std::string& schema, const std::string& table, TTableInfo& info);
  //! Generic type text of a column (lower-case type + size rules).
  static std::string TypeText(const std::string& typeName, long long length, long long precision, long long scale);
  //! Table names through SQLTables of a kind ("TABLE", "VIEW").
  std::vector<std::string> OdbcTableNames(const std::string& schema, const std::string& kind);

 private:
  TDBConnection* Connection_ = nullptr;
  std::unique_ptr<TDBHelper> Helper_;
};

//! The generic dictionary on the ODBC catalog functions (tables and views by
//! SQLTables). Kinds whose catalog views answer better derive from it and
//! override.
class TUniDBDictionary : public TDBDictionary {
 public:
  std::vector<std::string> GetTables(const std::string& schema) override;
  std::vector<std::string> GetViews(const std::string& schema) override;
};

}  // namespace velmora
