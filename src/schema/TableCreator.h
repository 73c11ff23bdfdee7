#pragma once
//! Turns a table description (TTableInfo) into the CREATE TABLE statement and
//! its CREATE INDEX statements for one database kind, runs them through the
//! kind's script executor, and keeps table, column and index names
//! acceptable to the target (cleaning, length limits, forbidden characters).
//!
//! A kind derives from TTableCreator (TDB2TableCreator, TMsSqlTableCreator,
//! TSqliteTableCreator, TPostgresTableCreator) and is created by name through
//! CreateTableCreator. The description and the executor are not owned; the
//! helper is. One thread at a time.

#include <memory>
#include <string>
#include <vector>

#include "base/RttiUtil.h"
#include "dbaccess/DBHelper.h"

namespace velmora {

class TDBHelper;
class TSqlExecutor;
class TTableInfo;
struct TDefaultDateTime;

//! One column being written.
struct TFieldInfo {
  std::string Name;
  std::string ColumnType;
  bool NotNull = false;
  bool PrimaryKey = false;
  bool Identity = false;
  std::string DefaultValue;
};

class TTableCreator : public TObject {
 public:
  ~TTableCreator() override;

  // Virtual operations, in the family's order.
  virtual void BeforeCreate() {}
  virtual void AfterCreate() {}
  virtual std::unique_ptr<TDBHelper> CreateHelper() const = 0;
  //! QualifyName(Schema, TableName) of the description.
  virtual std::string GetQualifiedTableName() const;
  //! The type text written for a column (base: unchanged).
  virtual std::string GetColumnTypeText(const std::string& type) const { return type; }
  //! The DEFAULT clause of FieldInfo (" DEFAULT ... "); see DefaultLiteral.
  virtual std::string GetDefaultClause() const;
  virtual std::string GetIdentityClause() const = 0;
  virtual std::string GetTableSuffix() const { return {}; }
  //! True when index names need only be unique per table (else per schema:
  //! the table name is appended).
  virtual bool IndexNamesPerTable() const { return true; }
  virtual void FillColumnTypes() = 0;
  virtual void FillNonKeyTypes() = 0;
  virtual void SetSqlExecutor(TSqlExecutor* executor) { Executor_ = executor; }
  virtual int GetMaxTableNameLength() const { return 255; }
  virtual int GetMaxFieldNameLength() const { return 255; }
  virtual std::string NormalizeName(const std::string& name) const { return name; }
  virtual bool SupportsAutoIncrement() const { return false; }
  virtual bool SupportsDefaultValue() const { return true; }
  virtual bool SupportsNotNull() const { return true; }
  virtual bool SupportsIndexes() const { return true; }
  //! The kind's spelling of a known function default ("CURRENT TIMESTAMP",
  //! "getdate()", "now()", ...); "" when text is no known function.
  virtual std::string MapDefaultFunction(const std::string& text) const = 0;
  //! The quoted literal of a date/time default for a date/time column of the
  //! given type, in a form the kind reads whatever its date settings. Base:
  //! "'yyyy-mm-dd hh:mm:ss[.f]'" (a date alone, a time alone as they are).
  virtual std::string DateTimeLiteral(const std::string& columnType, const TDefaultDateTime& value) const;
  //! "create [unique ]index <name> on <table> <keys>"; the name comes quoted
  //! as needed, keys is the bracketed column list (quoted) with the filter of
  //! GetUniqueIndexFilter, or the source's definition of an expression index.
  virtual std::string GetIndexSQL(bool unique, const std::string& name, const std::string& keys) const;
  //! What follows the column list of a unique index that has nullable
  //! columns (given quoted), so that the index admits several rows with NULL
  //! in them as the sources do. Base: nothing (the kind's unique index
  //! already admits them).
  virtual std::string GetUniqueIndexFilter(const std::vector<std::string>& nullableColumns) const { return {}; }
  //! Statements to run after the rows are loaded (PostgreSQL moves identity
  //! sequences past the loaded keys). Built by BuildSQL.
  virtual std::vector<std::string> GetAfterLoadSQLs() const { return {}; }

  //! The description to create (not owned).
  void SetTableInfo(TTableInfo& info) { TableInfo_ = &info; }
  TTableInfo& TableInfo() const;
  TSqlExecutor* SqlExecutor() const { return Executor_; }
  TDBHelper& Helper() const { return *Helper_; }

