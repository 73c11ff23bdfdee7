#pragma once
//! Makes the DB2 classes of the database layer findable by name.

namespace velmora {

//! Registers TDB2DBHelper, TDB2DBDictionary and TDB2DBLogonOption with
//! the class registry. Called by RegisterDBAccessClasses() at start-up;
//! calling it again is harmless.
void RegisterDB2DBClasses();

}  // namespace velmora
