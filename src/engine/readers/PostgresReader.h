#pragma once
//! The Postgres row source. The driver holds a whole fetch of its cursor in
//! memory, a fixed number of rows whatever their size: fine for short rows,
//! gigabytes for rows of large objects. So the reader declares a cursor of its
//! own inside a read-only transaction on the source connection and fetches
//! pages sized by the data (TOdbcRowCursor::OpenPaged). A statement that
//! cannot be a cursor's query (not a SELECT, VALUES or WITH ... SELECT) is
//! run as it is, through the driver's own cursor.
//!
//! Queries are first read through a libpq connection of their own as
//! "COPY (<query>) TO STDOUT" (TPgCopyOutCursor): one stream instead of page
//! after page, and no UTF-16 round trip in the driver. The count and the
//! dates-as-text rewrite (GetReadSQL) still go through the ODBC connection. A
//! query that libpq cannot start (no connection, or it uses objects only the
//! ODBC session sees, such as its temporary tables) falls back to the cursor
//! above.
//!
//! One thread; the source connection must not be used by anyone else while
//! the reader is open (its transaction is the reader's).

#include <memory>

#include "engine/readers/PgCopyOutCursor.h"
#include "engine/readers/UniDBReader.h"

namespace velmora {

class TPgConnection;

class TPostgresReader : public TUniDBReader {
 public:
  TPostgresReader();
  ~TPostgresReader() override;
  void Open() override;
  void OpenFirst(int n) override;
  void Close() override;
  void GotoIndex(std::int64_t n) override;
  bool HasNext() override;
  void Next() override;
  std::string GetFieldName(int i) override;
  TDataValue GetValue(int i) override;
  //! True while the open result is read through libpq (for tests).
  bool ReadsThroughCopy() const { return Copy_.Active(); }

 private:
  std::unique_ptr<TPgConnection> Pg_;
  TPgCopyOutCursor Copy_;
  //! Starts the COPY read; false (nothing left open) when it cannot start.
  bool OpenCopy();
  void CloseCopy() noexcept;
  bool OwnTransaction_ = false;
  //! Declares the cursor; false (nothing left open) when the statement cannot be one.
  bool DeclareCursor();
  void EndTransaction() noexcept;
};

}  // namespace velmora
