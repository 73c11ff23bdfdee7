#pragma once
//! An ODBC statement handle: prepare and execute with parameter arrays,
//! block fetch into bound buffers, large values in chunks, catalog functions.
//! Move-only; one thread at a time; the Connection must outlive it.
//!
//! Results. After Execute/ExecDirect the columns are described (Columns()).
//! Fetch() reads the next block of up to RowArraySize() rows into buffers
//! bound per column (SQL_ATTR_ROW_ARRAY_SIZE with an indicator array):
//! text, numbers, dates and times are bound as SQL_C_WCHAR (exact text:
//! decimals never pass through a double), binary columns as SQL_C_BINARY.
//! A result with a large column (a "long" SQL type, an unknown size, or more
//! than kMaxBoundChars characters / kMaxBoundBytes bytes) is fetched one row
//! at a time and every column read through SQLGetData in chunks, because
//! drivers do not allow SQLGetData inside a row array. A bound value the
//! driver truncates anyway (its reported size was too small) raises an
//! OdbcError naming the column and row instead of handing back a cut value.
//!
//! Parameters. Markers are "?" (named markers are the query object's work,
//! see dbaccess/ParamTranslator.h). Values are set per row of a parameter
//! array (SetParamSetSize, default one row) as UTF-8 text, bytes, or NULL,
//! and bound at Execute as SQL_C_WCHAR / SQL_C_BINARY with the SQL type given
//! by SetParamType (default SQL_WVARCHAR / SQL_VARBINARY). A value longer
//! than kLongParamBytes is sent at execution time in chunks (SQLPutData);
//! a parameter array that holds such a value is executed row by row.

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/odbc/Connection.h"
#include "dbaccess/odbc/Unicode.h"

namespace velmora::odbc {

//! One column of a result (SQLDescribeColW).
struct ColumnDesc {
  std::string Name;               //!< UTF-8
  SQLSMALLINT SqlType = 0;        //!< SQL_VARCHAR, SQL_WVARCHAR, SQL_DECIMAL, SQL_TYPE_TIMESTAMP, ...
  SQLULEN Size = 0;               //!< column size: characters, digits or bytes; 0 when unknown
  SQLSMALLINT DecimalDigits = 0;  //!< scale, or fraction digits of times
  bool Nullable = true;           //!< false only when the driver says SQL_NO_NULLS
};

//! True for the SQL types whose values are bytes (SQL_BINARY, SQL_VARBINARY,
//! SQL_LONGVARBINARY).
bool IsBinarySqlType(SQLSMALLINT sqlType);
//! True for the "long" types (SQL_LONGVARCHAR, SQL_WLONGVARCHAR, SQL_LONGVARBINARY)
//! and driver-specific large types (SQL Server xml, variant).
bool IsLongSqlType(SQLSMALLINT sqlType);

class Statement {
 public:
  static constexpr std::size_t kMaxBoundChars = 4000;    //!< larger text columns are read in chunks
  static constexpr std::size_t kMaxBoundBytes = 8000;    //!< larger binary columns are read in chunks
  static constexpr std::size_t kLongParamBytes = 32000;  //!< larger parameter values go at execution
  static constexpr std::size_t kChunkBytes = 32768;      //!< chunk size of SQLGetData / SQLPutData

  //! Allocates a statement on a connected connection. Throws OdbcError.
  explicit Statement(Connection& connection);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  SQLHSTMT Handle() const { return Handle_; }
  Connection& Conn() const { return *Connection_; }

  // ---- running -------------------------------------------------------------

