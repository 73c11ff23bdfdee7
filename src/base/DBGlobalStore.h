#pragma once
//! Process-wide references to the per-side database object factories. Set
//! once by the application object while it is built and read everywhere
//! after that; nothing here owns what it points to (the application object
//! does). Either may be null when its side has no database kind. Main thread.

namespace velmora {

class TDBObjectFactory;

extern TDBObjectFactory* SourceDBObjectFactory;
extern TDBObjectFactory* DestDBObjectFactory;

}  // namespace velmora
