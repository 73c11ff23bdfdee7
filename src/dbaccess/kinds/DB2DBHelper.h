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
  //! MERGE INTO ... USING (VALUES ...) ON every key column. Key columns are
  //! matched, never updated; with no other column the statement only inserts
  //! missing rows. Throws Exception when the counts of values and columns
  //! differ or a key column is not among the columns.
  using TDBHelper::GetUpsertSQL;
  std::string GetUpsertSQL(const std::string& schema, const std::string& table, const std::vector<std::string>& values,
                           const std::vector<std::string>& columns,
                           const std::vector<std::string>& keyColumns) const override;
  bool NeedsStringToDateFunction() const override { return true; }
  //! "TIMESTAMP_FORMAT" for every field type.
  std::string GetStringToDateFunction(TFieldType fieldType) const override;
  std::string GetTestSQL() const override { return "select current time from (values 1) as test"; }
  //! SQL + " fetch first <count> rows only"; a trailing ";" and blanks are
  //! dropped first, and a line break is put before the clause when the text
  //! ends in a "--" comment. A negative count leaves the SQL unchanged.
  std::string LimitRows(const std::string& sql, int count) const override;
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
