#pragma once
//! Rows into any ODBC target: one prepared INSERT, sent with parameter arrays
//! (SQL_ATTR_PARAMSET_SIZE) for windows and with one parameter row for single
//! rows. Values are bound with the column's SQL type and size, so that the
//! driver or server refuses a value that does not fit instead of cutting it,
//! and dates travel as typed values rather than texts the server's date
//! settings could read differently. Values larger than the driver layer's
//! limit go at execution time in chunks.
//!
//! Where the kind takes several rows in one INSERT (insert ... values (...),
//! (...)), a plain INSERT's window goes in statements of many rows, sent as
//! a parameter array of such statements, and the rows left over in the
//! one-row statement's array. Each statement then costs the server one parse
//! and one execution for its rows instead of one per row. Tables with insert
//! triggers that fire once per statement keep one row per statement, so that
//! such a trigger still sees one row at a time.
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
  //! Emptying the table can be rolled back with the load's first transaction.
  bool EmptiesInTransaction = true;
  //! A text holding a NUL character fails its row: the driver would store
  //! only what comes before it (SQLite), or the server cannot hold it
  //! (PostgreSQL).
  bool RefusesNulInText = false;
  //! Parameters one INSERT may take when it holds several rows; 0: one row
  //! per statement.
  int MultiRowInsertParams = 0;
  //! Counts the enabled insert triggers of the table ("?": its quoted name)
  //! that fire once per statement; empty where every trigger fires per row.
  std::string StatementTriggersSql;

  //! The dialect of a kind word ("Sqlite", "Postgres", "MsSql", "DB2").
  static TOdbcTargetDialect ForKind(const std::string& kind);
};

//! The plain INSERT of the columns into schema.table (schema may be empty),
//! names quoted as the dialect quotes them, one "?" per column.
std::string PlainInsertSql(const TOdbcTargetDialect& dialect, const std::string& schema, const std::string& table,
                           const std::vector<TColumnBinding>& columns);

//! The INSERT of `rows` rows of the columns, "(?,...)" once per row.
std::string MultiRowInsertSql(const TOdbcTargetDialect& dialect, const std::string& schema, const std::string& table,
                              const std::vector<TColumnBinding>& columns, std::size_t rows);

class TOdbcWriteChannel : public TWriteChannel {
 public:
  //! Writes into schema.table (schema may be empty) the given columns.
  TOdbcWriteChannel(odbc::Connection& connection, TOdbcTargetDialect dialect, std::string schema, std::string table,
                    std::vector<TColumnBinding> columns);
  //! Uses this statement text instead of the plain INSERT: "?" markers, the
  //! k-th bound from column columnOfMarker[k] (a column may be bound twice).
  void SetStatement(const std::string& sql, std::vector<int> columnOfMarker);
  const std::string& Statement() const { return Sql_; }
  //! Rows of a window one INSERT takes (1 until prepared, and where the kind
  //! or the table keeps one row per statement).
  std::size_t RowsPerInsert() const { return RowsPerInsert_; }

  void Prepare() override;
  void Unprepare() noexcept override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() noexcept override;
  void Savepoint() override;
  void RollbackToSavepoint() override;
  void ReleaseSavepoint() override;
  void Execute(const std::string& sql) override;
  bool EmptiesInTransaction() const override { return Dialect_.EmptiesInTransaction; }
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
  std::string Schema_, Table_;
  std::string Sql_;
  std::vector<int> Markers_;     // column of each "?"
  bool InsertsEveryRow_ = true;  // the plain INSERT: a batch must report one row per row sent
  std::unique_ptr<odbc::Statement> Stmt_;
  std::unique_ptr<odbc::Statement> Control_;  // savepoint statements
  // The INSERT of RowsPerInsert_ rows, when a window's rows go several to a statement.
  std::unique_ptr<odbc::Statement> Multi_;
  std::size_t RowsPerInsert_ = 1;
  void Control(const std::string& pattern);
  //! Prepares stmt for sql with `rows` rows' markers typed as their columns.
  void PrepareInsert(odbc::Statement& stmt, const std::string& sql, std::size_t rows);
  //! How many rows one INSERT of this table may take.
  std::size_t ChooseRowsPerInsert();
  //! Sets the markers of one row, from marker `first` on, in parameter row paramRow.
  void SetRow(odbc::Statement& stmt, std::size_t paramRow, std::size_t first, const TRowBlock& rows, int row);
  //! Executes stmt's parameter array of `sent` rows; throws when any failed.
  void ExecuteArray(odbc::Statement& stmt, std::size_t sent);
};

}  // namespace velmora
