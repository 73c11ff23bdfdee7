/*
 * Runs SQL on one statement handle and reads its results, checking every driver call through
 * CheckOdbc. A run is either Prepare then Execute, or ExecDirect; both go through RunWithParams.
 * RunWithParams binds the parameter rows filled by the Set* methods column-wise, sends long values
 * in chunks by data-at-execution, and describes any result. Fetch binds result buffers on its
 * first call. Results come either as row arrays of fixed-width buffers, or one row at a time read
 * whole with SQLGetData when a column is long or has no usable size. Narrow connections pass UTF-8
 * bytes unchanged and fetch one row at a time; others convert text to and from UTF-16. Catalog
 * functions fill the same result state as a query.
 */
#include "dbaccess/odbc/Statement.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "dbaccess/odbc/OdbcError.h"

namespace velmora::odbc {

namespace {
// These are driver-specific type codes outside the ODBC standard. IsLongSqlType counts them as
// long, so their values are read whole with SQLGetData.
constexpr SQLSMALLINT kSqlSsXml = -152;
constexpr SQLSMALLINT kSqlSsVariant = -150;
constexpr SQLSMALLINT kSqlSsUdt = -151;

bool IsCharSqlType(SQLSMALLINT t) { return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_WCHAR || t == SQL_WVARCHAR; }
}  // namespace

bool IsBinarySqlType(SQLSMALLINT t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }

bool IsLongSqlType(SQLSMALLINT t) {
  return t == SQL_LONGVARCHAR || t == SQL_WLONGVARCHAR || t == SQL_LONGVARBINARY || t == kSqlSsXml ||
         t == kSqlSsVariant || t == kSqlSsUdt;
}

// Holds the connection's session weakly, so a later disconnect can be told apart from a live
// handle.
Statement::Statement(Connection& connection) : Connection_(&connection), Session_(connection.Session()) {
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &Handle_);
  // Allocation errors are read from the connection handle, because the statement handle does not
  // exist yet.
  CheckOdbc(rc, SQL_HANDLE_DBC, connection.Handle(), "SQLAllocHandle(SQL_HANDLE_STMT)");
}

Statement::~Statement() {
  if (HandleLive()) SQLFreeHandle(SQL_HANDLE_STMT, Handle_);
}

Statement::Statement(Statement&& other) noexcept { *this = std::move(other); }

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (HandleLive()) SQLFreeHandle(SQL_HANDLE_STMT, Handle_);
    Connection_ = other.Connection_;
    Handle_ = other.Handle_;
    Session_ = std::move(other.Session_);
    // Clearing the other's handle keeps its destructor from freeing the handle that this object
    // now owns.
    other.Handle_ = SQL_NULL_HSTMT;
    Prepared_ = other.Prepared_;
    RowCount_ = other.RowCount_;
    ParamRows_ = other.ParamRows_;
    Params_ = std::move(other.Params_);
    ParamStatus_ = std::move(other.ParamStatus_);
    RowArraySize_ = other.RowArraySize_;
    LongMode_ = other.LongMode_;
    Columns_ = std::move(other.Columns_);
    Buffers_ = std::move(other.Buffers_);
    RowsFetched_ = other.RowsFetched_;
    FetchedTotal_ = other.FetchedTotal_;
    RowStatus_ = std::move(other.RowStatus_);
    ResultBound_ = false;  // bound addresses belong to the moved buffers: rebind
    SingleRowReads_ = other.SingleRowReads_;
    PreparedSql_ = std::move(other.PreparedSql_);
    NamedSql_ = std::move(other.NamedSql_);
    NamedColumns_ = std::move(other.NamedColumns_);
  }
  return *this;
}

// ---- running ----------------------------------------------------------------

void Statement::Prepare(const std::string& sql) {
  // Closing the cursor and dropping the old result first means a new prepare never leaves buffers
  // bound to the previous statement.
  CloseCursor();
  ResetResult();
  // Cleared before the driver call, so a failed prepare leaves Execute refusing to run.
  Prepared_ = false;
  SQLRETURN rc;
  if (Narrow()) {
    // A copy is made because SQLPrepare takes a non-const pointer.
    std::string text = sql;
    rc = SQLPrepare(Handle_, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  } else {
    WString text = ToWide(sql);
    rc = SQLPrepareW(Handle_, text.data(), SQL_NTS);
  }
  CheckOdbc(rc, SQL_HANDLE_STMT, Handle_, Narrow(), "SQLPrepare");
  Prepared_ = true;
  PreparedSql_ = sql;
}

bool Statement::Execute() {
  if (!Prepared_) throw OdbcError("The statement is not prepared", {});
  // nullptr tells RunWithParams to call SQLExecute on the prepared text instead of SQLExecDirect.
  bool hasResult = RunWithParams(nullptr);
  CheckRan(PreparedSql_, hasResult);
  return hasResult;
}

void Statement::Cancel() noexcept {
  if (HandleLive()) SQLCancel(Handle_);
}

bool Statement::ExecDirect(const std::string& sql) {
  // SQLExecDirect replaces whatever this handle held, so Execute refuses to run until Prepare is
  // called again.
  Prepared_ = false;
  bool hasResult = RunWithParams(&sql);
  CheckRan(sql, hasResult);
  return hasResult;
}

namespace {
// True when the statement's first word, after blanks and comments, is WITH.
bool StartsWithWith(const std::string& sql) {
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    // Opening parentheses are skipped along with blanks, so "(WITH x AS ..." also counts.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(') {
      ++i;
    } else if (sql.compare(i, 2, "--") == 0) {
      // A line comment jumps to its newline, which the next pass skips as a blank. A comment with
      // no newline ends the text, so there is no WITH.
      i = sql.find('\n', i);
      if (i == std::string::npos) return false;
    } else if (sql.compare(i, 2, "/*") == 0) {
      i = sql.find("*/", i + 2);
      if (i == std::string::npos) return false;
      i += 2;
    } else {
      break;
    }
  }
  if (i + 4 > sql.size()) return false;
  for (int k = 0; k < 4; ++k)
    if ((sql[i + k] | 0x20) != "with"[k]) return false;
  const char next = i + 4 < sql.size() ? sql[i + 4] : ' ';
  // The word must end here: "WITHIN" and "with_x" do not count.
  return !(std::isalnum(static_cast<unsigned char>(next)) || next == '_' || next == '$');
}
}  // namespace