  //! SQLPrepareW; closes an open cursor first. Throws OdbcError.
  void Prepare(const std::string& sql);
  bool Prepared() const { return Prepared_; }
  //! Executes the prepared statement with the parameters set. Returns true when
  //! it produced a result set. Throws OdbcError.
  bool Execute();
  //! Prepares nothing: runs the text once with the parameters set (if any).
  //! Returns true when it produced a result set. Throws OdbcError.
  bool ExecDirect(const std::string& sql);
  //! Rows changed by the last Execute (summed over a parameter array), -1 when unknown.
  SQLLEN RowCount() const { return RowCount_; }
  //! Moves to the next result of a batch; true when there is one (then
  //! Columns() describes it, or it is a row count when ColumnCount() is 0).
  bool MoreResults();
  //! Closes an open cursor (keeps the prepared statement). Never throws.
  void CloseCursor() noexcept;
  //! Seconds before a running statement is cancelled (0: no limit).
  void SetQueryTimeout(int seconds);
  //! Asks the driver to stop the statement that runs on this handle now
  //! (SQLCancel): the running call returns with the driver's "cancelled"
  //! error. The one call that may come from another thread while this
  //! statement runs (the handle must stay alive meanwhile). Never throws.
  void Cancel() noexcept;

  // ---- parameters ----------------------------------------------------------

  //! Number of "?" markers; clears every value and type.
  void SetParamCount(std::size_t count);
  std::size_t ParamCount() const { return Params_.size(); }
  //! Rows of the parameter array (>= 1); keeps values of rows that stay.
  void SetParamSetSize(std::size_t rows);
  std::size_t ParamSetSize() const { return ParamRows_; }
  //! The SQL type a parameter is bound as, with its size and decimal digits
  //! (0: taken from the longest value).
  void SetParamType(std::size_t param, SQLSMALLINT sqlType, SQLULEN columnSize = 0, SQLSMALLINT decimalDigits = 0);
  //! Values, by 0-based row of the parameter array and 0-based parameter.
  //! Throws OdbcError "Parameter <n> is out of range" for a bad index.
  void SetNull(std::size_t row, std::size_t param);
  //! SetText throws OdbcError "The text is not valid UTF-8: byte 0x<hh> at
  //! offset <n>" for such a value on a wide connection (a narrow-mode one
  //! passes the bytes on unchanged).
  void SetText(std::size_t row, std::size_t param, std::string_view utf8);
  void SetBytes(std::size_t row, std::size_t param, std::string_view bytes);
  //! Per-row status of the last Execute (SQL_PARAM_SUCCESS, SQL_PARAM_ERROR, ...).
  const std::vector<SQLUSMALLINT>& ParamStatus() const { return ParamStatus_; }

  // ---- results -------------------------------------------------------------

  //! Columns of the current result (empty when it has none).
  const std::vector<ColumnDesc>& Columns() const { return Columns_; }
  std::size_t ColumnCount() const { return Columns_.size(); }
  //! Rows per Fetch (>= 1, default 50). Takes effect at the next result.
  void SetRowArraySize(std::size_t rows);
  std::size_t RowArraySize() const { return RowArraySize_; }
  //! True when this result is read row by row through SQLGetData.
  bool ReadsLongColumns() const { return LongMode_; }
  //! Reads every result row by row through SQLGetData, whatever the column
  //! sizes. For drivers whose reported sizes are no limit on the values
  //! (SQLite: a varchar(10) column may hold any length of text).
  void SetSingleRowReads(bool on) { SingleRowReads_ = on; }
  //! Values read in pieces (long columns) are read no further than about
  //! this many bytes, cut at a whole character; 0 reads them whole. For
  //! samples, which must not hold large objects whole.
  void SetValueLimit(std::size_t bytes) { ValueLimit_ = bytes; }
  //! Fetches the next block; false at the end of the result. Throws OdbcError.
  bool Fetch();
  //! Rows in the block the last Fetch read.
  std::size_t RowsInBlock() const { return RowsFetched_; }

  //! Cell access, by 0-based row of the block and 0-based column; valid
  //! until the next Fetch.
  bool IsNull(std::size_t row, std::size_t col) const;
  //! True when the column holds bytes (else text).
  bool IsBinaryColumn(std::size_t col) const;
  //! The value as fetched: bytes for binary; for text UTF-16 code units, or
  //! the driver's UTF-8 bytes on a narrow-mode connection.
  const void* Data(std::size_t row, std::size_t col) const;
  //! Length of Data in bytes (0 for NULL).
  std::size_t Length(std::size_t row, std::size_t col) const;
  //! The value as UTF-8 text (raw bytes for a binary column); "" for NULL.
  std::string Text(std::size_t row, std::size_t col) const;
  //! Appends the value like Text; returns false (appending nothing) for NULL.
  bool AppendText(std::size_t row, std::size_t col, std::string& out) const;

