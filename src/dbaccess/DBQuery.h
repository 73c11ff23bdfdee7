#pragma once
//! The query object: a statement text with named ":name" markers, prepared
//! and executed on a TDBConnection, with parameters by name (arrays of rows
//! for batch writes) and a forward-only result read in blocks.
//!
//! Field types. Result columns are described with the platform field types
//! (base/FieldTypes.h) by this table of ODBC SQL types:
//!
//!   SQL_CHAR -> ftFixedChar            SQL_WCHAR -> ftFixedWideChar
//!   SQL_VARCHAR -> ftString            SQL_WVARCHAR -> ftWideString
//!   SQL_LONGVARCHAR -> ftMemo          SQL_WLONGVARCHAR -> ftWideMemo
//!   SQL_DECIMAL, SQL_NUMERIC -> ftFMTBcd (value kept as exact text)
//!   SQL_BIT -> ftBoolean               SQL_TINYINT -> ftShortint
//!   SQL_SMALLINT -> ftSmallint         SQL_INTEGER -> ftInteger
//!   SQL_BIGINT -> ftLargeint           SQL_REAL -> ftSingle
//!   SQL_FLOAT, SQL_DOUBLE -> ftFloat
//!   SQL_TYPE_DATE -> ftDate            SQL_TYPE_TIME -> ftTime
//!   SQL_TYPE_TIMESTAMP -> ftDateTime without fraction digits, else ftTimeStamp
//!   SQL Server datetimeoffset (-155) -> ftTimeStampOffset
//!   SQL_BINARY -> ftBytes              SQL_VARBINARY -> ftVarBytes
//!   SQL_LONGVARBINARY -> ftBlob        SQL_GUID -> ftGuid
//!   SQL Server xml (-152) -> ftWideMemo
//!   anything else -> ftUnknown (its value still reads as the driver's text)
//!
//! Values read as text (UTF-8): numbers and decimals exactly as the driver
//! writes them, dates "yyyy-mm-dd", times "hh:mm:ss", timestamps
//! "yyyy-mm-dd hh:mm:ss[.fraction]", binary values as raw bytes (AsBytes) or
//! upper-case hex (AsHex). NULL reads as "" with IsNull() true.
//!
//! Final. One thread at a time; the connection must outlive the query.

#include <memory>
#include <string>
#include <vector>

#include "base/FieldTypes.h"
#include "dbaccess/ParamTranslator.h"
#include "dbaccess/odbc/Statement.h"

namespace velmora {

class TDBConnection;

//! The field type of an ODBC column (see the table above).
TFieldType FieldTypeOfSqlType(SQLSMALLINT sqlType, SQLSMALLINT decimalDigits);
//! The SQL type a parameter is bound as when its value (text or bytes) goes
//! to a column of field type t, for every binder of this program: integers
//! and floating-point numbers as the column's own width, exact decimals as
//! SQL_DECIMAL, dates, times and timestamps as their types, bytes as
//! SQL_VARBINARY or, for large objects, SQL_LONGVARBINARY, large texts as
//! SQL_WLONGVARCHAR. 0 for any other text, and for a timestamp with a zone
//! offset: the statement then binds character data (wide or narrow, long or
//! not, by connection and value) and the server converts it, as no ODBC
//! timestamp holds an offset.
SQLSMALLINT SqlTypeOfFieldType(TFieldType t);

//! A result column.
struct TDBFieldDesc {
  std::string Name;
  TFieldType DataType = ftUnknown;
  SQLSMALLINT SqlType = 0;
  std::size_t Size = 0;  //!< characters, digits or bytes; 0 when unknown
  int Scale = 0;         //!< decimal digits
  bool Nullable = true;
};

//! A named parameter. Values are per row of the parameter array (row 0 when
//! the query executes once).
class TDBParam {
 public:
  const std::string& Name() const { return Name_; }
  //! The field type the value is bound as; ftUnknown (default) binds text and
  //! lets the server convert. Binary types bind bytes.
  TFieldType DataType = ftUnknown;
  void SetNull(std::size_t row = 0);
  void SetText(const std::string& utf8, std::size_t row = 0);
  void SetBytes(const std::string& bytes, std::size_t row = 0);
  void SetInteger(long long value, std::size_t row = 0);
  //! Written with 17 significant digits (round-trips a double).
  void SetFloat(double value, std::size_t row = 0);
  void SetBoolean(bool value, std::size_t row = 0);
  bool IsNull(std::size_t row = 0) const;
  //! Clears every row's value to NULL.
  void Clear();