  //! Key flags, CREATE TABLE text and CREATE INDEX texts. Throws Exception
  //! "No table description" without one, and "Table <name> has no column".
  void BuildSQL();
  const std::string& SQL() const { return SQL_; }
  const std::vector<std::string>& IndexSQLs() const { return IndexSQLs_; }
  const std::vector<std::string>& ColumnNames() const { return ColumnNames_; }
  //! SQL + CR LF + the index statements one per line.
  std::string GetSQLText() const;
  //! BuildSQL, then runs CREATE TABLE and, when it succeeded, every index
  //! statement. Throws the CREATE TABLE's error (no index runs then). When an
  //! index fails the others still run, and Exception names the table created,
  //! the indexes created and each failed statement with its error.
  bool CreateTable();
  //! BuildSQL and CREATE TABLE only; the index statements are kept.
  bool CreateTableOnly();
  //! Runs the kept index statements, then GetAfterLoadSQLs (after the rows
  //! are loaded). Failures are collected and thrown as by CreateTable.
  void CreateIndexes();

  std::string CleanTableName(const std::string& name) const;
  std::string CleanFieldName(const std::string& name) const;
  //! "" when acceptable, else the message.
  std::string CheckTableName(const std::string& name) const;
  std::string CheckFieldName(const std::string& name) const;
  std::string CheckIndexName(const std::string& name) const;

  std::string DefaultColumnType;
  std::vector<std::string> ColumnTypeChoices;
  std::vector<std::string> TypeModes;
  std::vector<std::string> NonKeyTypes;
  const std::vector<std::string> RemovedChars = {"\"", "[", "]"};
  const std::vector<std::string> RemovedChars2 = {"(", ")", "'", "#", "$"};
  const std::vector<std::string> ReplacedChars = {" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"};
  const std::vector<std::string> ReplacedChars2 = {"\xEF\xBC\x88", "\xEF\xBC\x89"};  // full-width ( and )

  //! The default's literal for the column type: NULL, a known function in
  //! the kind's spelling, a date/time constant in the kind's form on date/time
  //! columns (DateTimeLiteral; DB2 writes "2020-01-01-00.00.00" where SQL
  //! Server reads "2020-01-01T00:00:00"), a bare number on numeric types, or
  //! a quoted text with its quotes doubled.
  std::string DefaultLiteral(const std::string& columnType, const std::string& value) const;

 protected:
  TTableCreator() = default;
  //! Fills column types, non-key types, the helper, type modes and the
  //! "DefaultFieldType" override; each kind's constructor calls it last.
  void Initialize();
  //! The column being written (valid inside BuildSQL).
  TFieldInfo FieldInfo;
  //! True for numeric column types, whose defaults are written unquoted.
  virtual bool IsNumericType(const std::string& columnType) const;
  //! Called for each column; kinds adjust type and flags (SQLite identity).
  virtual void AdjustColumn(TFieldInfo& field, std::size_t keyCount) const {}
  //! Kinds add statements for after the load.
  virtual void BuildAfterLoadSQLs() {}
  //! Identity columns of the last BuildSQL (their final names).
  std::vector<std::string> IdentityColumns_;

 private:
  TTableInfo* TableInfo_ = nullptr;
  TSqlExecutor* Executor_ = nullptr;
  std::unique_ptr<TDBHelper> Helper_;
  std::string SQL_;
  std::vector<std::string> IndexSQLs_;
  std::vector<std::string> ColumnNames_;

  std::string CutName(const std::string& name, int limit) const;
  //! The column's name in the statement (cut or made unique by BuildSQL).
  std::string FinalColumnName(const std::string& column) const;
  std::string CleanName(const std::string& name, int limit, bool field) const;
  std::string CheckName(const std::string& what, const std::string& name, int limit) const;
  void PrepareKeyFlags();
  void BuildIndexSQLs();
  void RunIndexes(const std::vector<std::string>& statements, bool tableCreatedNow);
};

//! The table creator of a kind (kind word or provider name) by the class
//! registry ("U<Kind>TableCreator.T<Kind>TableCreator"). Throws the
//! registry's "Can not find class type: " / "Cast Error: " messages.
std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& kind);

}  // namespace velmora
