#pragma once
//! PostgreSQL SQL: double-quoted identifiers, INSERT ... ON CONFLICT upsert,
//! LIMIT, "select 1" as connection test, dollar quotes and nested comments
//! in scripts, BYTEA/TEXT as large-object types.

#include "dbaccess/DBHelper.h"

namespace velmora {

class TPostgresDBHelper : public TDBHelper {
 public:
  std::string QuoteName(const std::string& name) const override;
  //! INSERT ... ON CONFLICT (keys) DO UPDATE SET every non-key column (the
  //! keys must be the columns of a primary key or unique index).
  using TDBHelper::GetUpsertSQL;
  std::string GetUpsertSQL(const std::string& schema, const std::string& table, const std::vector<std::string>& values,
                           const std::vector<std::string>& columns, const std::vector<std::string>& keyColumns,
                           const TUpsertColumns& extra) const override;
  std::string GetTestSQL() const override { return "select 1"; }
  //! '\x<hex>'::bytea: PostgreSQL reads X'..' as a bit string, which a bytea
  //! column refuses. The backslash is literal under
  //! standard_conforming_strings, on by default since PostgreSQL 9.1.
  std::string BinaryLiteral(std::string_view bytes) const override {
    return "'\\x" + HexDigits(bytes) + "'::bytea";
  }
  std::string LimitRows(const std::string& sql, int count) const override;
  std::string GetBlobTypeNames() const override { return "BYTEA"; }
  std::string GetClobTypeNames() const override { return "TEXT"; }
  TSqlDialect GetSqlDialect() const override;
  //! sql with its date, timestamp and timestamptz columns read as the
  //! server's text (timestamptz in the session's time zone, without offset,
  //! as the driver writes it); sql itself when it has none, when two of its
  //! columns share a name, or when its columns cannot be described.
  std::string GetReadSQL(TDBConnection& connection, const std::string& sql) const override;
  //! The driver fetches a sample's rows in one go and holds them whole:
  //! text, varchar, bytea, json, xml and the types the driver reads as text
  //! without knowing them (jsonb, arrays ...) are cut on the server (char(n)
  //! is left alone: its padding would go). sql itself when it has none of
  //! them, or under the same conditions as GetReadSQL.
  std::string GetSampleSQL(TDBConnection& connection, const std::string& sql, std::size_t maxChars) const override;
};

}  // namespace velmora
