#include "engine/writers/OdbcWriteChannel.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBQuery.h"
#include "dbaccess/odbc/OdbcError.h"

namespace velmora {

namespace {

std::string QualifiedName(const TOdbcTargetDialect& d, const std::string& schema, const std::string& table) {
  return (schema.empty() ? "" : QuoteWith(schema, d.QuoteOpen, d.QuoteClose) + ".") +
         QuoteWith(table, d.QuoteOpen, d.QuoteClose);
}

// Rows one INSERT takes at most, whatever the parameter limit allows: the
// server's work per row hardly falls beyond it, and a statement that fails
// sends its window back row by row all the same.
constexpr std::size_t kMaxRowsPerInsert = 100;

}  // namespace

TOdbcTargetDialect TOdbcTargetDialect::ForKind(const std::string& kind) {
  TOdbcTargetDialect d;
  if (SameText(kind, "MsSql")) {
    d.QuoteOpen = '[';
    d.QuoteClose = ']';
    d.SavepointSql = "save transaction %s";
    d.RollbackToSavepointSql = "rollback transaction %s";
    d.ReleaseSavepointSql = "";  // SQL Server keeps savepoints until the transaction ends
    // At most 2,100 parameters a statement, of which a driver stack may use
    // one or two itself: a margin is kept.
    d.MultiRowInsertParams = 2000;
    // The rows of one statement take identity values in the order of the
    // list in practice; SQL Server's documentation does not promise it
    // (unconfirmed). Every SQL Server trigger fires once per statement.
    d.StatementTriggersSql =
        "select count(*) from sys.triggers where parent_id = object_id(?) and is_disabled = 0"
        " and objectproperty(object_id, 'ExecIsInsertTrigger') = 1";
  } else if (SameText(kind, "Sqlite")) {
    // SQLite undoes only the failed statement and keeps the transaction.
    d.SurvivesFailedStatement = true;
    d.RefusesNulInText = true;
    // 999 markers a statement in SQLite before 3.32; its triggers fire per row.
    d.MultiRowInsertParams = 999;
  } else if (SameText(kind, "Postgres")) {
    d.RefusesNulInText = true;
    // The driver writes the values into the statement's text; the server
    // parses one statement per parameter row.
    d.MultiRowInsertParams = 2000;
    // Insert triggers FOR EACH STATEMENT (tgtype: bit 0 row, bit 2 insert).
    d.StatementTriggersSql =
        "select count(*) from pg_catalog.pg_trigger where tgrelid = ?::regclass and not tgisinternal"
        " and tgenabled <> 'D' and (tgtype & 1) = 0 and (tgtype & 4) <> 0";
  } else if (SameText(kind, "DB2")) {
    d.SavepointSql = "savepoint %s on rollback retain cursors";
    // DB2 takes TRUNCATE only as the first statement of a unit of work and
    // cannot undo it: the table is emptied before the load's transaction.
    d.EmptiesInTransaction = false;
    // One row per statement: DB2 for z/OS takes no list of rows in
    // INSERT ... VALUES (unconfirmed for the servers users run; kept safe).
  }
  return d;
}

std::string PlainInsertSql(const TOdbcTargetDialect& dialect, const std::string& schema, const std::string& table,
                           const std::vector<TColumnBinding>& columns) {
  return MultiRowInsertSql(dialect, schema, table, columns, 1);
}

std::string MultiRowInsertSql(const TOdbcTargetDialect& dialect, const std::string& schema, const std::string& table,
                              const std::vector<TColumnBinding>& columns, std::size_t rows) {
  const char o = dialect.QuoteOpen, c = dialect.QuoteClose;
  std::string names, marks;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) names += ",", marks += ",";
    names += QuoteWith(columns[i].Name, o, c);
    marks += "?";
  }
  std::string sql = "insert into " + QualifiedName(dialect, schema, table) + " (" + names + ") values ";
  sql.reserve(sql.size() + rows * (marks.size() + 3));
  for (std::size_t r = 0; r < rows; ++r) {
    if (r) sql += ",";
    sql += "(" + marks + ")";
  }
  return sql;
}

