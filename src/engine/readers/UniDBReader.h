#pragma once
//! The database row source over ODBC: runs the statement, reads forward in
//! blocks of FetchRows rows, counts the rows once per open.
//!
//! Streaming needs the driver's help: the PostgreSQL driver must run with
//! UseDeclareFetch=1 (and a fetch size) and the SQLite driver with StepAPI=1,
//! or they hold the whole result in memory; the kinds' connection strings set
//! them.
//!
//! Record count: "select count(1) from (<SQL>) a"; when that fails (a CTE, an
//! ORDER BY the server refuses in a derived table) the count is -1 and the
//! reader asks the converter to read to the end (IgnoreRecordCount) instead of
//! stopping before the first row.
//!
//! One thread; the connection is not owned and must outlive the reader.

#include <memory>

#include "engine/readers/DBReader.h"
#include "engine/readers/OdbcRowCursor.h"

namespace velmora {

class TDBConnection;

class TUniDBReader : public TDBReader {
 public:
  //! Binds the reader to a connection (not owned).
  virtual void SetConnection(TDBConnection& connection);
  TDBConnection* Connection() const { return Connection_; }

  //! Logs "TUniDBReader.Open" and the SQL; runs it; fills FieldNames (first
  //! open only); counts; RecordIndex = 1. Throws the database's error.
  void Open() override;
  void Close() override;
  //! A query source reads at most n rows (the kind's LimitRows); a table
  //! source opens normally. A failing open leaves the reader closed.
  void OpenFirst(int n) override;
  //! Throws "Query is nil" / "Query is not active" / "Query is end" for a
  //! reader that cannot be on row 1.
  void GotoIndex(std::int64_t n) override;
  bool HasNext() override;
  void Next() override;
  std::string GetFieldName(int i) override;
  TDataValue GetValue(int i) override;
  bool IgnoreRecordCount() override { return RecordCount < 0; }
  void SetFetchRows(int rows) override { FetchRows_ = rows < 1 ? 1 : rows; }
  int GetFetchRows() const override { return FetchRows_; }
  //! Measures RecordCount (see the header comment).
  virtual void CalcRecordCount();

 protected:
  TDBConnection* Connection_ = nullptr;
  TOdbcRowCursor Cursor_;
  int FetchRows_ = 50;
  void RequireConnection() const;
};

}  // namespace velmora
