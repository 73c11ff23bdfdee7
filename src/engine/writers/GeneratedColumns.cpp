/*
 * Reads a table's generated columns from a catalog query and stops a load before any row is
 * written when the mapped columns include one of them. The two query builders give the query for
 * PostgreSQL and for SQLite, and both return the column name and how the column is made, in the
 * shape that RefuseWrittenGeneratedColumns reads.
 */
#include "engine/writers/GeneratedColumns.h"

#include <utility>
#include <vector>

#include "base/Exception.h"
#include "base/Log.h"
#include "base/TextUtils.h"
#include "dbaccess/DBConnection.h"
#include "dbaccess/DBHelper.h"
#include "dbaccess/DBQuery.h"
#include "schema/TableStruct.h"

namespace velmora {

namespace {
// A text inside an SQL literal: single quotes doubled.
std::string Lit(const std::string& s) { return "'" + ReplaceAll(s, "'", "''") + "'"; }
// Quotes an identifier and doubles embedded double quotes, which keeps its letter case for the
// regclass lookup.
std::string DoubleQuoted(const std::string& s) { return "\"" + ReplaceAll(s, "\"", "\"\"") + "\""; }
}  // namespace

std::string PostgresGeneratedColumnsSql(const std::string& schema, const std::string& table) {
  // A schema "Sales" and a table "o'x" give the literal '"Sales"."o''x"'::regclass. Without a
  // schema, only the table is named.
  const std::string qualified =
      (Trim(schema).empty() ? "" : DoubleQuoted(Trim(schema)) + ".") + DoubleQuoted(Trim(table));
  // Only attidentity 'a' (ALWAYS) is listed, since BY DEFAULT identity columns accept loaded
  // values. attnum > 0 leaves out system columns.
  return "select a.attname, case when a.attidentity = 'a' then 'GENERATED ALWAYS AS IDENTITY'"
         " else 'GENERATED ALWAYS AS (...) STORED' end"
         " from pg_catalog.pg_attribute a where a.attrelid = " +
         Lit(qualified) +
         "::regclass and a.attnum > 0 and not a.attisdropped and (a.attidentity = 'a' or a.attgenerated <> '')"
         " order by a.attnum";
}

std::string SqliteGeneratedColumnsSql(const std::string& schema, const std::string& table) {
  const std::string s = Trim(schema).empty() ? std::string("main") : Trim(schema);
  return "select name, case hidden when 2 then 'GENERATED ALWAYS AS (...) VIRTUAL'"
         " else 'GENERATED ALWAYS AS (...) STORED' end from pragma_table_xinfo(" +
         Lit(Trim(table)) + ", " + Lit(s) + ") where hidden in (2, 3) order by cid";
}

void RefuseWrittenGeneratedColumns(TDBConnection& connection, const TDBTableStruct& s, const std::string& catalogSql) {
  std::vector<std::pair<std::string, std::string>> generated;
  try {
    TDBQuery q(connection);
    q.SetSQL(catalogSql);
    q.Open();
    while (!q.Eof()) {
      generated.emplace_back(q.AsString(0), q.AsString(1));
      q.Next();
    }
  } catch (const std::exception& e) {
    // Passing silently here lets the load go ahead and leaves the server to refuse the affected
    // rows one by one.
    TLog::Logger().Debug(std::string("Generated columns not known: ") + e.what());
    return;
  }
  std::string named;
  int count = 0;
  for (const auto& [column, how] : generated) {
    for (const std::string& written : s.FieldNames) {
      // Only the written name is trimmed. The break counts a generated column once, even when the
      // structure lists it twice.
      if (!SameText(Trim(written), column)) continue;
      named += (named.empty() ? "" : ", ") + column + " (" + how + ")";
      ++count;
      break;
    }
  }
  if (named.empty()) return;
  // With two matches, the text reads "columns a (...), b (...)" and "leave them".
  throw Exception("Cannot load into " + connection.Helper().QualifyName(s.Schema, s.TableName) +
                  ": the database makes the values of " + (count > 1 ? "columns " : "column ") + named +
                  " itself and refuses them from a load; leave " + (count > 1 ? "them" : "it") +
                  " out of the mapped columns. Nothing was written to the table.");
}

}  // namespace velmora
