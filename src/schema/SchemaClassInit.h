#pragma once
//! Registration of the schema layer's kind classes (the table creators of
//! DB2, SQL Server, SQLite and PostgreSQL) with the class registry. Called
//! once at start-up; calling it again is harmless.

namespace velmora {

void RegisterSchemaClasses();

}  // namespace velmora
