#pragma once
//! The SQL helper of a database kind: identifier quoting, upsert and limit
//! statements, connection test, commit rhythm, large-object type names,
//! savepoints and script lexing. A kind derives from TDBHelper (created by
//! TDBObjectFactory::CreateHelper). Stateless; any thread.
//!
//! Virtual operations in the family's slot order; those after
//! CanUseRecordCount are additions of this system.

#include <string>
#include <string_view>
#include <vector>

#include "base/FieldTypes.h"
#include "base/RttiUtil.h"
#include "dbaccess/SqlLexer.h"

namespace velmora {

class TDBConnection;

//! What an upsert needs to know of its columns beyond their names.
struct TUpsertColumns {
  //! Columns the update branch never sets, matched by name without regard to
  //! ASCII case: identity columns (SQL Server refuses to update one, error
  //! 8102; elsewhere the target's own numbering is kept).
  std::vector<std::string> NotUpdated;
  //! Per column, in the order of the columns, the target column's type text
  //! as its catalog gives it ("" or missing: unknown). DB2 casts its
  //! parameter markers to these types.
  std::vector<std::string> Types;
};

class TDBHelper : public TObject {
 public:
  //! The name as one identifier of a statement. Names are raw identifiers,
  //! as the catalog and session files hold them: a name that itself looks
  //! quoted ("q", [x]) is the name with those characters and is quoted
  //! again, so that it never addresses the table q or x. Base: the name
  //! unchanged. Kinds: QuoteWith with the kind's quotes.
  virtual std::string QuoteName(const std::string& name) const;
  //! Every "'" doubled.
  virtual std::string EscapeText(const std::string& text) const;
  //! The literal of a binary value in a statement text. Base: the standard
  //! X'<hex>' (DB2, SQLite); kinds that spell it otherwise override it.
  //! Upper-case hexadecimal, two digits per byte; X'' for no bytes.
  virtual std::string BinaryLiteral(std::string_view bytes) const;
  virtual bool UseTransactions() const { return true; }
  virtual int GetCommitCount() const { return 1000; }
  //! One statement that inserts the row (values in the order of columns) or,
  //! when a row with the same values in all keyColumns exists, updates that
  //! row's other columns; key columns and extra.NotUpdated are never updated.
  //! Throws Exception "Class: <name> Should implement GetUpsertSQL" in the
  //! base; kinds throw when a key is not among the columns or values and
  //! columns differ in number.
  virtual std::string GetUpsertSQL(const std::string& schema, const std::string& table,
                                   const std::vector<std::string>& values, const std::vector<std::string>& columns,
                                   const std::vector<std::string>& keyColumns, const TUpsertColumns& extra) const;
  //! The same with nothing known beyond the names.
  std::string GetUpsertSQL(const std::string& schema, const std::string& table, const std::vector<std::string>& values,
                           const std::vector<std::string>& columns, const std::vector<std::string>& keyColumns) const {
    return GetUpsertSQL(schema, table, values, columns, keyColumns, TUpsertColumns{});
  }
  //! The same with a key of one column.
  std::string GetUpsertSQL(const std::string& schema, const std::string& table, const std::vector<std::string>& values,
                           const std::vector<std::string>& columns, const std::string& keyColumn) const {
    return GetUpsertSQL(schema, table, values, columns, std::vector<std::string>{keyColumn});
  }
  //! The statement that empties a table (its name already qualified and
  //! quoted). Base: "truncate table " + name.
  virtual std::string GetTruncateSQL(const std::string& qualifiedName) const {
    return "truncate table " + qualifiedName;
  }
  virtual std::string GetParamExpr(const std::string& param, const std::string& dbType) const { return ":" + param; }
  virtual std::string GetLobParamExpr(const std::string& param, const std::string& dbType) const { return ":" + param; }
  virtual std::string GetPlainDateText() const { return {}; }
  virtual bool NeedsStringToDateFunction() const { return false; }
  //! "Class: <name> Should implement GetStringToDateFunction" when
  //! NeedsStringToDateFunction is true; else "".
  virtual std::string GetStringToDateFunction(TFieldType fieldType) const;
  //! A cheap statement that proves the connection alive ("" = none).
  virtual std::string GetTestSQL() const { return {}; }
  virtual std::string LimitRows(const std::string& sql, int count) const { return sql; }
  virtual std::string QuoteSchemaName(const std::string& name) const { return QuoteName(name); }
  virtual std::string QuoteFieldName(const std::string& name) const { return QuoteName(name); }
  virtual std::string GetBlobTypeNames() const { return "BLOB"; }
  virtual std::string GetClobTypeNames() const { return "CLOB"; }
  virtual bool CanUseRecordCount(TDBConnection& connection, const std::string& sql) const { return true; }
  //! Savepoint statements ("" when the kind has none): base uses the
  //! standard SAVEPOINT / ROLLBACK TO SAVEPOINT / RELEASE SAVEPOINT.
  virtual std::string GetSavepointSQL(const std::string& name) const;
  virtual std::string GetRollbackToSavepointSQL(const std::string& name) const;
  virtual std::string GetReleaseSavepointSQL(const std::string& name) const;
  //! How the kind's scripts are lexed (quotes, comments, dollar quotes).
  virtual TSqlDialect GetSqlDialect() const { return {}; }
  //! False when the sizes the driver reports for result columns are no limit
  //! on the values (SQLite: a varchar(10) column holds any length); results
  //! are then read row by row in chunks instead of into sized buffers.
  virtual bool ColumnSizesAreLimits() const { return true; }
  //! False when the kind's ODBC driver has no wide (UTF-16) entry points and
  //! takes UTF-8 text through the narrow ones (the SQLite3 driver): the
  //! connection then runs in narrow mode (odbc::Connection::SetNarrowApi).
  virtual bool DriverHasWideApi() const { return true; }
  //! True when the kind's ODBC driver reports some result column names
  //! wrongly, so that ResultColumnNames answers them instead (the SQLite3
  //! driver: a name holding "." loses everything up to its last ".").
  virtual bool DriverMisnamesResultColumns() const { return false; }
  //! The column names of sql's result, in order, found without the driver;
  //! empty when they cannot be found (the driver's names then stand).
  //! Never throws. Base: empty.
  virtual std::vector<std::string> ResultColumnNames(const TDBConnection& connection, const std::string& sql) const {
    return {};
  }
  //! The statement a reader runs to read the rows of sql as text. Base: sql
  //! itself. A kind whose driver rewrites values on their way to text
  //! overrides it (PostgreSQL: dates and timestamps come as the server's own
  //! text). May run statements on the connection; never throws (on any
  //! failure it answers sql, whose own run then reports the problem).
  virtual std::string GetReadSQL(TDBConnection& connection, const std::string& sql) const { return sql; }
  //! The statement that reads a sample of sql's rows: the same columns, with
  //! values that can be large cut to about their first maxChars characters
  //! (bytes) on the server, where its driver would otherwise hold whole
  //! rows of large objects. Base: sql itself (drivers that hand large values
  //! over in pieces as they are read). Never throws, as GetReadSQL.
  virtual std::string GetSampleSQL(TDBConnection& connection, const std::string& sql, std::size_t maxChars) const {
    return sql;
  }

  // Non-virtual (final).
  //! QuoteName(Trim(name)), preceded by QuoteName(Trim(schema)) + "." when
  //! the trimmed schema is not empty.
  std::string QualifyName(const std::string& schema, const std::string& name) const;
  //! Each name through QuoteName, joined by "," (no blanks).
  std::string QuoteNameList(const std::vector<std::string>& names) const;
};

//! Quoting shared by the kinds and the write channels: open + name with every
//! close doubled + close, whatever the name holds.
std::string QuoteWith(const std::string& name, char open, char close);

//! The bytes as upper-case hexadecimal digits, two per byte.
std::string HexDigits(std::string_view bytes);

}  // namespace velmora