 private:
  friend class TDBQuery;
  struct Value {
    bool Null = true;
    bool Binary = false;
    std::string Data;
  };
  std::string Name_;
  std::vector<Value> Values_;
  Value& At(std::size_t row);
};

class TDBQuery {
 public:
  //! A closed query on the connection (not owned; must outlive the query).
  explicit TDBQuery(TDBConnection& connection);
  ~TDBQuery();
  TDBQuery(const TDBQuery&) = delete;
  TDBQuery& operator=(const TDBQuery&) = delete;

  TDBConnection& Connection() const { return *Connection_; }

  //! Sets the text (named markers allowed); closes and unprepares; the
  //! parameters are rebuilt from the markers, keeping values of names that stay.
  void SetSQL(const std::string& sql);
  const std::string& SQL() const { return Sql_; }
  //! The text as sent to ODBC (markers replaced by "?").
  const std::string& TranslatedSQL() const { return Translated_.Sql; }

  //! Prepares on the server. Throws OdbcError; Exception "Not connected".
  void Prepare();
  bool Prepared() const;
  void Unprepare() noexcept;

  //! Parameters by name (as written after ":"; compared without case).
  std::vector<std::string> ParamNames() const;
  //! Throws Exception "Parameter \"<name>\" not found".
  TDBParam& ParamByName(const std::string& name);
  TDBParam* FindParam(const std::string& name);
  std::size_t ParamCount() const { return Params_.size(); }
  TDBParam& Param(std::size_t index) { return *Params_.at(index); }
  //! Rows of the parameter arrays used by Execute (>= 1, default 1).
  void SetArraySize(std::size_t rows);
  std::size_t ArraySize() const { return ArraySize_; }

  //! Runs a statement without a result. Returns rows affected (summed over
  //! the array), -1 when unknown. Throws OdbcError.
  long long Execute();
  long long RowsAffected() const { return RowsAffected_; }
  //! Per-row status of the last array Execute (SQL_PARAM_SUCCESS, ...).
  const std::vector<SQLUSMALLINT>& RowStatus() const;

  //! Rows per fetch round trip (>= 1, default 50); set before Open.
  void SetFetchRows(std::size_t rows);
  std::size_t FetchRows() const { return FetchRows_; }
  //! Long values are read no further than about this many bytes, cut at a
  //! whole character (0, the default: whole); set before Open.
  void SetValueLimit(std::size_t bytes) { ValueLimit_ = bytes; }
  //! Executes and positions on the first row (Eof() when there is none).
  //! Throws OdbcError; Exception "The statement returned no result set".
  void Open();
  bool Active() const { return Active_; }
  bool Eof() const { return Eof_; }
  //! Moves to the next row; at the end Eof() becomes true. Throws OdbcError.
  void Next();
  //! Closes the result (keeps the text, parameters and preparation).
  void Close() noexcept;

  const std::vector<TDBFieldDesc>& Fields() const { return Fields_; }
  std::size_t FieldCount() const { return Fields_.size(); }
  //! Index of a field by name (without case), -1 when absent.
  int FieldIndex(const std::string& name) const;
  //! Current-row values; Exception "Field index <i> out of range" / "No current row".
  bool IsNull(std::size_t field) const;
  std::string AsString(std::size_t field) const;
  //! By name; Exception "Field \"<name>\" not found".
  std::string AsString(const std::string& field) const;
  bool IsNull(const std::string& field) const;
  //! Binary value as upper-case hex, two digits per byte ("" for NULL).
  std::string AsHex(std::size_t field) const;
  //! Integer value; def for NULL or a text that is not an integer.
  long long AsInteger(std::size_t field, long long def = 0) const;

  //! Counts the rows of the current text with "select count(1) from (" + SQL
  //! + ") a" on the same connection (parameters are not supported there).
  //! Returns -1 when that fails, after logging the reason at error level.
  long long CountRecords();

 private:
  TDBConnection* Connection_;
  std::string Sql_;
  TTranslatedSql Translated_;
  std::vector<std::unique_ptr<TDBParam>> Params_;
  std::size_t ArraySize_ = 1;
  std::size_t FetchRows_ = 50;
  std::size_t ValueLimit_ = 0;
  std::unique_ptr<odbc::Statement> Stmt_;
  bool Active_ = false;
  bool Eof_ = true;
  std::size_t BlockRow_ = 0;
  long long RowsAffected_ = -1;
  std::vector<TDBFieldDesc> Fields_;

  odbc::Statement& Stmt();
  void BindParams();
  void CheckRow(std::size_t field) const;
};

}  // namespace velmora