void Statement::CheckRan(const std::string& sql, bool hasResult) const {
  // A run is refused only when all three hold: it has no result set, the connection asked for this
  // check, and the text starts with WITH.
  if (hasResult || !Connection_->RefuseWritingWith() || !StartsWithWith(sql)) return;
  // A WITH ... INSERT/UPDATE/DELETE: the driver said it ran, and it changed nothing.
  throw OdbcError(
      "The SQLite ODBC driver does not run a statement that begins with WITH and returns no rows (it would report "
      "success and change nothing). Write the WITH inside the statement instead: INSERT INTO t WITH ... SELECT ..., "
      "or a subquery in UPDATE and DELETE",
      {});
}

bool Statement::MoreResults() {
  // The old result is dropped first, because its bound buffers describe the previous result's
  // columns.
  ResetResult();
  SQLRETURN rc = SQLMoreResults(Handle_);
  if (rc == SQL_NO_DATA) return false;
  CheckOdbc(rc, SQL_HANDLE_STMT, Handle_, Narrow(), "SQLMoreResults");
  DescribeResult();
  SQLLEN n = -1;
  // A result without columns is a count; its row count is taken from SQLRowCount when the driver
  // gives one.
  if (Columns_.empty() && OdbcOk(SQLRowCount(Handle_, &n))) RowCount_ = n;
  return true;
}

void Statement::CloseCursor() noexcept {
  if (Handle_ != SQL_NULL_HSTMT) SQLFreeStmt(Handle_, SQL_CLOSE);
  // SQL_CLOSE keeps bound columns and parameters; only the cursor and the fetched count are reset.
  RowsFetched_ = 0;
}

void Statement::SetQueryTimeout(int seconds) {
  // Negative values become 0, which ODBC reads as no timeout.
  CheckOdbc(SQLSetStmtAttrW(Handle_, SQL_ATTR_QUERY_TIMEOUT,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds < 0 ? 0 : seconds)), 0),
            SQL_HANDLE_STMT, Handle_, Narrow(), "SQLSetStmtAttr(SQL_ATTR_QUERY_TIMEOUT)");
}

// ---- parameters -------------------------------------------------------------

void Statement::SetParamCount(std::size_t count) {
  // Every parameter starts empty, with one entry per parameter row, and earlier values are
  // dropped.
  Params_.assign(count, ParamSlot{});
  for (ParamSlot& p : Params_) p.Rows.resize(ParamRows_);
}

void Statement::SetParamSetSize(std::size_t rows) {
  // Zero counts as one, so there is always at least one parameter set. Values in rows that are
  // kept are preserved.
  ParamRows_ = std::max<std::size_t>(rows, 1);
  for (ParamSlot& p : Params_) p.Rows.resize(ParamRows_);
}

Statement::ParamSlot& Statement::Slot(std::size_t param) {
  if (param >= Params_.size()) throw OdbcError("Parameter " + std::to_string(param + 1) + " is out of range", {});
  return Params_[param];
}

void Statement::SetParamType(std::size_t param, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits) {
  ParamSlot& p = Slot(param);
  p.SqlType = sqlType;
  p.ColumnSize = columnSize;
  p.Digits = decimalDigits;
}

void Statement::SetNull(std::size_t row, std::size_t param) {
  ParamSlot& p = Slot(param);
  // Rows are checked against ParamRows_, which SetParamCount and SetParamSetSize keep equal to
  // each slot's row count.
  if (row >= ParamRows_) throw OdbcError("Parameter row " + std::to_string(row) + " is out of range", {});
  p.Rows[row] = {};
}

