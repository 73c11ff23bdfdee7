#pragma once
//! Registration of the database layer's kind classes with the class registry
//! (base/RttiUtil.h). Called once at start-up, before any factory is made;
//! calling it again is harmless.

namespace velmora {

//! Registers every kind's classes: Sqlite and Postgres here, then DB2 and
//! SQL Server through RegisterDB2DBClasses() and RegisterMsSqlDBClasses().
void RegisterDBAccessClasses();

//! The Sqlite and Postgres families (helper, dictionary, logon option).
void RegisterSqliteDBClasses();
void RegisterPostgresDBClasses();
//! The DB2 and SQL Server families; defined in kinds/DB2DBClassInit.cpp and
//! kinds/MsSqlDBClassInit.cpp by their owner.
void RegisterDB2DBClasses();
void RegisterMsSqlDBClasses();

}  // namespace velmora