TOdbcWriteChannel::TOdbcWriteChannel(odbc::Connection& connection, TOdbcTargetDialect dialect, std::string schema,
                                     std::string table, std::vector<TColumnBinding> columns)
    : Connection_(connection),
      Dialect_(std::move(dialect)),
      Columns_(std::move(columns)),
      Schema_(std::move(schema)),
      Table_(std::move(table)),
      Sql_(PlainInsertSql(Dialect_, Schema_, Table_, Columns_)) {
  for (std::size_t i = 0; i < Columns_.size(); ++i) Markers_.push_back(static_cast<int>(i));
}

void TOdbcWriteChannel::SetStatement(const std::string& sql, std::vector<int> columnOfMarker) {
  for (int c : columnOfMarker)
    if (c < 0 || c >= static_cast<int>(Columns_.size()))
      throw Exception("The statement binds a column that is not written\r\n" + sql);
  Sql_ = sql;
  Markers_ = std::move(columnOfMarker);
  InsertsEveryRow_ = false;
}

void TOdbcWriteChannel::PrepareInsert(odbc::Statement& stmt, const std::string& sql, std::size_t rows) {
  stmt.Prepare(sql);
  stmt.SetParamCount(Markers_.size() * rows);
  for (std::size_t i = 0; i < Markers_.size(); ++i) {
    const TColumnBinding& col = Columns_[Markers_[i]];
    SQLSMALLINT type = SqlTypeOfFieldType(col.Type);
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    if (type == SQL_DECIMAL)
      size = col.Size ? col.Size : 38, digits = static_cast<SQLSMALLINT>(col.Scale);
    else if (type == SQL_TYPE_TIMESTAMP)
      digits = static_cast<SQLSMALLINT>(col.Scale), size = 20 + col.Scale;
    else if (type == 0 || type == SQL_VARBINARY)
      size = col.Size;  // text (0: the statement picks its character type) and bytes
    for (std::size_t r = 0; r < rows; ++r) stmt.SetParamType(r * Markers_.size() + i, type, size, digits);
  }
}

std::size_t TOdbcWriteChannel::ChooseRowsPerInsert() {
  if (!InsertsEveryRow_ || Dialect_.MultiRowInsertParams <= 0 || Markers_.empty()) return 1;
  const std::size_t rows =
      std::min(kMaxRowsPerInsert, static_cast<std::size_t>(Dialect_.MultiRowInsertParams) / Markers_.size());
  if (rows < 2) return 1;
  if (Dialect_.StatementTriggersSql.empty()) return rows;
  // A trigger that fires once per statement would see many rows at once
  // where it saw one: such tables keep one row per statement, and so do
  // tables whose triggers cannot be looked up.
  try {
    odbc::Statement q(Connection_);
    q.Prepare(Dialect_.StatementTriggersSql);
    q.SetParamCount(1);
    q.SetText(0, 0, QualifiedName(Dialect_, Schema_, Table_));
    q.Execute();
    const bool none = q.Fetch() && q.RowsInBlock() > 0 && !q.IsNull(0, 0) && q.Text(0, 0) == "0";
    q.CloseCursor();
    return none ? rows : 1;
  } catch (const std::exception& e) {
    TLog::Logger().Debug("Insert triggers of " + Table_ + " not known, one row per statement: " + e.what());
    return 1;
  }
}

void TOdbcWriteChannel::Prepare() {
  try {
    Multi_.reset();
    RowsPerInsert_ = ChooseRowsPerInsert();
    Stmt_ = std::make_unique<odbc::Statement>(Connection_);
    PrepareInsert(*Stmt_, Sql_, 1);
    if (RowsPerInsert_ > 1) {
      Multi_ = std::make_unique<odbc::Statement>(Connection_);
      PrepareInsert(*Multi_, MultiRowInsertSql(Dialect_, Schema_, Table_, Columns_, RowsPerInsert_), RowsPerInsert_);
    }
    Control_ = std::make_unique<odbc::Statement>(Connection_);
  } catch (const std::exception& e) {
    Stmt_.reset();
    Multi_.reset();
    RowsPerInsert_ = 1;
    throw Exception(Sql_ + "\r\n" + e.what());
  }
}

void TOdbcWriteChannel::Unprepare() noexcept {
  Stmt_.reset();
  Multi_.reset();
  Control_.reset();
}

void TOdbcWriteChannel::StartTransaction() { Connection_.SetAutoCommit(false); }

