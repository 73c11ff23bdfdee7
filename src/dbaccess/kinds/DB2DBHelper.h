#pragma once
//! The SQL helper of DB2: double-quoted identifiers, MERGE upserts,
//! FETCH FIRST row limits, TIMESTAMP_FORMAT for date texts and the DB2
//! connection test. Stateless; any thread.

#include <string>
#include <vector>

#include "dbaccess/DBHelper.h"

namespace velmora {

class TDB2DBHelper : public TDBHelper {
 public:
  //! The name unchanged when it is already a complete "..." identifier, else
  //! in double quotes with inner double quotes doubled (x"y -> "x""y").
  std::string QuoteName(const std::string& name) const override;
  //! MERGE INTO ... USING (VALUES ...) ON every key column. Key columns and
  //! extra.NotUpdated are matched or inserted, never updated; with no other
  //! column the statement only inserts missing rows. Each value is cast to
  //! its column's type from extra.Types (see TypedValue). Throws Exception
  //! when the counts of values and columns differ or a key column is not
  //! among the columns.
  using TDBHelper::GetUpsertSQL;
  std::string GetUpsertSQL(const std::string& schema, const std::string& table, const std::vector<std::string>& values,
                           const std::vector<std::string>& columns, const std::vector<std::string>& keyColumns,
                           const TUpsertColumns& extra) const override;
  bool NeedsStringToDateFunction() const override { return true; }
  //! "TIMESTAMP_FORMAT" for every field type.
  std::string GetStringToDateFunction(TFieldType fieldType) const override;
  std::string GetTestSQL() const override { return "select current time from (values 1) as test"; }
  //! The SQL with "fetch first <count> rows only" where DB2 reads it: before
  //! a top-level FOR READ ONLY / FOR FETCH ONLY / FOR UPDATE / OPTIMIZE FOR /
  //! WITH UR|CS|RS|RR / SKIP LOCKED DATA, else at the end (after a line break
  //! when the text ends in a "--" comment). A statement that has its own
  //! FETCH FIRST or LIMIT keeps it, with the smaller count. A trailing ";"
  //! and blanks are dropped first; a negative count leaves the SQL unchanged.
  std::string LimitRows(const std::string& sql, int count) const override;
  //! "TRUNCATE TABLE <name> IMMEDIATE".
  std::string GetTruncateSQL(const std::string& qualifiedName) const override;
  //! value as "CAST(value AS <TYPE>)" for a built-in type text of the
  //! catalog ("varchar(30)" -> VARCHAR(30); clob/blob/dbclob without a length
  //! at their largest); value unchanged for an empty, XML, LONG or
  //! user-defined type.
  static std::string TypedValue(const std::string& value, const std::string& typeText);
  //! False for a DB2 version 6 server, whose CLI cannot count an open result.
  bool CanUseRecordCount(TDBConnection& connection, const std::string& sql) const override;
  //! "SAVEPOINT <name> ON ROLLBACK RETAIN CURSORS" (DB2 requires the clause);
  //! rollback and release are the standard statements.
  std::string GetSavepointSQL(const std::string& name) const override;
};

//! True when a server version text names DB2 major version 6. Accepts the
//! ODBC form "06.01.0000" and a SYSIBM.SYSVERSIONS number such as "6010000".
bool IsDB2Version6(const std::string& versionText);

}  // namespace velmora