void Statement::SetText(std::size_t row, std::size_t param, std::string_view utf8) {
  ParamSlot& p = Slot(param);
  if (row >= ParamRows_) throw OdbcError("Parameter row " + std::to_string(row) + " is out of range", {});
  auto& v = p.Rows[row];
  if (Narrow()) {
    // The driver takes UTF-8 natively: the bytes go as they are, so that a
    // text is stored exactly as it was read, valid UTF-8 or not.
    v.Data.assign(utf8.data(), utf8.size());
  } else {
    // Converting would put U+FFFD where the bytes were: a changed value that
    // nobody sees. The value is refused instead, and its row fails.
    std::size_t bad = FindInvalidUtf8(utf8);
    if (bad != std::string_view::npos) {
      static const char kHex[] = "0123456789ABCDEF";
      auto b = static_cast<unsigned char>(utf8[bad]);
      // The message names the first bad byte in two hex digits, high nibble first: byte 200 gives
      // 0xC8.
      throw OdbcError("The text is not valid UTF-8: byte 0x" + std::string{kHex[b >> 4], kHex[b & 15]} + " at offset " +
                          std::to_string(bad),
                      {});
    }
    WString w = ToWide(utf8);
    // The UTF-16 units are stored as raw bytes, so Data.size() is twice the unit count.
    // ExecuteOnce divides by the unit size again when it works out the column size.
    v.Data.assign(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(SQLWCHAR));
  }
  v.Null = false;
  v.Binary = false;
}

void Statement::SetBytes(std::size_t row, std::size_t param, std::string_view bytes) {
  ParamSlot& p = Slot(param);
  if (row >= ParamRows_) throw OdbcError("Parameter row " + std::to_string(row) + " is out of range", {});
  auto& v = p.Rows[row];
  v.Null = false;
  v.Binary = true;
  v.Data.assign(bytes.data(), bytes.size());
}

bool Statement::RunWithParams(const std::string* directSql) {
  CloseCursor();
  ResetResult();
  RowCount_ = -1;
  // Each set starts unused. The driver's statuses overwrite these values, and ExecuteOnce turns a
  // range the driver left untouched into success.
  ParamStatus_.assign(ParamRows_, SQL_PARAM_UNUSED);
  bool anyLong = false;
  for (const ParamSlot& p : Params_)
    for (const auto& v : p.Rows)
      if (!v.Null && v.Data.size() > kLongParamBytes) anyLong = true;
  bool hasResult = false;
  if (Params_.empty()) {
    ExecuteOnce(directSql, 0, 1, hasResult);
  } else if (anyLong && ParamRows_ > 1) {
    // Drivers differ on data-at-execution inside parameter arrays; send such
    // arrays one row at a time (same result, same order).
    SQLLEN total = 0;
    // The total is known only if every single-row run reported a count; one -1 makes the whole
    // count -1.
    bool known = true;
    for (std::size_t r = 0; r < ParamRows_; ++r) {
      ExecuteOnce(directSql, r, 1, hasResult);
      if (RowCount_ < 0)
        known = false;
      else
        total += RowCount_;
    }
    RowCount_ = known ? total : -1;
  } else {
    // Short values send all sets in one call, as column-wise arrays.
    ExecuteOnce(directSql, 0, ParamRows_, hasResult);
  }
  if (hasResult) {
    DescribeResult();
    // The namer gets the text that actually ran: the direct text, or the one last prepared.
    NameColumnsFrom(directSql ? *directSql : PreparedSql_);
  }
  return hasResult;
}

