#pragma once
//! The PostgreSQL row sink: loads through libpq's COPY ("copy") when the load
//! appends or replaces, on a connection of its own opened with the target's
//! settings; updates and upserts go through ODBC parameter arrays. Failed
//! windows are replayed row by row under savepoints either way.
//!
//! Identity and serial columns that the load wrote have their sequence moved
//! past the table's largest key afterwards (explicit values do not advance
//! it), so the next row the table numbers itself gets a fresh key.

#include <memory>
#include <string>
#include <vector>

#include "engine/writers/UniDBWriter.h"

namespace velmora {

class TPgConnection;

class TPostgresWriter : public TUniDBWriter {
 public:
  TPostgresWriter();
  ~TPostgresWriter() override;
  void AfterWork() override;

 protected:
  std::string ChooseWriteMode() override;
  std::unique_ptr<TWriteChannel> MakeChannel(const std::string& mode, const std::vector<TColumnBinding>& cols) override;
  //! Throws Exception before the first row when a written column is one the
  //! server generates always (GeneratedColumns.h), and for an upsert (INSERT
  //! ... ON CONFLICT) without a primary key or unique index on its keys.
  void CheckBeforeLoad() override;
  //! Finds the written identity columns; a catalog error is logged (debug).
  void BeforeLoad() override;
  //! Moves their sequences; a failure is logged as a warning (the rows are
  //! loaded and committed).
  void AfterLoad() override;

 private:
  std::unique_ptr<TPgConnection> Copy_;
  std::vector<std::string> IdentityColumns_;
};

}  // namespace velmora
