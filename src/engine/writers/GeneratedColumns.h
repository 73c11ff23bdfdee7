#pragma once
//! Columns whose values the target makes itself and refuses to take from a
//! load: PostgreSQL's GENERATED ALWAYS identity columns and generated
//! columns, SQLite's generated columns. A load that writes one fails every
//! row, so it is refused before anything is written, and before a replacing
//! load empties the table.

#include <string>

namespace velmora {

class TDBConnection;
class TDBTableStruct;

//! The query of a PostgreSQL table's generated columns: name, and how the
//! column is made ("GENERATED ALWAYS AS IDENTITY", "GENERATED ALWAYS AS (...)
//! STORED"). schema may be empty (the search path decides).
std::string PostgresGeneratedColumnsSql(const std::string& schema, const std::string& table);
//! The same for SQLite ("GENERATED ALWAYS AS (...) VIRTUAL" or "STORED");
//! schema may be empty ("main").
std::string SqliteGeneratedColumnsSql(const std::string& schema, const std::string& table);

//! Throws Exception "Cannot load into <table>: the database makes the values
//! of column <name> (<how>) itself ..." when a column the structure writes
//! is one that catalogSql names (compared without regard to case). A
//! catalog that cannot be read is logged (debug) and passes: the server
//! then reports per row.
void RefuseWrittenGeneratedColumns(TDBConnection& connection, const TDBTableStruct& tableStruct,
                                   const std::string& catalogSql);

}  // namespace velmora
