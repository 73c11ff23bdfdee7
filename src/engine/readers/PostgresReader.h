#pragma once
//! The Postgres row source. The driver holds a whole fetch of its cursor in
//! memory, a fixed number of rows whatever their size: fine for short rows,
//! gigabytes for rows of large objects. So the reader declares a cursor of its
//! own inside a read-only transaction on the source connection and fetches
//! pages sized by the data (TOdbcRowCursor::OpenPaged). A statement that
//! cannot be a cursor's query (not a SELECT, VALUES or WITH ... SELECT) is
//! run as it is, through the driver's own cursor.
//!
//! One thread; the source connection must not be used by anyone else while
//! the reader is open (its transaction is the reader's).

#include "engine/readers/UniDBReader.h"

namespace velmora {

class TPostgresReader : public TUniDBReader {
 public:
  void Open() override;
  void Close() override;

 private:
  bool OwnTransaction_ = false;
  //! Declares the cursor; false (nothing left open) when the statement cannot be one.
  bool DeclareCursor();
  void EndTransaction() noexcept;
};

}  // namespace velmora
