#pragma once
//! Makes the MsSql classes of the database layer findable by name.

namespace velmora {

//! Registers TMsSqlDBHelper, TMsSqlDBDictionary and TMsSqlDBLogonOption with
//! the class registry. Called by RegisterDBAccessClasses() at start-up;
//! calling it again is harmless.
void RegisterMsSqlDBClasses();

}  // namespace velmora