void TOdbcWriteChannel::Commit() {
  Connection_.Commit();
  Connection_.SetAutoCommit(true);
}

void TOdbcWriteChannel::Rollback() noexcept {
  try {
    Connection_.Rollback();
    Connection_.SetAutoCommit(true);
  } catch (...) {
    // the next call that needs the connection reports it
  }
}

void TOdbcWriteChannel::Control(const std::string& pattern) {
  if (pattern.empty()) return;
  Control_->ExecDirect(ReplaceAll(pattern, "%s", "velmora_window"));
  Control_->CloseCursor();
}

void TOdbcWriteChannel::Execute(const std::string& sql) {
  odbc::Statement st(Connection_);
  st.ExecDirect(sql);
  st.CloseCursor();
}

void TOdbcWriteChannel::Savepoint() { Control(Dialect_.SavepointSql); }
void TOdbcWriteChannel::RollbackToSavepoint() { Control(Dialect_.RollbackToSavepointSql); }
void TOdbcWriteChannel::ReleaseSavepoint() { Control(Dialect_.ReleaseSavepointSql); }

bool TOdbcWriteChannel::IsFatal(const std::exception& error) const {
  if (auto* e = dynamic_cast<const odbc::OdbcError*>(&error); e && e->IsConnectionError()) return true;
  return !Connection_.Alive();
}

void TOdbcWriteChannel::SetRow(odbc::Statement& stmt, std::size_t p, std::size_t first, const TRowBlock& rows,
                               int row) {
  for (std::size_t c = 0; c < Markers_.size(); ++c) {
    TDataValue v = rows.Value(row, Markers_[c]);
    if (v.IsNull())
      stmt.SetNull(p, first + c);
    else if (v.IsBytes())
      stmt.SetBytes(p, first + c, v.Data());
    else if (Dialect_.RefusesNulInText && v.Data().find('\0') != std::string_view::npos)
      throw Exception("Column " + Columns_[static_cast<std::size_t>(Markers_[c])].Name +
                      ": a text with a NUL character cannot be stored");
    else
      try {
        stmt.SetText(p, first + c, v.Data());
      } catch (const odbc::OdbcError& e) {
        // A text the driver cannot be handed (not UTF-8): the row fails, and
        // the message says which column held it.
        throw Exception("Column " + Columns_[static_cast<std::size_t>(Markers_[c])].Name + ": " + e.what());
      }
  }
}

void TOdbcWriteChannel::ExecuteArray(odbc::Statement& stmt, std::size_t sent) {
  stmt.Execute();
  stmt.CloseCursor();
  for (SQLUSMALLINT s : stmt.ParamStatus())
    if (s == SQL_PARAM_ERROR || s == SQL_PARAM_DIAG_UNAVAILABLE)
      throw Exception("The driver reported a failed row in the batch");
  if (InsertsEveryRow_ && stmt.RowCount() >= 0 && stmt.RowCount() != static_cast<SQLLEN>(sent))
    throw Exception("The batch wrote " + std::to_string(stmt.RowCount()) + " of " + std::to_string(sent) + " rows");
}

void TOdbcWriteChannel::WriteMany(const TRowBlock& rows, const std::vector<int>& which) {
  // Whole statements of RowsPerInsert_ rows first, in one array; the rows
  // left over go in the one-row statement's array, after them.
  const std::size_t per = RowsPerInsert_;
  const std::size_t whole = Multi_ ? which.size() / per * per : 0;
  if (whole > 0) {
    Multi_->SetParamSetSize(whole / per);
    for (std::size_t k = 0; k < whole; ++k) SetRow(*Multi_, k / per, (k % per) * Markers_.size(), rows, which[k]);
    ExecuteArray(*Multi_, whole);
  }
  if (whole == which.size()) return;
  Stmt_->SetParamSetSize(which.size() - whole);
  for (std::size_t k = whole; k < which.size(); ++k) SetRow(*Stmt_, k - whole, 0, rows, which[k]);
  ExecuteArray(*Stmt_, which.size() - whole);
}

void TOdbcWriteChannel::WriteOne(const TRowBlock& rows, int row) {
  Stmt_->SetParamSetSize(1);
  SetRow(*Stmt_, 0, 0, rows, row);
  Stmt_->Execute();
  Stmt_->CloseCursor();
}

}  // namespace velmora