void Statement::ExecuteOnce(const std::string* directSql, std::size_t firstRow, std::size_t rows, bool& hasResult) {
  // Old bindings go first, because their buffers and lengths belong to the previous run.
  SQLFreeStmt(Handle_, SQL_RESET_PARAMS);
  SQLULEN processed = 0;
  if (!Params_.empty()) {
    CheckOdbc(
        SQLSetStmtAttrW(Handle_, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0),
        SQL_HANDLE_STMT, Handle_, Narrow(), "SQLSetStmtAttr(SQL_ATTR_PARAM_BIND_TYPE)");
    CheckOdbc(SQLSetStmtAttrW(Handle_, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0), SQL_HANDLE_STMT,
              Handle_, Narrow(), "SQLSetStmtAttr(SQL_ATTR_PARAMSET_SIZE)");
    // The status pointer starts at firstRow, so a single-row run fills its own entry of
    // ParamStatus_ and not entry 0.
    SQLSetStmtAttrW(Handle_, SQL_ATTR_PARAM_STATUS_PTR, ParamStatus_.data() + firstRow, 0);
    SQLSetStmtAttrW(Handle_, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
  }
  for (std::size_t i = 0; i < Params_.size(); ++i) {
    ParamSlot& p = Params_[i];
    bool binary = false;
    std::size_t maxLen = 0;
    // Only the rows sent in this call set the parameter's kind and width; one binary value makes
    // the whole column binary.
    for (std::size_t r = firstRow; r < firstRow + rows; ++r) {
      const auto& v = p.Rows[r];
      if (v.Null) continue;
      binary = binary || v.Binary;
      maxLen = std::max(maxLen, v.Data.size());
    }
    // A declared binary SQL type makes the parameter binary even for text values.
    if (p.SqlType != 0 && IsBinarySqlType(p.SqlType)) binary = true;
    bool isLong = maxLen > kLongParamBytes;
    const bool narrowText = !binary && Narrow();
    SQLSMALLINT cType = binary ? SQL_C_BINARY : narrowText ? SQL_C_CHAR : SQL_C_WCHAR;
    SQLSMALLINT sqlType = p.SqlType;
    if (sqlType == 0)
      sqlType = binary       ? (isLong ? SQL_LONGVARBINARY : SQL_VARBINARY)
                : narrowText ? (isLong ? SQL_LONGVARCHAR : SQL_VARCHAR)
                             : (isLong ? SQL_WLONGVARCHAR : SQL_WVARCHAR);
    std::size_t unit = binary || narrowText ? 1 : sizeof(SQLWCHAR);
    // For text, the column size is in characters: 10 bytes of UTF-16 give 5. A column that is all
    // null or all empty still declares a size of 1.
    SQLULEN columnSize = p.ColumnSize ? p.ColumnSize : std::max<SQLULEN>(maxLen / unit, 1);
    p.Ind.assign(rows, SQL_NULL_DATA);
    SQLRETURN rc;
    if (isLong) {
      // rows == 1 here: the value goes in chunks through SQLPutData.
      const auto& v = p.Rows[firstRow];
      // The 1-based parameter number is bound as the data pointer, and the driver hands it back as
      // the SQLParamData token below.
      p.Ind[0] = SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(v.Data.size()));
      rc = SQLBindParameter(Handle_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType, sqlType, columnSize,
                            p.Digits, reinterpret_cast<SQLPOINTER>(i + 1), 0, p.Ind.data());
    } else {
      // Every row gets the width of the longest value, at least one unit, so row r starts at r *
      // width. Values of 3 and 7 bytes give a width of 7 and a 14-byte buffer.
      std::size_t width = std::max<std::size_t>(maxLen, unit);
      p.Buffer.assign(width * rows, 0);
      for (std::size_t r = 0; r < rows; ++r) {
        const auto& v = p.Rows[firstRow + r];
        if (v.Null) continue;
        if (!v.Data.empty()) std::memcpy(p.Buffer.data() + r * width, v.Data.data(), v.Data.size());
        p.Ind[r] = static_cast<SQLLEN>(v.Data.size());
      }
      rc = SQLBindParameter(Handle_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType, sqlType, columnSize,
                            p.Digits, p.Buffer.data(), static_cast<SQLLEN>(width), p.Ind.data());
    }
    CheckOdbc(rc, SQL_HANDLE_STMT, Handle_, Narrow(), "SQLBindParameter");
  }
  SQLRETURN rc;
  if (directSql) {
    if (Narrow()) {
      std::string text = *directSql;
      rc = SQLExecDirect(Handle_, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    } else {
      WString text = ToWide(*directSql);
      rc = SQLExecDirectW(Handle_, text.data(), SQL_NTS);
    }
    CheckOdbc(rc, SQL_HANDLE_STMT, Handle_, Narrow(), "SQLExecDirect");
  } else {
    rc = SQLExecute(Handle_);
    CheckOdbc(rc, SQL_HANDLE_STMT, Handle_, Narrow(), "SQLExecute");
  }
  // The loop ends when SQLParamData returns anything other than SQL_NEED_DATA; failures are thrown
  // by CheckOdbc.
  while (rc == SQL_NEED_DATA) {
    SQLPOINTER token = nullptr;
    rc = SQLParamData(Handle_, &token);
    CheckOdbc(rc, SQL_HANDLE_STMT, Handle_, Narrow(), "SQLParamData");
    if (rc != SQL_NEED_DATA) break;
    // The token is the 1-based parameter number bound above.
    std::size_t index = reinterpret_cast<std::size_t>(token) - 1;
    if (index >= Params_.size()) throw OdbcError("The driver asked for an unknown parameter", {});
    const auto& v = Params_[index].Rows[firstRow];
    std::size_t unit = v.Binary || Narrow() ? 1 : sizeof(SQLWCHAR);
    // The chunk is rounded down to whole units, so a UTF-16 unit is never split between two
    // SQLPutData calls.
    std::size_t chunk = kChunkBytes - kChunkBytes % unit;
    for (std::size_t off = 0; off < v.Data.size(); off += chunk) {
      std::size_t n = std::min(chunk, v.Data.size() - off);
      CheckOdbc(SQLPutData(Handle_, const_cast<char*>(v.Data.data()) + off, static_cast<SQLLEN>(n)), SQL_HANDLE_STMT,
                Handle_, Narrow(), "SQLPutData");
    }
    // An empty value still gets one SQLPutData call of length 0, so the parameter receives an
    // explicit empty value.
    if (v.Data.empty())
      CheckOdbc(SQLPutData(Handle_, const_cast<char*>(""), 0), SQL_HANDLE_STMT, Handle_, Narrow(), "SQLPutData");
  }
  // A driver that leaves the whole status array untouched (the SQLite driver)
  // ran every set: the execution as a whole succeeded.
  if (!Params_.empty() && std::all_of(ParamStatus_.begin() + firstRow, ParamStatus_.begin() + firstRow + rows,
                                      [](SQLUSMALLINT st) { return st == SQL_PARAM_UNUSED; }))
    std::fill(ParamStatus_.begin() + firstRow, ParamStatus_.begin() + firstRow + rows, SQL_PARAM_SUCCESS);
  SQLSMALLINT cols = 0;
  // Any result column makes this a result set, which RunWithParams then describes.
  if (OdbcOk(SQLNumResultCols(Handle_, &cols)) && cols > 0) hasResult = true;
  SQLLEN n = -1;
  if (OdbcOk(SQLRowCount(Handle_, &n))) RowCount_ = n;
  if (rows > 1 && !hasResult && RowCount_ >= 0) {
    // Drivers that count per parameter set (psqlodbc) report the first set
    // here and the others through SQLMoreResults: add them up.
    SQLUINTEGER counts = 0;
    // Only drivers reporting SQL_PARC_BATCH give separate counts. Each further count from
    // SQLMoreResults is added, so sets of 1, 2 and 4 rows give 7.
    if (OdbcOk(SQLGetInfo(Connection_->Handle(), SQL_PARAM_ARRAY_ROW_COUNTS, &counts, sizeof counts, nullptr)) &&
        counts == SQL_PARC_BATCH) {
      while (OdbcOk(SQLMoreResults(Handle_))) {
        SQLLEN more = -1;
        if (OdbcOk(SQLRowCount(Handle_, &more)) && more >= 0) RowCount_ += more;
      }
    }
  }
  if (!Params_.empty()) {
    // Clearing the pointers stops the driver from writing into ParamStatus_ or into the local
    // processed after this call returns.
    SQLSetStmtAttrW(Handle_, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttrW(Handle_, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
  }
}

// ---- results ----------------------------------------------------------------

void Statement::ResetResult() noexcept {
  // SQL_UNBIND is sent only when buffers were bound. The next Fetch binds again for the new
  // columns.
  if (ResultBound_ && Handle_ != SQL_NULL_HSTMT) SQLFreeStmt(Handle_, SQL_UNBIND);
  ResultBound_ = false;
  Columns_.clear();
  Buffers_.clear();
  RowsFetched_ = 0;
  FetchedTotal_ = 0;
  LongMode_ = false;
}

void Statement::DescribeResult() {
  Columns_.clear();
  Buffers_.clear();
  SQLSMALLINT count = 0;
  // Names are cut at the buffer size, 1023 bytes narrow or 511 UTF-16 units wide, because nameLen
  // reports the full length.
  CheckOdbc(SQLNumResultCols(Handle_, &count), SQL_HANDLE_STMT, Handle_, Narrow(), "SQLNumResultCols");
  for (SQLSMALLINT c = 1; c <= count; ++c) {
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    ColumnDesc d;
    if (Narrow()) {
      SQLCHAR name[1024];
      CheckOdbc(SQLDescribeCol(Handle_, c, name, sizeof(name), &nameLen, &type, &size, &digits, &nullable),
                SQL_HANDLE_STMT, Handle_, Narrow(), "SQLDescribeCol");
      d.Name.assign(reinterpret_cast<char*>(name), std::min<std::size_t>(static_cast<std::size_t>(nameLen), 1023));
    } else {
      SQLWCHAR name[512];
      CheckOdbc(SQLDescribeColW(Handle_, c, name, static_cast<SQLSMALLINT>(sizeof(name) / sizeof(name[0])), &nameLen,
                                &type, &size, &digits, &nullable),
                SQL_HANDLE_STMT, Handle_, Narrow(), "SQLDescribeCol");
      d.Name = FromWide(name, std::min<std::size_t>(static_cast<std::size_t>(nameLen), 511));
    }
    d.SqlType = type;
    d.Size = size;
    d.DecimalDigits = digits;
    // SQL_NULLABLE_UNKNOWN counts as nullable; only SQL_NO_NULLS does not.
    d.Nullable = nullable != SQL_NO_NULLS;
    Columns_.push_back(std::move(d));
  }
  // One buffer per column, empty until BindResult fills them on the first Fetch.
  Buffers_.resize(Columns_.size());
}

void Statement::NameColumnsFrom(const std::string& sql) {
  const Connection::ResultNamer& namer = Connection_->GetResultNamer();
  if (!namer || Columns_.empty()) return;
  // A prepared statement run again names the same columns: asked once.
  if (!NamedSql_ || *NamedSql_ != sql) {
    NamedColumns_ = namer(sql);
    NamedSql_ = sql;
  }
  // A list of the wrong length, including an empty one, leaves the driver's names in place.
  if (NamedColumns_.size() != Columns_.size()) return;
  for (std::size_t i = 0; i < Columns_.size(); ++i) Columns_[i].Name = NamedColumns_[i];
}

// At least one row per fetch.
void Statement::SetRowArraySize(std::size_t rows) { RowArraySize_ = std::max<std::size_t>(rows, 1); }

void Statement::BindResult() {
  // Single-row reads force long mode for the whole result. Otherwise one long, unsized or
  // oversized column is enough to force it.
  LongMode_ = SingleRowReads_;
  for (const ColumnDesc& c : Columns_) {
    bool binary = IsBinarySqlType(c.SqlType);
    // A character column of size 0 has no known bound. Binary columns over kMaxBoundBytes, and
    // other columns over kMaxBoundChars, are too large for fixed buffers.
    if (IsLongSqlType(c.SqlType) || (IsCharSqlType(c.SqlType) && c.Size == 0) ||
        (binary && (c.Size == 0 || c.Size > kMaxBoundBytes)) || (!binary && c.Size > kMaxBoundChars))
      LongMode_ = true;
  }
  // A driver without the wide API (SQLite's) reads a row at a time: it steps
  // row by row anyway (as fast, measured), and a value longer than its
  // declared size can then be read again whole (see Fetch).
  std::size_t rows = (LongMode_ || Narrow()) ? 1 : RowArraySize_;
  CheckOdbc(SQLSetStmtAttrW(Handle_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
            SQL_HANDLE_STMT, Handle_, Narrow(), "SQLSetStmtAttr(SQL_ATTR_ROW_BIND_TYPE)");
  CheckOdbc(SQLSetStmtAttrW(Handle_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0), SQL_HANDLE_STMT,
            Handle_, Narrow(), "SQLSetStmtAttr(SQL_ATTR_ROW_ARRAY_SIZE)");
  // The status and fetched-count pointers point into members of this object, so each BindResult
  // sets them again.
  RowStatus_.assign(rows, SQL_ROW_SUCCESS);
  SQLSetStmtAttrW(Handle_, SQL_ATTR_ROWS_FETCHED_PTR, &RowsFetched_, 0);
  SQLSetStmtAttrW(Handle_, SQL_ATTR_ROW_STATUS_PTR, RowStatus_.data(), 0);
  for (std::size_t i = 0; i < Columns_.size(); ++i) {
    const ColumnDesc& c = Columns_[i];
    ColumnBuffer& b = Buffers_[i];
    b.Binary = IsBinarySqlType(c.SqlType);
    // Long mode binds no columns; ReadLongRow reads every value with SQLGetData after each fetch.
    if (LongMode_) continue;
    if (b.Binary) {
      b.Width = std::max<std::size_t>(c.Size, 1);
    } else if (Narrow()) {
      // UTF-8 bytes: up to four per character.
      std::size_t bytes = IsCharSqlType(c.SqlType) ? c.Size * 4 : std::max<std::size_t>(c.Size + 8, 64);
      b.Width = bytes + 1;
    } else {
      // Characters may need two UTF-16 units (outside the BMP); numbers,
      // dates and GUIDs need room for signs, separators and exponents.
      std::size_t units = IsCharSqlType(c.SqlType) ? c.Size * 2 : std::max<std::size_t>(c.Size + 8, 64);
      b.Width = (units + 1) * sizeof(SQLWCHAR);
    }
    b.Data.assign(b.Width * rows, 0);
    // Indicators start as null, so a row the driver does not fill reads as null.
    b.Ind.assign(rows, SQL_NULL_DATA);
    CheckOdbc(SQLBindCol(Handle_, static_cast<SQLUSMALLINT>(i + 1), TextCType(b.Binary), b.Data.data(),
                         static_cast<SQLLEN>(b.Width), b.Ind.data()),
              SQL_HANDLE_STMT, Handle_, Narrow(), "SQLBindCol");
  }
  ResultBound_ = true;
}

SQLSMALLINT Statement::TextCType(bool binary) const {
  // A narrow-mode driver hands over its own UTF-8 bytes unchanged; its wide
  // conversion drops or reinterprets bytes that are not UTF-8.
  return binary ? SQL_C_BINARY : Narrow() ? SQL_C_CHAR : SQL_C_WCHAR;
}

// The room the driver uses for a terminator: none for binary, one byte for UTF-8, one unit for
// UTF-16.
std::size_t Statement::TerminatorBytes(bool binary) const { return binary ? 0 : Narrow() ? 1 : sizeof(SQLWCHAR); }

namespace {
// Cuts a value read in pieces, whose rest is left unread, to at most limit
// bytes without splitting a character: unit is 1 for bytes, 0 for UTF-8,
// the size of a UTF-16 unit for wide text. The last character kept must be
// whole also when the cut falls at the end of what was read.
void CutAtCharacter(std::string& text, std::size_t limit, std::size_t unit) {
  std::size_t end = std::min(limit, text.size());
  if (unit == 0) {
    // The last character's first byte, and the bytes it needs.
    std::size_t lead = end;
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead > 0) {
      const auto first = static_cast<unsigned char>(text[lead - 1]);
      const std::size_t need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
      if (end - (lead - 1) < need) end = lead - 1;
    }
  } else if (unit > 1) {
    // Wide text is first cut to whole units. A trailing high surrogate is then dropped, because
    // its low half is missing.
    end -= end % unit;
    if (end >= unit) {
      SQLWCHAR last;
      std::memcpy(&last, text.data() + end - unit, sizeof last);
      if (last >= 0xD800 && last <= 0xDBFF) end -= unit;  // the first half of a pair
    }
  }
  text.resize(end);
}
}  // namespace

void Statement::ReadLongRow() {
  for (std::size_t i = 0; i < Columns_.size(); ++i) ReadWhole(i);
}

void Statement::ReadWhole(std::size_t i) {
  // One buffer for every row: this runs once per row of a result with large columns.
  std::vector<char>& chunk = Chunk_;
  chunk.resize(kChunkBytes);
  ColumnBuffer& b = Buffers_[i];
  b.Long.clear();
  b.LongNull = false;
  SQLSMALLINT cType = TextCType(b.Binary);
  // The driver ends text with a terminator, so each full chunk carries room bytes of data, not
  // chunk.size().
  std::size_t room = chunk.size() - TerminatorBytes(b.Binary);
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(Handle_, static_cast<SQLUSMALLINT>(i + 1), cType, chunk.data(),
                              static_cast<SQLLEN>(chunk.size()), &ind);
    if (rc == SQL_NO_DATA) break;
    CheckOdbc(rc, SQL_HANDLE_STMT, Handle_, Narrow(), "SQLGetData");
    if (ind == SQL_NULL_DATA) {
      b.LongNull = true;
      break;
    }
    // SQL_SUCCESS_WITH_INFO with a length above room, or no total, means the chunk filled and more
    // remains. Otherwise ind is exactly what this chunk holds. With a 4096-byte narrow chunk, a
    // 10000-byte value arrives as 4095, 4095 and 1810 bytes.
    bool more = rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) > room);
    std::size_t got = more ? room : static_cast<std::size_t>(ind);
    b.Long.append(chunk.data(), got);
    if (!more) break;
    // A ValueLimit_ of 0 means no limit. Otherwise reading stops once the value reaches the limit,
    // and it is trimmed to it.
    if (ValueLimit_ > 0 && b.Long.size() >= ValueLimit_) {
      // The rest of the value is left unread; the next fetch skips it.
      CutAtCharacter(b.Long, ValueLimit_, b.Binary ? 1 : Narrow() ? 0 : sizeof(SQLWCHAR));
      break;
    }
  }
}

