#pragma once
//! The Sqlite row source. Statements that only read are read through the
//! SQLite library on a read-only connection of its own (TSqliteCursor): several
//! times cheaper per value than the ODBC driver, and doubles keep every digit.
//! The record count still goes through the ODBC connection. What the library
//! cannot read that way (a statement that writes, or one that needs the ODBC
//! session: its temporary tables or attached files) is read through the driver
//! as before.
//!
//! One thread; the connection is not owned and must outlive the reader.

#include "engine/readers/SqliteCursor.h"
#include "engine/readers/UniDBReader.h"

namespace velmora {

class TSqliteReader : public TUniDBReader {
 public:
  ~TSqliteReader() override { Direct_.Close(); }
  void Open() override;
  void OpenFirst(int n) override;
  void Close() override;
  void GotoIndex(std::int64_t n) override;
  bool HasNext() override;
  void Next() override;
  std::string GetFieldName(int i) override;
  TDataValue GetValue(int i) override;
  //! True while the open result is read through the SQLite library (for tests).
  bool ReadsDirectly() const { return Direct_.Active(); }

 private:
  TSqliteCursor Direct_;
  //! Starts the direct read; false (nothing left open) when it cannot start.
  bool OpenDirect();
};

}  // namespace velmora
