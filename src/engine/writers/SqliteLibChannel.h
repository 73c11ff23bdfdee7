#pragma once
//! Rows into a SQLite file through the SQLite library, on a connection of
//! the channel's own: one INSERT prepared once and run for every row (the
//! ODBC driver prepares it again for every row and takes the database's lock
//! around every call). Used by the SQLite writer for plain inserts.
//!
//! Values are bound as the ODBC channel hands them to the SQLite driver, so
//! that a row is stored the same way whichever path writes it: text as text
//! (the column's affinity then decides, as for the driver), bytes as a blob,
//! NULL as NULL.
//!
//! A failed statement leaves the transaction usable (SQLite undoes only the
//! statement). One thread; the channel owns its connection.

#include <string>
#include <vector>

#include "engine/writers/ValueBinder.h"
#include "engine/writers/WriteChannel.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

class TSqliteLibChannel : public TWriteChannel {
 public:
  //! Writes into schema.table of the file (schema may be empty: "main")
  //! the given columns; waits up to busyMs for another connection's lock.
  TSqliteLibChannel(std::string file, std::string schema, std::string table, std::vector<TColumnBinding> columns,
                    int busyMs);
  ~TSqliteLibChannel() override;

  //! Opens the file (read-write, never created) and prepares the INSERT.
  //! Throws Exception with SQLite's message.
  void Prepare() override;
  void Unprepare() noexcept override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() noexcept override;
  void Savepoint() override;
  void RollbackToSavepoint() override;
  void ReleaseSavepoint() override;
  void Execute(const std::string& sql) override;
  bool SurvivesFailedStatement() const override { return true; }
  bool CanWriteMany() const override { return true; }
  void WriteMany(const TRowBlock& rows, const std::vector<int>& which) override;
  void WriteOne(const TRowBlock& rows, int row) override;
  //! The file cannot take more rows (full disk, I/O error, read-only or
  //! damaged file, out of memory): the load ends.
  bool IsFatal(const std::exception& error) const override;
  std::string Describe() const override { return InsertSql_; }

 private:
  std::string File_, Schema_, Table_;
  std::vector<TColumnBinding> Columns_;
  int BusyMs_;
  std::string InsertSql_;
  sqlite3* Db_ = nullptr;
  sqlite3_stmt* Insert_ = nullptr;
  void Exec(const char* sql);
  void Close() noexcept;
};

}  // namespace velmora