bool Statement::Fetch() {
  // A statement with no result columns has nothing to fetch.
  if (Columns_.empty()) return false;
  // Binding waits until here, so row-array and single-row settings made after the run still apply.
  if (!ResultBound_) BindResult();
  // Reset before SQLFetch, which writes the count through the pointer set in BindResult.
  RowsFetched_ = 0;
  SQLRETURN rc = SQLFetch(Handle_);
  if (rc == SQL_NO_DATA) {
    RowsFetched_ = 0;
    return false;
  }
  CheckOdbc(rc, SQL_HANDLE_STMT, Handle_, Narrow(), "SQLFetch");
  if (LongMode_) {
    RowsFetched_ = 1;
    ReadLongRow();
  } else {
    // Overflow marks the values of this fetch that came through ReadWhole, so it is cleared for
    // each new fetch.
    for (ColumnBuffer& b : Buffers_) b.Overflow = false;
    for (std::size_t r = 0; r < RowsFetched_; ++r) {
      // A failed row stops the fetch and gives its number counted over the whole result. The third
      // row of the second 100-row array is row 103.
      if (RowStatus_[r] == SQL_ROW_ERROR) {
        auto records = ReadDiagRecords(SQL_HANDLE_STMT, Handle_, Narrow());
        throw OdbcError("Row " + std::to_string(FetchedTotal_ + r + 1) + " could not be read", std::move(records));
      }
      for (std::size_t i = 0; i < Buffers_.size(); ++i) {
        ColumnBuffer& b = Buffers_[i];
        SQLLEN ind = b.Ind[r];
        if (ind == SQL_NULL_DATA) continue;
        std::size_t room = b.Width - TerminatorBytes(b.Binary);
        // Values that fit their room are read straight from the bound buffer; longer values, or
        // values of unknown length, go below.
        if (ind != SQL_NO_TOTAL && static_cast<std::size_t>(ind) <= room) continue;
        if (RowsFetched_ == 1) {
          // A value longer than its column's declared size (SQLite does not
          // hold values to it): the row is the current one, so the driver
          // hands the value over again, whole.
          ReadWhole(i);
          b.Overflow = true;
          continue;
        }
        // With several rows in the array there is no single current row to read the value again
        // from, so the value is refused.
        throw OdbcError("The value of column \"" + Columns_[i].Name + "\" in row " +
                            std::to_string(FetchedTotal_ + r + 1) + " is longer than the size the driver reported (" +
                            std::to_string(Columns_[i].Size) + "); it cannot be read whole",
                        {});
      }
    }
  }
  FetchedTotal_ += RowsFetched_;
  return RowsFetched_ > 0;
}