  // ---- catalog functions ---------------------------------------------------
  // Schema and table arguments are names, not patterns: this layer escapes
  // "_" and "%" (and the escape character) with the driver's search-pattern
  // escape, so that "A_B" does not also match "AXB". An empty schema means
  // "any schema" where the function takes a pattern, "none" where it does not.

  //! SQLTablesW; types is e.g. "TABLE" or "VIEW" ("" for all).
  void Tables(const std::string& schema, const std::string& table, const std::string& types);
  //! SQLColumnsW for every column of a table.
  void ColumnsOf(const std::string& schema, const std::string& table);
  //! SQLStatisticsW (indexes of a table, all or unique only).
  void Statistics(const std::string& schema, const std::string& table, bool uniqueOnly);
  //! SQLPrimaryKeysW.
  void PrimaryKeys(const std::string& schema, const std::string& table);

 private:
  struct ParamValue {
    bool Null = true;
    bool Binary = false;
    std::string Data;  // text: UTF-16 code units (as bytes), UTF-8 in narrow mode; binary: raw bytes
  };
  struct ParamSlot {
    SQLSMALLINT SqlType = 0;  // 0: chosen from the values
    SQLULEN ColumnSize = 0;
    SQLSMALLINT Digits = 0;
    std::vector<ParamValue> Rows;
    std::vector<char> Buffer;
    std::vector<SQLLEN> Ind;
  };
  struct ColumnBuffer {
    bool Binary = false;
    std::size_t Width = 0;  // bytes per row in Data
    std::vector<char> Data;
    std::vector<SQLLEN> Ind;
    std::string Long;  // long mode: the current row's value, read with SQLGetData
    bool LongNull = true;
    //! The current row's value was longer than the buffer and is in Long.
    bool Overflow = false;
  };
  Connection* Connection_ = nullptr;
  SQLHSTMT Handle_ = SQL_NULL_HSTMT;
  //! The connection's session the handle was allocated in; once it is gone
  //! the handle was freed by the disconnect.
  std::weak_ptr<const int> Session_;
  bool HandleLive() const { return Handle_ != SQL_NULL_HSTMT && !Session_.expired(); }
  bool Prepared_ = false;
  std::string PreparedSql_;
  //! Throws when the connection's driver leaves this statement unexecuted.
  void CheckRan(const std::string& sql, bool hasResult) const;
  SQLLEN RowCount_ = -1;
  std::size_t ParamRows_ = 1;
  std::vector<ParamSlot> Params_;
  std::vector<SQLUSMALLINT> ParamStatus_;
  std::size_t RowArraySize_ = 50;
  bool LongMode_ = false;
  std::vector<char> Chunk_;  // ReadWhole's buffer
  //! Reads column i of the current row whole into its Long buffer.
  void ReadWhole(std::size_t i);
  std::vector<ColumnDesc> Columns_;
  std::vector<ColumnBuffer> Buffers_;
  SQLULEN RowsFetched_ = 0;
  std::size_t FetchedTotal_ = 0;
  std::vector<SQLUSMALLINT> RowStatus_;
  bool ResultBound_ = false;
  bool SingleRowReads_ = false;
  std::size_t ValueLimit_ = 0;

  ParamSlot& Slot(std::size_t param);
  bool RunWithParams(const std::string* directSql);
  void ExecuteOnce(const std::string* directSql, std::size_t firstRow, std::size_t rows, bool& hasResult);
  void DescribeResult();
  //! Puts the connection's result namer's names (if any) in place of the
  //! driver's, for a result of the statement text sql.
  void NameColumnsFrom(const std::string& sql);
  std::optional<std::string> NamedSql_;
  std::vector<std::string> NamedColumns_;
  void BindResult();
  void ResetResult() noexcept;
  void ReadLongRow();
  SQLSMALLINT TextCType(bool binary) const;
  std::size_t TerminatorBytes(bool binary) const;
  std::string EscapePattern(const std::string& name) const;
  bool Narrow() const { return Connection_->NarrowApi(); }
};

}  // namespace velmora::odbc
