#pragma once
//! The identity columns among the columns a load writes, read from the
//! target's catalog. Writers whose kind keeps an identity counter apart from
//! the values written (DB2, PostgreSQL) move it past the loaded keys after
//! the load, so that the next row the target numbers itself gets a fresh key.

#include <string>
#include <vector>

namespace velmora {

class TDBConnection;

//! The written columns (names as the catalog spells them) that are identity
//! or auto-numbered columns of the table. Throws the catalog's errors.
std::vector<std::string> WrittenIdentityColumns(TDBConnection& connection, const std::string& schema,
                                                const std::string& table, const std::vector<std::string>& written);
//! The same, empty when the catalog cannot tell (the reason goes to the debug log).
std::vector<std::string> TryWrittenIdentityColumns(TDBConnection& connection, const std::string& schema,
                                                   const std::string& table, const std::vector<std::string>& written);

}  // namespace velmora