bool Statement::IsNull(std::size_t row, std::size_t col) const {
  const ColumnBuffer& b = Buffers_.at(col);
  // In long mode only the current row exists, so the row index is ignored.
  if (LongMode_) return b.LongNull;
  return b.Ind.at(row) == SQL_NULL_DATA;
}

bool Statement::IsBinaryColumn(std::size_t col) const { return Buffers_.at(col).Binary; }

const void* Statement::Data(std::size_t row, std::size_t col) const {
  const ColumnBuffer& b = Buffers_.at(col);
  // Long and overflowing values live in Long. Other values are at row * Width in the column's
  // array.
  if (LongMode_ || b.Overflow) return b.Long.data();
  return b.Data.data() + row * b.Width;
}

std::size_t Statement::Length(std::size_t row, std::size_t col) const {
  if (IsNull(row, col)) return 0;
  const ColumnBuffer& b = Buffers_.at(col);
  if (LongMode_ || b.Overflow) return b.Long.size();
  // For bound values the indicator holds the length in bytes, without the terminator.
  return static_cast<std::size_t>(b.Ind.at(row));
}

bool Statement::AppendText(std::size_t row, std::size_t col, std::string& out) const {
  if (IsNull(row, col)) return false;
  const void* data = Data(row, col);
  std::size_t len = Length(row, col);
  if (IsBinaryColumn(col) || Narrow()) {
    out.append(static_cast<const char*>(data), len);
  } else {
    // Wide lengths are in bytes, so they are turned into UTF-16 units before conversion.
    AppendFromWide(out, static_cast<const SQLWCHAR*>(data), len / sizeof(SQLWCHAR));
  }
  return true;
}

