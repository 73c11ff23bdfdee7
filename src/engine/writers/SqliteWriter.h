#pragma once
//! The SQLite row sink: prepared statements in large transactions (parameter
//! arrays in windows of the commit interval); a failed row does not abort the
//! transaction there, so single rows need no savepoint.

#include "engine/writers/UniDBWriter.h"

namespace velmora {

class TSqliteWriter : public TUniDBWriter {
 protected:
  //! An upsert (INSERT ... ON CONFLICT) needs a primary key or unique index
  //! on its key columns: throws Exception before the first row without one.
  void CheckBeforeLoad() override;
};

}  // namespace velmora
