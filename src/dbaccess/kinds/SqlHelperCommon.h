#pragma once
//! Statement texts that SQLite and PostgreSQL share.

#include <string>
#include <vector>

namespace velmora {

class TDBHelper;

//! "insert into T (C) values (V) on conflict (K) do update set c=excluded.c,..."
//! over every column but the key (the key is never updated: it may be an
//! identity); "do nothing" when the key is the only column. Throws
//! EInputError when values and columns differ in number or the key is not
//! one of the columns.
std::string OnConflictUpsert(const TDBHelper& helper, const std::string& schema, const std::string& table,
                             const std::vector<std::string>& values, const std::vector<std::string>& columns,
                             const std::string& keyColumn);
//! "select * from (\n" + SQL without a trailing ";" + "\n) limited_rows limit " + Count.
std::string SubqueryLimit(const std::string& sql, int count);

}  // namespace velmora