std::string Statement::Text(std::size_t row, std::size_t col) const {
  std::string out;
  AppendText(row, col, out);
  return out;
}

// ---- catalog functions ------------------------------------------------------

std::string Statement::EscapePattern(const std::string& name) const {
  // The escape is asked from the connection on every call. With no escape, names go unchanged, and
  // any '_' or '%' in them still acts as a wildcard.
  std::string esc = Connection_->SearchPatternEscape();
  if (esc.empty()) return name;
  std::string out;
  for (char c : name) {
    // With the escape '\', the name my_table becomes my\_table, and a literal backslash is
    // doubled.
    if (c == '_' || c == '%' || esc == std::string(1, c)) out += esc;
    out += c;
  }
  return out;
}

namespace {
// A catalog-function argument in both forms.
struct WArg {
  WString Text;
  std::string Narrow;
  bool Null = true;
  SQLWCHAR* Ptr() { return Null ? nullptr : Text.data(); }
  SQLSMALLINT Len() const { return Null ? 0 : static_cast<SQLSMALLINT>(Text.size()); }
  SQLCHAR* NPtr() { return Null ? nullptr : reinterpret_cast<SQLCHAR*>(Narrow.data()); }
  SQLSMALLINT NLen() const { return Null ? 0 : static_cast<SQLSMALLINT>(Narrow.size()); }
};
WArg Arg(const std::string& s, bool nullWhenEmpty) {
  WArg a;
  // An empty text becomes a null pointer only when asked. A null schema means any schema, while
  // table names are always passed.
  a.Null = nullWhenEmpty && s.empty();
  a.Text = ToWide(s);
  a.Narrow = s;
  return a;
}
}  // namespace

