#pragma once
//! What the option models need from one database (the source or the target)
//! while a session is designed or loaded: names of schemas' tables, a table's
//! columns, a sample of rows, name quoting. By default a side is the
//! database object factory of the global store (SourceDBObjectFactory /
//! DestDBObjectFactory) once its connection is open; SetSourceSide /
//! SetTargetSide put another in its place. While a side has no open
//! connection, models keep the lists they read from the session file and
//! refreshing them reads nothing (a session can be loaded and compared
//! without a connection).
//!
//! The bound sides are not owned here. Main thread only.

#include <string>
#include <vector>

#include "base/FieldTypes.h"

namespace velmora {

//! One column of a table as the dictionary describes it.
struct TColumnInfo {
  std::string Name;
  std::string DBType;  // the database's type text, e.g. "VARCHAR(20)"
  TFieldType FieldType = ftUnknown;
};

//! The column names of a result and up to a requested number of its rows.
struct TRowSample {
  std::vector<std::string> ColumnNames;
  std::vector<std::vector<std::string>> Rows;
};

class TDatabaseSide {
 public:
  virtual ~TDatabaseSide() = default;
  //! The database name shown in captions.
  virtual std::string DatabaseName() const = 0;
  //! The configured schema, or the connection's current schema.
  virtual std::string CurrentSchema() = 0;
  //! Table names of a schema (and its views when withViews); throws on a database error.
  virtual std::vector<std::string> TableNames(const std::string& schema, bool withViews) = 0;
  //! Columns of a table in table order; throws when the table does not exist.
  virtual std::vector<TColumnInfo> TableColumns(const std::string& schema, const std::string& table) = 0;
  //! Columns of a query's result; throws when the query fails.
  virtual std::vector<TColumnInfo> QueryColumns(const std::string& sql) = 0;
  //! An identifier quoted for this database.
  virtual std::string QuoteName(const std::string& name) const = 0;
  //! Runs the statement and returns its column names and up to maxRows rows.
  virtual TRowSample ReadSample(const std::string& sql, int maxRows) = 0;
  //! False when two names that differ only in letter case name two tables
  //! (PostgreSQL's quoted names); true where the database matches them
  //! without regard to case.
  virtual bool NamesIgnoreCase() const { return true; }
};

//! Puts a side in place of the global store's (null: the global store's
//! again). The caller keeps it alive while set.
void SetSourceSide(TDatabaseSide* side);
void SetTargetSide(TDatabaseSide* side);
//! The side set, else the global store's factory when its connection is
//! open, else null.
TDatabaseSide* SourceSide();
TDatabaseSide* TargetSide();

}  // namespace velmora
