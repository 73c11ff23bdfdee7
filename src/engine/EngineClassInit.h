#pragma once
//! Start-up registration of the engine's classes with the class registry.

namespace velmora {

//! Registers the readers and writers of every kind ("U<Kind>Reader.T<Kind>Reader",
//! "U<Kind>Writer.T<Kind>Writer" for DB2, MsSql, Sqlite and Postgres), the
//! generic "UUniDBReader.TUniDBReader" and "UTxtWriter.TTxtWriter", and the
//! parsing classes (RegisterParsingClasses). Idempotent; call once at start-up.
void RegisterEngineClasses();

}  // namespace velmora
