#pragma once
//! Statement texts that SQLite and PostgreSQL share.

#include <string>
#include <vector>

namespace velmora {

class TDBHelper;

//! "insert into T (C) values (V) on conflict (K1,K2) do update set
//! c=excluded.c,..." over every column but the keys (keys are never updated:
//! one may be an identity) and the notUpdated ones (identity columns, by
//! name without regard to case); "do nothing" when no column is left to set.
//! Keys are matched to the columns exactly. Throws EInputError when values
//! and columns differ in number, no key is given or a key is not one of the
//! columns.
std::string OnConflictUpsert(const TDBHelper& helper, const std::string& schema, const std::string& table,
                             const std::vector<std::string>& values, const std::vector<std::string>& columns,
                             const std::vector<std::string>& keyColumns,
                             const std::vector<std::string>& notUpdated = {});
//! "select * from (\n" + SQL without a trailing ";" + "\n) limited_rows limit " + Count.
std::string SubqueryLimit(const std::string& sql, int count);

}  // namespace velmora