void Statement::Tables(const std::string& schema, const std::string& table, const std::string& types) {
  CloseCursor();
  ResetResult();
  WArg s = Arg(schema.empty() ? std::string() : EscapePattern(schema), true);
  // An empty table name becomes '%', which lists every table. Other names are escaped so that they
  // match only themselves.
  WArg t = Arg(table.empty() ? std::string("%") : EscapePattern(table), false);
  WArg ty = Arg(types, true);
  CheckOdbc(Narrow() ? SQLTables(Handle_, nullptr, 0, s.NPtr(), s.NLen(), t.NPtr(), t.NLen(), ty.NPtr(), ty.NLen())
                     : SQLTablesW(Handle_, nullptr, 0, s.Ptr(), s.Len(), t.Ptr(), t.Len(), ty.Ptr(), ty.Len()),
            SQL_HANDLE_STMT, Handle_, Narrow(), "SQLTables");
  DescribeResult();
}

void Statement::ColumnsOf(const std::string& schema, const std::string& table) {
  CloseCursor();
  ResetResult();
  WArg s = Arg(schema.empty() ? std::string() : EscapePattern(schema), true);
  WArg t = Arg(EscapePattern(table), false);
  // '%' asks for every column of the table.
  WArg c = Arg("%", false);
  CheckOdbc(Narrow() ? SQLColumns(Handle_, nullptr, 0, s.NPtr(), s.NLen(), t.NPtr(), t.NLen(), c.NPtr(), c.NLen())
                     : SQLColumnsW(Handle_, nullptr, 0, s.Ptr(), s.Len(), t.Ptr(), t.Len(), c.Ptr(), c.Len()),
            SQL_HANDLE_STMT, Handle_, Narrow(), "SQLColumns");
  DescribeResult();
}

void Statement::Statistics(const std::string& schema, const std::string& table, bool uniqueOnly) {
  CloseCursor();
  ResetResult();
  // Statistics takes plain names rather than patterns, so the schema and table are not escaped;
  // PrimaryKeys does the same.
  WArg s = Arg(schema, true);
  WArg t = Arg(table, false);
  SQLUSMALLINT which = uniqueOnly ? SQL_INDEX_UNIQUE : SQL_INDEX_ALL;
  // SQL_QUICK lets the driver return cardinality and page counts only when they are readily
  // available.
  CheckOdbc(Narrow() ? SQLStatistics(Handle_, nullptr, 0, s.NPtr(), s.NLen(), t.NPtr(), t.NLen(), which, SQL_QUICK)
                     : SQLStatisticsW(Handle_, nullptr, 0, s.Ptr(), s.Len(), t.Ptr(), t.Len(), which, SQL_QUICK),
            SQL_HANDLE_STMT, Handle_, Narrow(), "SQLStatistics");
  DescribeResult();
}

void Statement::PrimaryKeys(const std::string& schema, const std::string& table) {
  CloseCursor();
  ResetResult();
  WArg s = Arg(schema, true);
  WArg t = Arg(table, false);
  CheckOdbc(Narrow() ? SQLPrimaryKeys(Handle_, nullptr, 0, s.NPtr(), s.NLen(), t.NPtr(), t.NLen())
                     : SQLPrimaryKeysW(Handle_, nullptr, 0, s.Ptr(), s.Len(), t.Ptr(), t.Len()),
            SQL_HANDLE_STMT, Handle_, Narrow(), "SQLPrimaryKeys");
  DescribeResult();
}

}  // namespace velmora::odbc
