#include "engine/writers/OdbcWriteChannel.h"

#include "base/Exception.h"
#include "base/TextUtils.h"
#include "dbaccess/odbc/OdbcError.h"

namespace velmora {

namespace {

std::string Quote(const std::string& name, char open, char close) {
  std::string out(1, open);
  for (char c : name) {
    out += c;
    if (c == close) out += c;
  }
  return out + close;
}

}  // namespace

TOdbcTargetDialect TOdbcTargetDialect::ForKind(const std::string& kind) {
  TOdbcTargetDialect d;
  if (SameText(kind, "MsSql")) {
    d.QuoteOpen = '[';
    d.QuoteClose = ']';
    d.SavepointSql = "save transaction %s";
    d.RollbackToSavepointSql = "rollback transaction %s";
    d.ReleaseSavepointSql = "";  // SQL Server keeps savepoints until the transaction ends
  } else if (SameText(kind, "Sqlite")) {
    // SQLite undoes only the failed statement and keeps the transaction.
    d.SurvivesFailedStatement = true;
    d.RefusesNulInText = true;
  } else if (SameText(kind, "Postgres")) {
    d.RefusesNulInText = true;
  } else if (SameText(kind, "DB2")) {
    d.SavepointSql = "savepoint %s on rollback retain cursors";
  }
  return d;
}

std::string PlainInsertSql(const TOdbcTargetDialect& dialect, const std::string& schema, const std::string& table,
                           const std::vector<TColumnBinding>& columns) {
  const char o = dialect.QuoteOpen, c = dialect.QuoteClose;
  std::string names, marks;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i) names += ",", marks += ",";
    names += Quote(columns[i].Name, o, c);
    marks += "?";
  }
  return "insert into " + (schema.empty() ? "" : Quote(schema, o, c) + ".") + Quote(table, o, c) + " (" + names +
         ") values (" + marks + ")";
}

SQLSMALLINT OdbcSqlTypeOf(const TColumnBinding& c) {
  switch (c.Type) {
    case ftShortint:
    case ftByte:
    case ftSmallint:
      return SQL_SMALLINT;
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      return SQL_INTEGER;
    case ftLargeint:
    case ftLongWord:
      return SQL_BIGINT;
    case ftBCD:
    case ftFMTBcd:
    case ftCurrency:
      return SQL_DECIMAL;
    case ftFloat:
    case ftExtended:
      return SQL_DOUBLE;
    case ftSingle:
      return SQL_REAL;
    case ftBoolean:
      return SQL_BIT;
    case ftDate:
      return SQL_TYPE_DATE;
    case ftTime:
      return SQL_TYPE_TIME;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset:
      return SQL_TYPE_TIMESTAMP;
    case ftBytes:
    case ftVarBytes:
    case ftTypedBinary:
      return SQL_VARBINARY;
    case ftBlob:
    case ftGraphic:
    case ftOraBlob:
      return SQL_LONGVARBINARY;
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftWideMemo:
      return SQL_WLONGVARCHAR;
    default:
      return SQL_WVARCHAR;
  }
}

TOdbcWriteChannel::TOdbcWriteChannel(odbc::Connection& connection, TOdbcTargetDialect dialect, std::string schema,
                                     std::string table, std::vector<TColumnBinding> columns)
    : Connection_(connection),
      Dialect_(std::move(dialect)),
      Columns_(std::move(columns)),
      Sql_(PlainInsertSql(Dialect_, schema, table, Columns_)) {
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

void TOdbcWriteChannel::Prepare() {
  try {
    Stmt_ = std::make_unique<odbc::Statement>(Connection_);
    Stmt_->Prepare(Sql_);
    Stmt_->SetParamCount(Markers_.size());
    for (std::size_t i = 0; i < Markers_.size(); ++i) {
      const TColumnBinding& col = Columns_[Markers_[i]];
      SQLSMALLINT type = OdbcSqlTypeOf(col);
      SQLULEN size = 0;
      SQLSMALLINT digits = 0;
      if (type == SQL_DECIMAL)
        size = col.Size ? col.Size : 38, digits = static_cast<SQLSMALLINT>(col.Scale);
      else if (type == SQL_TYPE_TIMESTAMP)
        digits = static_cast<SQLSMALLINT>(col.Scale), size = 20 + col.Scale;
      else if (type == SQL_WVARCHAR || type == SQL_VARBINARY)
        size = col.Size;
      Stmt_->SetParamType(i, type, size, digits);
    }
    Control_ = std::make_unique<odbc::Statement>(Connection_);
  } catch (const std::exception& e) {
    Stmt_.reset();
    throw Exception(Sql_ + "\r\n" + e.what());
  }
}

void TOdbcWriteChannel::Unprepare() noexcept {
  Stmt_.reset();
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

void TOdbcWriteChannel::Savepoint() { Control(Dialect_.SavepointSql); }
void TOdbcWriteChannel::RollbackToSavepoint() { Control(Dialect_.RollbackToSavepointSql); }
void TOdbcWriteChannel::ReleaseSavepoint() { Control(Dialect_.ReleaseSavepointSql); }

bool TOdbcWriteChannel::IsFatal(const std::exception& error) const {
  if (auto* e = dynamic_cast<const odbc::OdbcError*>(&error); e && e->IsConnectionError()) return true;
  return !Connection_.Alive();
}

void TOdbcWriteChannel::SetRow(std::size_t p, const TRowBlock& rows, int row) {
  for (std::size_t c = 0; c < Markers_.size(); ++c) {
    TDataValue v = rows.Value(row, Markers_[c]);
    if (v.IsNull())
      Stmt_->SetNull(p, c);
    else if (v.IsBytes())
      Stmt_->SetBytes(p, c, v.Data());
    else if (Dialect_.RefusesNulInText && v.Data().find('\0') != std::string_view::npos)
      throw Exception("Column " + Columns_[static_cast<std::size_t>(Markers_[c])].Name +
                      ": a text with a NUL character cannot be stored");
    else
      try {
        Stmt_->SetText(p, c, v.Data());
      } catch (const odbc::OdbcError& e) {
        // A text the driver cannot be handed (not UTF-8): the row fails, and
        // the message says which column held it.
        throw Exception("Column " + Columns_[static_cast<std::size_t>(Markers_[c])].Name + ": " + e.what());
      }
  }
}

void TOdbcWriteChannel::WriteMany(const TRowBlock& rows, const std::vector<int>& which) {
  Stmt_->SetParamSetSize(which.size());
  for (std::size_t k = 0; k < which.size(); ++k) SetRow(k, rows, which[k]);
  Stmt_->Execute();
  Stmt_->CloseCursor();
  for (SQLUSMALLINT s : Stmt_->ParamStatus())
    if (s == SQL_PARAM_ERROR || s == SQL_PARAM_DIAG_UNAVAILABLE)
      throw Exception("The driver reported a failed row in the batch");
  if (InsertsEveryRow_ && Stmt_->RowCount() >= 0 && Stmt_->RowCount() != static_cast<SQLLEN>(which.size()))
    throw Exception("The batch wrote " + std::to_string(Stmt_->RowCount()) + " of " + std::to_string(which.size()) +
                    " rows");
}

void TOdbcWriteChannel::WriteOne(const TRowBlock& rows, int row) {
  Stmt_->SetParamSetSize(1);
  SetRow(0, rows, row);
  Stmt_->Execute();
  Stmt_->CloseCursor();
}

}  // namespace velmora
