#pragma once
//! The SQLite row sink: prepared statements in large transactions (windows of
//! the commit interval); a failed row does not abort the transaction there,
//! so single rows need no savepoint. Plain inserts go through the SQLite
//! library on a connection of their own (one INSERT prepared once); updates
//! and upserts through the ODBC driver.

#include "engine/writers/UniDBWriter.h"

namespace velmora {

class TSqliteWriter : public TUniDBWriter {
 protected:
  //! Throws Exception before the first row when a written column is a
  //! generated column (GeneratedColumns.h), and for an upsert (INSERT ...
  //! ON CONFLICT) without a primary key or unique index on its keys.
  void CheckBeforeLoad() override;
  //! Plain inserts into a database file go through the library; updates,
  //! upserts and a database that is no plain file go through the driver.
  std::unique_ptr<TWriteChannel> MakeChannel(const std::string& mode, const std::vector<TColumnBinding>& cols) override;
};

}  // namespace velmora
