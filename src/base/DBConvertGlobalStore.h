#pragma once
//! Process-wide references to the per-side convert object factories (the
//! creators of readers, writers and date-format parsers). Set once by the
//! application object while it is built; not owned here. Main thread.

namespace velmora {

class TDBConvertObjectFactory;

extern TDBConvertObjectFactory* SourceConvertObjectFactory;
extern TDBConvertObjectFactory* DestConvertObjectFactory;

}  // namespace velmora
