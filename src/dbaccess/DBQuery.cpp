/*
 * Maps between ODBC SQL types and the platform field types, holds per-row parameter values, and
 * drives an ODBC statement for one query text. SetSQL translates named markers to "?" and rebuilds
 * the parameter list, carrying over values of names that remain. Execute and Open both close any
 * previous result, bind every marker from its parameter by name, and then run the prepared
 * statement or execute the text directly. Open also builds field descriptions and fetches the
 * first block of rows, which Next walks row by row. The statement handle is created lazily and is
 * freed whenever the query is closed while unprepared.
 */
#include "dbaccess/DBQuery.h"

#include <cstdio>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/odbc/OdbcError.h"

namespace velmora {

TFieldType FieldTypeOfSqlType(SQLSMALLINT sqlType, SQLSMALLINT decimalDigits) {
  switch (sqlType) {
    case SQL_CHAR:
      return ftFixedChar;
    case SQL_VARCHAR:
      return ftString;
    case SQL_LONGVARCHAR:
      return ftMemo;
    case SQL_WCHAR:
      return ftFixedWideChar;
    case SQL_WVARCHAR:
      return ftWideString;
    case SQL_WLONGVARCHAR:
      return ftWideMemo;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      return ftFMTBcd;
    case SQL_BIT:
      return ftBoolean;
    case SQL_TINYINT:
      return ftShortint;
    case SQL_SMALLINT:
      return ftSmallint;
    case SQL_INTEGER:
      return ftInteger;
    case SQL_BIGINT:
      return ftLargeint;
    case SQL_REAL:
      return ftSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return ftFloat;
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return ftDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return ftTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      // A timestamp column that declares fraction digits keeps them as ftTimeStamp; with zero
      // digits it is a plain ftDateTime.
      return decimalDigits > 0 ? ftTimeStamp : ftDateTime;
    case -155:
      return ftTimeStampOffset;  // SQL Server datetimeoffset
    case SQL_BINARY:
      return ftBytes;
    case SQL_VARBINARY:
      return ftVarBytes;
    case SQL_LONGVARBINARY:
      return ftBlob;
    case SQL_GUID:
      return ftGuid;
    case -152:
      return ftWideMemo;  // SQL Server xml
    default:
      return ftUnknown;
  }
}

// Returns 0 for any type it does not list; BindParams then skips SetParamType, so the statement
// binds the value as character data.
SQLSMALLINT SqlTypeOfFieldType(TFieldType t) {
  switch (t) {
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
      return SQL_TYPE_TIMESTAMP;
    case ftBytes:
    case ftVarBytes:
      return SQL_VARBINARY;
    case ftBlob:
    case ftGraphic:
    case ftOraBlob:
    case ftTypedBinary:
      return SQL_LONGVARBINARY;
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftWideMemo:
      return SQL_WLONGVARCHAR;
    default:
      return 0;
  }
}

// ---- TDBParam -----------------------------------------------------------------

TDBParam::Value& TDBParam::At(std::size_t row) {
  // Growing fills the new rows with default Values, which are NULL, so setting row 3 on an empty
  // parameter leaves rows 0 to 2 NULL.
  if (row >= Values_.size()) Values_.resize(row + 1);
  return Values_[row];
}

void TDBParam::SetNull(std::size_t row) { At(row) = {}; }

void TDBParam::SetText(const std::string& utf8, std::size_t row) { At(row) = {false, false, utf8}; }

void TDBParam::SetBytes(const std::string& bytes, std::size_t row) { At(row) = {false, true, bytes}; }

void TDBParam::SetInteger(long long value, std::size_t row) { SetText(std::to_string(value), row); }

void TDBParam::SetFloat(double value, std::size_t row) {
  char buf[40];
  // Seventeen significant digits are enough to round-trip any double, and 40 bytes holds the
  // longest "%.17g" output.
  std::snprintf(buf, sizeof buf, "%.17g", value);
  SetText(buf, row);
}

void TDBParam::SetBoolean(bool value, std::size_t row) { SetText(value ? "1" : "0", row); }

// A row that was never set reads as NULL, so a parameter array longer than the values given binds
// NULLs.
bool TDBParam::IsNull(std::size_t row) const { return row >= Values_.size() || Values_[row].Null; }

void TDBParam::Clear() { Values_.clear(); }

// ---- TDBQuery -----------------------------------------------------------------

TDBQuery::TDBQuery(TDBConnection& connection) : Connection_(&connection) {}

TDBQuery::~TDBQuery() { Close(); }

odbc::Statement& TDBQuery::Stmt() {
  // Checked on every call, so a query whose connection has been closed fails here instead of using
  // a stale handle.
  if (!Connection_->Connected()) throw Exception("Not connected");
  if (!Stmt_) {
    Stmt_ = std::make_unique<odbc::Statement>(Connection_->Handle());
    // Single-row reads are switched on only when the helper reports that the declared column sizes
    // are not limits.
    Stmt_->SetSingleRowReads(!Connection_->Helper().ColumnSizesAreLimits());
  }
  return *Stmt_;
}

void TDBQuery::SetSQL(const std::string& sql) {
  // Close and Unprepare come before the text changes, so no cursor or preparation of the old text
  // survives.
  Close();
  Unprepare();
  Sql_ = sql;
  Translated_ = TranslateNamedParams(sql, Connection_->Helper().GetSqlDialect());
  // Drivers wrap a query in text of their own (psqlodbc: a cursor
  // declaration); a final "--" comment must not swallow what they append.
  if (Translated_.Sql.find("--") != std::string::npos) Translated_.Sql += "\n";
  std::vector<std::unique_ptr<TDBParam>> params;
  for (const std::string& name : ParamNamesOf(Translated_)) {
    std::unique_ptr<TDBParam> p;
    for (auto& old : Params_)
      if (old && SameText(old->Name_, name)) p = std::move(old);
    if (!p) {
      p = std::make_unique<TDBParam>();
      p->Name_ = name;
    }
    params.push_back(std::move(p));
  }
  Params_ = std::move(params);
}

void TDBQuery::Prepare() {
  odbc::Statement& st = Stmt();
  if (!st.Prepared()) st.Prepare(Translated_.Sql);
}

bool TDBQuery::Prepared() const { return Stmt_ && Stmt_->Prepared(); }

void TDBQuery::Unprepare() noexcept {
  Active_ = false;
  Eof_ = true;
  Stmt_.reset();
}

std::vector<std::string> TDBQuery::ParamNames() const {
  std::vector<std::string> names;
  for (const auto& p : Params_) names.push_back(p->Name());
  return names;
}

TDBParam* TDBQuery::FindParam(const std::string& name) {
  for (auto& p : Params_)
    if (SameText(p->Name(), name)) return p.get();
  return nullptr;
}

TDBParam& TDBQuery::ParamByName(const std::string& name) {
  if (TDBParam* p = FindParam(name)) return *p;
  throw Exception("Parameter \"" + name + "\" not found");
}

void TDBQuery::SetArraySize(std::size_t rows) { ArraySize_ = std::max<std::size_t>(rows, 1); }

void TDBQuery::BindParams() {
  odbc::Statement& st = Stmt();
  st.SetParamSetSize(ArraySize_);
  st.SetParamCount(Translated_.Markers.size());
  for (std::size_t i = 0; i < Translated_.Markers.size(); ++i) {
    // Each marker position looks up its parameter by name, so a name written twice in the text
    // binds the same values at both positions.
    TDBParam& p = ParamByName(Translated_.Markers[i]);
    SQLSMALLINT sqlType = SqlTypeOfFieldType(p.DataType);
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    for (std::size_t r = 0; r < ArraySize_; ++r) {
      if (p.IsNull(r)) {
        st.SetNull(r, i);
        continue;
      }
      const TDBParam::Value& v = p.Values_[r];
      if (v.Binary)
        st.SetBytes(r, i, v.Data);
      else
        st.SetText(r, i, v.Data);
      // Example: "12.345" has scale 3 and length 6. Across the rows, digits keeps the largest
      // scale and size the longest text.
      if (sqlType == SQL_DECIMAL) {
        // Exact decimals: precision and scale from the texts themselves.
        std::size_t dot = v.Data.find('.');
        std::size_t scale = dot == std::string::npos ? 0 : v.Data.size() - dot - 1;
        digits = std::max<SQLSMALLINT>(digits, static_cast<SQLSMALLINT>(scale));
        size = std::max<SQLULEN>(size, v.Data.size());
      } else if (sqlType == SQL_TYPE_TIMESTAMP) {
        std::size_t dot = v.Data.find('.');
        std::size_t frac = dot == std::string::npos ? 0 : v.Data.size() - dot - 1;
        digits = std::max<SQLSMALLINT>(digits, static_cast<SQLSMALLINT>(std::min<std::size_t>(frac, 9)));
      }
    }
    if (sqlType == SQL_TYPE_TIMESTAMP) size = 19 + (digits ? digits + 1 : 0);
    // The decimal size is kept between 1 and 38 whatever the texts' lengths.
    if (sqlType == SQL_DECIMAL) size = std::min<SQLULEN>(std::max<SQLULEN>(size, 1), 38);
    if (sqlType != 0) st.SetParamType(i, sqlType, size, digits);
  }
}

long long TDBQuery::Execute() {
  // Close frees an unprepared statement, so Stmt() below creates a new handle for each unprepared
  // Execute.
  Close();
  odbc::Statement& st = Stmt();
  BindParams();
  if (st.Prepared())
    st.Execute();
  else
    st.ExecDirect(Translated_.Sql);
  // The cursor is closed before RowCount so that any pending result does not keep the statement
  // busy for the next call.
  st.CloseCursor();
  RowsAffected_ = st.RowCount();
  return RowsAffected_;
}

const std::vector<SQLUSMALLINT>& TDBQuery::RowStatus() const {
  static const std::vector<SQLUSMALLINT> none;
  // Returns a static empty vector before any statement exists, so callers always get a valid
  // reference.
  return Stmt_ ? Stmt_->ParamStatus() : none;
}

void TDBQuery::SetFetchRows(std::size_t rows) { FetchRows_ = std::max<std::size_t>(rows, 1); }

void TDBQuery::Open() {
  Close();
  odbc::Statement& st = Stmt();
  st.SetRowArraySize(FetchRows_);
  st.SetValueLimit(ValueLimit_);
  BindParams();
  // A statement that runs but produces no columns, such as an UPDATE, is reported as an error
  // here.
  bool hasResult = st.Prepared() ? st.Execute() : st.ExecDirect(Translated_.Sql);
  if (!hasResult) throw Exception("The statement returned no result set");
  Fields_.clear();
  for (const odbc::ColumnDesc& c : st.Columns()) {
    TDBFieldDesc f;
    f.Name = c.Name;
    f.SqlType = c.SqlType;
    f.DataType = FieldTypeOfSqlType(c.SqlType, c.DecimalDigits);
    f.Size = c.Size;
    f.Scale = c.DecimalDigits;
    f.Nullable = c.Nullable;
    Fields_.push_back(std::move(f));
  }
  Active_ = true;
  BlockRow_ = 0;
  // Eof_ is set from the first block fetch, so a query with no rows opens Active but already at
  // Eof.
  Eof_ = !st.Fetch();
}

void TDBQuery::Next() {
  if (!Active_ || Eof_) return;
  // BlockRow_ indexes the row inside the fetched block. With FetchRows 50, rows 0 to 49 are read
  // from memory, and the 50th Next fetches the next block and resets it to 0.
  if (++BlockRow_ >= Stmt_->RowsInBlock()) {
    BlockRow_ = 0;
    Eof_ = !Stmt_->Fetch();
  }
}

void TDBQuery::Close() noexcept {
  // An unprepared statement is freed, not only closed: the SQLite driver
  // keeps its database lock until the statement handle goes, and DDL on the
  // same connection then fails with "database table is locked".
  if (Stmt_ && !Stmt_->Prepared())
    Stmt_.reset();
  else if (Stmt_)
    Stmt_->CloseCursor();
  // These resets run on both paths, so Next and the value readers see no current row after any
  // Close.
  Active_ = false;
  Eof_ = true;
  BlockRow_ = 0;
}

int TDBQuery::FieldIndex(const std::string& name) const {
  for (std::size_t i = 0; i < Fields_.size(); ++i)
    if (SameText(Fields_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

// Every value reader calls this first, so reading before Open, after Eof or past the last field
// throws instead of reaching the statement.
void TDBQuery::CheckRow(std::size_t field) const {
  if (!Active_ || Eof_) throw Exception("No current row");
  if (field >= Fields_.size()) throw Exception("Field index " + std::to_string(field) + " out of range");
}

bool TDBQuery::IsNull(std::size_t field) const {
  CheckRow(field);
  return Stmt_->IsNull(BlockRow_, field);
}

std::string TDBQuery::AsString(std::size_t field) const {
  CheckRow(field);
  return Stmt_->Text(BlockRow_, field);
}

namespace {
std::size_t NeedField(const TDBQuery& q, const std::string& name) {
  int i = q.FieldIndex(name);
  if (i < 0) throw Exception("Field \"" + name + "\" not found");
  return static_cast<std::size_t>(i);
}
}  // namespace

std::string TDBQuery::AsString(const std::string& field) const { return AsString(NeedField(*this, field)); }

bool TDBQuery::IsNull(const std::string& field) const { return IsNull(NeedField(*this, field)); }

std::string TDBQuery::AsHex(std::size_t field) const { return BytesToHex(AsString(field)); }

long long TDBQuery::AsInteger(std::size_t field, long long def) const {
  if (IsNull(field)) return def;
  long long v = 0;
  // The text is trimmed before parsing, so a driver's padded " 42" reads as 42. Any other text
  // that is not an integer gives def.
  return TryParseInteger(Trim(AsString(field)), v) ? v : def;
}

long long TDBQuery::CountRecords() {
  std::string sql = Trim(Sql_);
  while (!sql.empty() && sql.back() == ';') sql = Trim(sql.substr(0, sql.size() - 1));
  std::string countSql = "select count(1) from (" + sql + ") a";
  try {
    TDBQuery q(*Connection_);
    q.SetSQL(countSql);
    // Only row 0 of each parameter is copied, so the count uses the single-execution values and
    // ignores any array rows.
    for (std::size_t i = 0; i < q.ParamCount(); ++i) {
      TDBParam& mine = ParamByName(q.Param(i).Name());
      q.Param(i).DataType = mine.DataType;
      if (mine.IsNull(0))
        q.Param(i).SetNull();
      else if (mine.Values_[0].Binary)
        q.Param(i).SetBytes(mine.Values_[0].Data);
      else
        q.Param(i).SetText(mine.Values_[0].Data);
    }
    q.Open();
    // A count query that yields no row or a NULL is turned into an exception, which the catch
    // below logs and maps to -1.
    if (q.Eof() || q.IsNull(0)) throw Exception("the count query returned no row");
    return q.AsInteger(0, -1);
  } catch (const std::exception& e) {
    TLog::Logger().Error("count query error: " + countSql + "\r\n" + e.what());
    return -1;
  }
}

}  // namespace velmora
