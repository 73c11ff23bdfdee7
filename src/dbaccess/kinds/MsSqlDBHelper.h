#pragma once
//! The SQL helper of SQL Server: bracketed identifiers, IF NOT EXISTS
//! upserts, TOP row limits, convert() parameter expressions, savepoints by
//! SAVE TRANSACTION and T-SQL script lexing (brackets, GO). Stateless; any
//! thread.

#include <string>
#include <vector>

#include "dbaccess/DBHelper.h"

namespace velmora {

class TMsSqlDBHelper : public TDBHelper {
 public:
  //! The name unchanged when it is already a complete [...] identifier, else
  //! in brackets with inner "]" doubled (a]b -> [a]]b]).
  std::string QuoteName(const std::string& name) const override;
  //! "if not exists (select 1 from T where K1=v1 and K2=v2) insert ... else
  //! update ...". Key columns are matched, never updated (an identity key
  //! cannot be); with no other column there is no update branch. Throws
  //! Exception when the counts of values and columns differ or a key is not
  //! a column.
  using TDBHelper::GetUpsertSQL;
  std::string GetUpsertSQL(const std::string& schema, const std::string& table, const std::vector<std::string>& values,
                           const std::vector<std::string>& columns, const std::vector<std::string>& keyColumns,
                           const TUpsertColumns& extra) const override;
  //! "convert(" + dbType + ",:" + param + ")"; ":" + param when dbType is empty.
  std::string GetParamExpr(const std::string& param, const std::string& dbType) const override;
  std::string GetLobParamExpr(const std::string& param, const std::string& dbType) const override;
  bool NeedsStringToDateFunction() const override { return false; }
  std::string GetTestSQL() const override { return "select getdate()"; }
  //! 0x<hex> (T-SQL has no X'..'); "0x" alone is the empty binary value.
  std::string BinaryLiteral(std::string_view bytes) const override { return "0x" + HexDigits(bytes); }
  //! Puts "top <count>" after the statement's first top-level SELECT (any
  //! letter case; after DISTINCT or ALL when present). The SQL is returned
  //! unchanged when it has no top-level SELECT, already has TOP there, or the
  //! count is negative.
  std::string LimitRows(const std::string& sql, int count) const override;
  std::string GetBlobTypeNames() const override { return "IMAGE, VARBINARY(MAX)"; }
  std::string GetClobTypeNames() const override { return "[N]TEXT, [N]VARCHAR(MAX)"; }
  //! "SAVE TRANSACTION <name>" / "ROLLBACK TRANSACTION <name>"; T-SQL has no
  //! release: "" (the savepoint ends with the transaction).
  std::string GetSavepointSQL(const std::string& name) const override;
  std::string GetRollbackToSavepointSQL(const std::string& name) const override;
  std::string GetReleaseSavepointSQL(const std::string& name) const override;
  TSqlDialect GetSqlDialect() const override;
};

}  // namespace velmora
