#pragma once
//! Rows into any ODBC target: one prepared INSERT, sent with parameter arrays
//! (SQL_ATTR_PARAMSET_SIZE) for windows and with one parameter row for single
//! rows. Values are bound with the column's SQL type and size, so that the
//! driver or server refuses a value that does not fit instead of cutting it,
//! and dates travel as typed values rather than texts the server's date
//! settings could read differently. Values larger than the driver layer's
//! limit go at execution time in chunks.
//!
//! An array call counts as failed when the driver reports an error, when any
//! row's status says so, or when the rows-affected count differs from the rows
//! sent (drivers disagree on what they report per row).
//!
//! One thread; the connection is not owned and must outlive the channel.

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/odbc/Connection.h"
#include "dbaccess/odbc/Statement.h"
#include "engine/writers/ValueBinder.h"
#include "engine/writers/WriteChannel.h"

namespace velmora {

//! What differs between target kinds for the ODBC channel.
struct TOdbcTargetDialect {
  //! Quote characters of names (double quote, or "[" and "]").
  char QuoteOpen = '"';
  char QuoteClose = '"';
  //! Savepoint statements; "%s" stands for the name. Empty: the kind has none.
  std::string SavepointSql = "savepoint %s";
  std::string RollbackToSavepointSql = "rollback to savepoint %s";
  std::string ReleaseSavepointSql = "release savepoint %s";
  //! A failed statement leaves the transaction usable (SQLite).
  bool SurvivesFailedStatement = false;
  //! A text holding a NUL character fails its row: the driver would store
  //! only what comes before it (SQLite), or the server cannot hold it
  //! (PostgreSQL).
  bool RefusesNulInText = false;

  //! The dialect of a kind word ("Sqlite", "Postgres", "MsSql", "DB2").
  static TOdbcTargetDialect ForKind(const std::string& kind);
};

//! The plain INSERT of the columns into schema.table (schema may be empty),
//! names quoted as the dialect quotes them, one "?" per column.
std::string PlainInsertSql(const TOdbcTargetDialect& dialect, const std::string& schema, const std::string& table,
                           const std::vector<TColumnBinding>& columns);

//! The ODBC SQL type a column is bound as.
SQLSMALLINT OdbcSqlTypeOf(const TColumnBinding& column);

class TOdbcWriteChannel : public TWriteChannel {
 public:
  //! Writes into schema.table (schema may be empty) the given columns.
  TOdbcWriteChannel(odbc::Connection& connection, TOdbcTargetDialect dialect, std::string schema, std::string table,
                    std::vector<TColumnBinding> columns);
  //! Uses this statement text instead of the plain INSERT: "?" markers, the
  //! k-th bound from column columnOfMarker[k] (a column may be bound twice).
  void SetStatement(const std::string& sql, std::vector<int> columnOfMarker);
  const std::string& Statement() const { return Sql_; }

  void Prepare() override;
  void Unprepare() noexcept override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() noexcept override;
  void Savepoint() override;
  void RollbackToSavepoint() override;
  void ReleaseSavepoint() override;
  bool SurvivesFailedStatement() const override { return Dialect_.SurvivesFailedStatement; }
  bool CanWriteMany() const override { return true; }
  void WriteMany(const TRowBlock& rows, const std::vector<int>& which) override;
  void WriteOne(const TRowBlock& rows, int row) override;
  bool IsFatal(const std::exception& error) const override;
  std::string Describe() const override { return Sql_; }

 private:
  odbc::Connection& Connection_;
  TOdbcTargetDialect Dialect_;
  std::vector<TColumnBinding> Columns_;
  std::string Sql_;
  std::vector<int> Markers_;     // column of each "?"
  bool InsertsEveryRow_ = true;  // the plain INSERT: a batch must report one row per row sent
  std::unique_ptr<odbc::Statement> Stmt_;
  std::unique_ptr<odbc::Statement> Control_;  // savepoint statements
  void Control(const std::string& pattern);
  void SetRow(std::size_t paramRow, const TRowBlock& rows, int row);
};

}  // namespace velmora
