/*
 * Writes rows into a SQLite file through the library's C API, on a connection the channel opens
 * itself. Prepare opens the file and prepares the single INSERT, the transaction and savepoint
 * calls run fixed statements through Exec, and WriteOne binds one row and steps the statement.
 * Errors are thrown as TSqliteError carrying SQLite's code, so that IsFatal can tell a file that
 * can take no more rows from a row the table refused. Prepare must come before any write.
 */
#include "engine/writers/SqliteLibChannel.h"

#include <sqlite3.h>

#include "base/Exception.h"
#include "engine/writers/OdbcWriteChannel.h"

namespace velmora {

namespace {

// An error that carries SQLite's primary result code, for IsFatal.
class TSqliteError : public Exception {
 public:
  TSqliteError(int code, const std::string& message) : Exception(message), Code(code) {}
  int Code;
};

bool IsFatalCode(int code) {
  // Extended codes keep the primary code in their low byte, so SQLITE_IOERR_WRITE counts as
  // SQLITE_IOERR; a constraint failure is not listed and fails only its row.
  switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return true;
    default:
      return false;
  }
}

}  // namespace

// InsertSql_ is built from the members, not the moved-from parameters; this works because
// InsertSql_ is declared after Columns_.
TSqliteLibChannel::TSqliteLibChannel(std::string file, std::string schema, std::string table,
                                     std::vector<TColumnBinding> columns, int busyMs)
    : File_(std::move(file)),
      Schema_(std::move(schema)),
      Table_(std::move(table)),
      Columns_(std::move(columns)),
      BusyMs_(busyMs),
      // The statement the driver's channel would run.
      InsertSql_(PlainInsertSql(TOdbcTargetDialect::ForKind("Sqlite"), Schema_, Table_, Columns_)) {}

TSqliteLibChannel::~TSqliteLibChannel() { Close(); }

// The statement is finalized before the connection closes, and both are nulled so that a second
// call does nothing.
void TSqliteLibChannel::Close() noexcept {
  if (Insert_) sqlite3_finalize(Insert_);
  Insert_ = nullptr;
  if (Db_) sqlite3_close_v2(Db_);
  Db_ = nullptr;
}

void TSqliteLibChannel::Prepare() {
  Close();
  // Read-write, never created (the writer made or found the table through
  // its own connection), one thread. Not a URI: the name is taken as it is.
  int rc = sqlite3_open_v2(File_.c_str(), &Db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // A failed open can still leave a handle; the message is taken from it when present, and Close
  // frees it.
  if (rc != SQLITE_OK) {
    std::string msg = Db_ ? sqlite3_errmsg(Db_) : sqlite3_errstr(rc);
    Close();
    throw Exception("Cannot open the SQLite file " + File_ + " for writing: " + msg);
  }
  // A zero or negative wait turns the busy handler off, so a locked file fails at once with
  // SQLITE_BUSY, which IsFatalCode treats as fatal.
  sqlite3_busy_timeout(Db_, BusyMs_ > 0 ? BusyMs_ : 0);
  // Foreign keys are checked per connection; the driver's connections check them (FKSupport=1).
  try {
    Exec("pragma foreign_keys = on");
  } catch (...) {
    Close();
    throw;
  }
  rc = sqlite3_prepare_v2(Db_, InsertSql_.c_str(), static_cast<int>(InsertSql_.size()), &Insert_, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = sqlite3_errmsg(Db_);
    Close();
    throw Exception(InsertSql_ + "\r\n" + msg);
  }
}

void TSqliteLibChannel::Unprepare() noexcept { Close(); }

void TSqliteLibChannel::Exec(const char* sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(Db_, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw TSqliteError(rc, std::string(sql) + "\r\n" + msg);
  }
}

void TSqliteLibChannel::StartTransaction() { Exec("begin"); }
void TSqliteLibChannel::Commit() { Exec("commit"); }
void TSqliteLibChannel::Rollback() noexcept {
  // SQLite may have rolled back by itself (a full disk, say): nothing is open then.
  if (Db_ && !sqlite3_get_autocommit(Db_)) sqlite3_exec(Db_, "rollback", nullptr, nullptr, nullptr);
}
// One fixed savepoint name: rolling back to it keeps it open, and the release closes it.
void TSqliteLibChannel::Savepoint() { Exec("savepoint velmora_window"); }
void TSqliteLibChannel::RollbackToSavepoint() { Exec("rollback to savepoint velmora_window"); }
void TSqliteLibChannel::ReleaseSavepoint() { Exec("release savepoint velmora_window"); }
void TSqliteLibChannel::Execute(const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(Db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw TSqliteError(rc, msg);
  }
}

bool TSqliteLibChannel::IsFatal(const std::exception& error) const {
  if (auto* e = dynamic_cast<const TSqliteError*>(&error)) return IsFatalCode(e->Code);
  // An error that is not SQLite's is fatal only once the connection is gone.
  return !Db_;
}

void TSqliteLibChannel::WriteOne(const TRowBlock& rows, int row) {
  const int n = static_cast<int>(Columns_.size());
  for (int c = 0; c < n; ++c) {
    TDataValue v = rows.Value(row, c);
    // SQLite parameters count from 1.
    const int p = c + 1;
    // The row's values stay put until the step is done: no copies.
    if (v.IsNull())
      sqlite3_bind_null(Insert_, p);
    else if (v.IsBytes())
      sqlite3_bind_blob64(Insert_, p, v.Data().data(), v.Size(), SQLITE_STATIC);
    else
      sqlite3_bind_text64(Insert_, p, v.Data().data(), v.Size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  const int rc = sqlite3_step(Insert_);
  if (rc != SQLITE_DONE) {
    // The message and code are read before the reset, so they describe the failed step.
    std::string msg = sqlite3_errmsg(Db_);
    const int code = sqlite3_extended_errcode(Db_);
    sqlite3_reset(Insert_);
    // Clearing the bindings on failure drops the pointers to this row's values; on success the
    // next row binds every parameter again.
    sqlite3_clear_bindings(Insert_);
    throw TSqliteError(code, msg);
  }
  sqlite3_reset(Insert_);
}

void TSqliteLibChannel::WriteMany(const TRowBlock& rows, const std::vector<int>& which) {
  // The first failing row throws, and the rest of the list is not written.
  for (int r : which) WriteOne(rows, r);
}

}  // namespace velmora
