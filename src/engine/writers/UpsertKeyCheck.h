#pragma once
//! The check that an upsert by INSERT ... ON CONFLICT can run: the conflict
//! target must be a primary key or unique index on exactly the key columns.
//! Without one, every row would fail with the same server error; the load is
//! refused before its first row instead.

#include <string>
#include <vector>

namespace velmora {

class TDBConnection;
class TDBTableStruct;

//! Throws Exception "The upsert of <table> needs a primary key or a unique
//! index on exactly its key columns (...); the table has none." when no
//! primary key or unique index of the table has exactly the key columns (in
//! any order, names without regard to case). A catalog that cannot be read
//! is logged (debug) and passes: the server then reports per row.
void CheckUpsertKeyIsUnique(TDBConnection& connection, const std::string& schema, const std::string& table,
                            const std::vector<std::string>& keys);

//! CheckUpsertKeyIsUnique for a target structure whose write mode is
//! "upsert" and whose keys are all written columns; nothing otherwise (other
//! key faults are the statement builder's to report).
void CheckOnConflictUpsertKey(TDBConnection& connection, const TDBTableStruct& tableStruct);

}  // namespace velmora
